/*
 * Holds a copied id and an attribute list, which the first attributes() call creates and the
 * destructor releases.
 */
#include "plugins/host/zumox3hostmessage.h"

#include "plugins/host/zumox3hostattributelist.h"

ZuMox3HostMessage::ZuMox3HostMessage() = default;

ZuMox3HostMessage::~ZuMox3HostMessage()
{
    if (m_attributes)
        m_attributes->release();
}

Tarvik::FIDString ZuMox3HostMessage::messageId()
{
    return m_hasId ? m_id.c_str() : nullptr;
}

void ZuMox3HostMessage::setMessageId(Tarvik::FIDString id)
{
    // Kept apart from the text so that an empty id still differs from none.
    m_hasId = id != nullptr;
    m_id = id ? id : "";
}

Tarvik::Mox::IAttributeList* ZuMox3HostMessage::attributes()
{
    if (!m_attributes)
        m_attributes = new ZuMox3HostAttributeList;
    return m_attributes;
}
