/*
 * Maps each loaded insert device to its plug-in name and tells listeners of changes. pluginLoaded
 * and pluginRemoved update the map first and notify afterwards, so a listener calling
 * hostPlugins() from its callback sees the new state.
 */
#include "host/access/zumox3hostplugins.h"

#include "host/access/izuhostpluginslistener.h"
#include "host/devices/zumox3insertdevice.h"

ZuMox3HostPlugins::ZuMox3HostPlugins(ZuObject* owner)
    : ZuSingleton(QStringLiteral("ZuMox3HostPlugins"), owner)
{
}

void ZuMox3HostPlugins::addPluginsListener(IZuHostPluginsListener* listener)
{
    if (listener && !m_listeners.contains(listener))
        m_listeners.append(listener);
}

void ZuMox3HostPlugins::removePluginsListener(IZuHostPluginsListener* listener)
{
    m_listeners.removeAll(listener);
}

QMap<IZuHostPlugin*, QString> ZuMox3HostPlugins::hostPlugins()
{
    QMap<IZuHostPlugin*, QString> plugins;
    // Keys change from devices to their plug-ins; should two devices return the same plug-in
    // pointer, the later one's name stays.
    for (auto it = m_plugins.cbegin(); it != m_plugins.cend(); ++it)
        plugins.insert(it.key()->hostPlugin(), it.value());
    return plugins;
}

void ZuMox3HostPlugins::pluginLoaded(ZuMox3InsertDevice* device, const QString& name)
{
    if (!device)
        return;
    m_plugins.insert(device, name);
    // Reached on a repeated load too, so listeners hear the renewed name as another addition.
    const QList<IZuHostPluginsListener*> listeners = m_listeners;
    for (IZuHostPluginsListener* listener : listeners)
        listener->hostPluginAdded(device->hostPlugin(), name);
}

void ZuMox3HostPlugins::pluginRemoved(ZuMox3InsertDevice* device)
{
    if (!m_plugins.contains(device))
        return;
    // Fetched before the entry goes, because the listeners are still given the name.
    const QString name = m_plugins.value(device);
    m_plugins.remove(device);
    const QList<IZuHostPluginsListener*> listeners = m_listeners;
    for (IZuHostPluginsListener* listener : listeners)
        listener->hostPluginRemoved(device->hostPlugin(), name);
}
