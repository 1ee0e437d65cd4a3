#pragma once

#include <QMap>
#include <QString>

class IZuHostPlugin;
class IZuHostPluginsListener;

// The plug-ins loaded into the host's insert slots.
class IZuHostPlugins
{
public:
    // No duplicates, no null; listeners are not held.
    virtual void addPluginsListener(IZuHostPluginsListener* listener) = 0;
    virtual void removePluginsListener(IZuHostPluginsListener* listener) = 0;
    // A new map from each plug-in to its name.
    virtual QMap<IZuHostPlugin*, QString> hostPlugins() = 0;

protected:
    ~IZuHostPlugins() = default;
};
