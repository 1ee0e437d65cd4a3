#pragma once

#include "host/access/izuhostplugin.h"
#include "host/access/zuhostcounted.h"
#include "host/devices/zumox3device.h"

// The plug-in side of an insert device: its name is the plug-in's, while
// the device's name is the host node's title.
class ZuMox3InsertPlugin : public ZuHostCounted<IZuHostPlugin>
{
public:
    QString name() final { return pluginName(); }

protected:
    ~ZuMox3InsertPlugin() = default;
    virtual QString pluginName() = 0;
};

// The handle on a plug-in loaded into a host insert slot (or the
// instrument of an instrument channel).
class ZuMox3InsertDevice : public ZuMox3Device, public ZuMox3InsertPlugin
{
public:
    // kind: kInsertedEffect or kInstrument; hostNode: the plug-in's node.
    ZuMox3InsertDevice(ZuObject* owner, int kind, Tarvik::IHostValue* hostNode, Tarvik::FUnknown* contextSource,
                       ZuMox3Device* ownerDevice, const QString& pluginName);

    using ZuMox3Device::release;
    using ZuMox3Device::retain;

    IZuHostPlugin* hostPlugin() { return this; }

protected:
    ZuObject* countedObject() override { return this; }
    QString pluginName() override { return m_pluginName; }

private:
    QString m_pluginName;
};
