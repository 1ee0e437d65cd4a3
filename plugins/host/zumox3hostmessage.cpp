#include "plugins/host/zumox3hostmessage.h"

#include "plugins/host/zumox3hostattributelist.h"

ZuMox3HostMessage::ZuMox3HostMessage() = default;

ZuMox3HostMessage::~ZuMox3HostMessage()
{
    if (m_attributes)
        m_attributes->release();
}

Tarvik::tresult ZuMox3HostMessage::queryInterface(const Tarvik::TUID& iid, void** obj)
{
    if (!obj)
        return Tarvik::kInvalidArgument;
    if (iid == Tarvik::FUnknown::iid || iid == Tarvik::Mox::IMessage::iid) {
        addRef();
        *obj = static_cast<Tarvik::Mox::IMessage*>(this);
        return Tarvik::kResultOk;
    }
    *obj = nullptr;
    return Tarvik::kNoInterface;
}

std::int32_t ZuMox3HostMessage::addRef()
{
    return m_refCount.fetch_add(1) + 1;
}

std::int32_t ZuMox3HostMessage::release()
{
    const std::int32_t count = m_refCount.fetch_sub(1) - 1;
    if (count == 0)
        delete this;
    return count;
}

Tarvik::FIDString ZuMox3HostMessage::messageId()
{
    return m_hasId ? m_id.c_str() : nullptr;
}

void ZuMox3HostMessage::setMessageId(Tarvik::FIDString id)
{
    m_hasId = id != nullptr;
    m_id = id ? id : "";
}

Tarvik::Mox::IAttributeList* ZuMox3HostMessage::attributes()
{
    if (!m_attributes)
        m_attributes = new ZuMox3HostAttributeList;
    return m_attributes;
}
