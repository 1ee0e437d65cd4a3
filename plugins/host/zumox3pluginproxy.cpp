#include "plugins/host/zumox3pluginproxy.h"

ZuMox3PluginProxy::ZuMox3PluginProxy(Tarvik::Mox::IConnectionPoint* source)
    : m_source(source)
{
}

Tarvik::tresult ZuMox3PluginProxy::queryInterface(const Tarvik::TUID& iid, void** obj)
{
    if (!obj)
        return Tarvik::kInvalidArgument;
    if (iid == Tarvik::FUnknown::iid || iid == Tarvik::Mox::IConnectionPoint::iid) {
        addRef();
        *obj = static_cast<Tarvik::Mox::IConnectionPoint*>(this);
        return Tarvik::kResultOk;
    }
    *obj = nullptr;
    return Tarvik::kNoInterface;
}

std::int32_t ZuMox3PluginProxy::addRef()
{
    return m_refCount.fetch_add(1) + 1;
}

std::int32_t ZuMox3PluginProxy::release()
{
    const std::int32_t count = m_refCount.fetch_sub(1) - 1;
    if (count == 0)
        delete this;
    return count;
}

Tarvik::tresult ZuMox3PluginProxy::connect(Tarvik::Mox::IConnectionPoint* other)
{
    m_destination.store(other);
    if (!m_source || !other)
        return Tarvik::kResultFalse;
    return m_source->connect(this);
}

Tarvik::tresult ZuMox3PluginProxy::disconnect(Tarvik::Mox::IConnectionPoint* other)
{
    m_destination.store(nullptr);
    if (!m_source || !other)
        return Tarvik::kResultFalse;
    return m_source->disconnect(this);
}

Tarvik::tresult ZuMox3PluginProxy::notify(Tarvik::Mox::IMessage* message)
{
    Tarvik::Mox::IConnectionPoint* destination = m_destination.load();
    return destination ? destination->notify(message) : Tarvik::kResultFalse;
}
