/*
 * Relays messages one way, from the wrapped source to the destination that connect() sets, and
 * refuses them while none is set.
 */
#include "plugins/host/zumox3pluginproxy.h"

ZuMox3PluginProxy::ZuMox3PluginProxy(Tarvik::Mox::IConnectionPoint* source)
    : m_source(source)
{
}

Tarvik::tresult ZuMox3PluginProxy::connect(Tarvik::Mox::IConnectionPoint* other)
{
    // Set before the source is connected, so a message it sends during that call already has a
    // receiver.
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
