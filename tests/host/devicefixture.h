#pragma once

#include "host/devices/izudevicelistener.h"
#include "host/devices/izuhostdevicelistener.h"
#include "host/access/izuhostpluginslistener.h"
#include "trackfixture.h"

#include <QStringList>

#include <memory>

class ZuMox3Device;
class ZuMox3HostDeviceServer;
class ZuMox3HostPlugins;
class ZuMox3UpdateHandler;

namespace SimHost {
class SimMixer;
}

// The track fixture with the host's mixer, the framework's update handler
// and the plug-in registry; the device server is made on demand and
// released before the host is checked.
class DeviceFixture : public TrackFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The server over the mixer as it is now (made once).
    ZuMox3HostDeviceServer* server();
    // The server's device of the node, or null.
    ZuMox3Device* deviceOf(SimHost::SimNode* node);
    // The mirror of a new host track of the kind.
    ZuMox3HostTrack* trackMirror(const QByteArray& type, const QString& title);

    std::unique_ptr<SimHost::SimMixer> m_mixer;
    ZuMox3UpdateHandler* m_updates = nullptr;
    ZuMox3HostPlugins* m_plugins = nullptr;
    ZuMox3HostDeviceServer* m_server = nullptr;
};

// Writes each device message, server call and registry call into a log.
class DeviceRecorder : public IZuDeviceListener, public IZuHostDeviceListener, public IZuHostPluginsListener
{
public:
    void deviceChanged(IZuDevice*, int message) override { log << QString::number(message); }
    void hostDeviceAdded(IZuDevice* device) override;
    void hostDeviceRemoved(IZuDevice* device) override;
    void hostDeviceRenamed(IZuDevice* device) override;
    void hostPluginAdded(IZuHostPlugin* plugin, const QString& name) override;
    void hostPluginRemoved(IZuHostPlugin* plugin, const QString& name) override;

    // The device's name as the log shows it.
    static QString nameOf(IZuDevice* device);

    QStringList log;
};
