/*
 * Pairs one addRef at construction with one release at destruction, skipping both for a null node.
 * The services and the flag are not used.
 */
#include "host/zumox3hostvalue.h"

#include "framework/sdkbase/funknown.h"

ZuMox3HostValue::ZuMox3HostValue(ZuObject* owner, const QString& name, Tarvik::FUnknown* hostValue,
                                 Tarvik::IHostServices*, bool)
    : ZuObject(name, owner)
    , m_hostValue(hostValue)
{
    if (m_hostValue)
        m_hostValue->addRef();
}

ZuMox3HostValue::~ZuMox3HostValue()
{
    if (m_hostValue)
        m_hostValue->release();
}
