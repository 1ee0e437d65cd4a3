#pragma once

#include "framework/zuobject.h"
#include "framework/zusingleton.h"
#include "host/access/izuhostplugins.h"

#include <QList>
#include <QMap>

class ZuMox3InsertDevice;

// The process-wide registry of the plug-ins loaded into host insert slots.
class ZuMox3HostPlugins : public ZuSingleton<ZuMox3HostPlugins, ZuObject>, public IZuHostPlugins
{
public:
    explicit ZuMox3HostPlugins(ZuObject* owner);

    // IZuHostPlugins; listeners are told in list order over a copy.
    void addPluginsListener(IZuHostPluginsListener* listener) override;
    void removePluginsListener(IZuHostPluginsListener* listener) override;
    QMap<IZuHostPlugin*, QString> hostPlugins() override;

    // From the insert slot devices: a second load keeps the latest name; a
    // removal of a device never loaded tells nobody.
    void pluginLoaded(ZuMox3InsertDevice* device, const QString& name);
    void pluginRemoved(ZuMox3InsertDevice* device);

private:
    QMap<ZuMox3InsertDevice*, QString> m_plugins;
    QList<IZuHostPluginsListener*> m_listeners;
};
