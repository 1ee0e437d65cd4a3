#pragma once

#include <QString>

class IZuHostPlugin;

// Told when a plug-in is loaded into or removed from a host insert slot.
class IZuHostPluginsListener
{
public:
    virtual void hostPluginAdded(IZuHostPlugin* plugin, const QString& name) = 0;
    virtual void hostPluginRemoved(IZuHostPlugin* plugin, const QString& name) = 0;

protected:
    ~IZuHostPluginsListener() = default;
};
