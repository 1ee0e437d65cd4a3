/*
 * Builds the mixer, the update handler and the plug-in registry on top of the track fixture's
 * host, and turns device and registry callbacks into lines of text. The device server comes at the
 * first call of server(), which deviceOf() also makes, so the host's objects must be in place
 * before either. Teardown goes backwards: server, registry, update handler, and the base fixture
 * last.
 */
#include "devicefixture.h"

#include "framework/zumox3updatehandler.h"
#include "host/access/izuhostplugin.h"
#include "host/devices/zumox3device.h"
#include "host/devices/zumox3hostdeviceserver.h"
#include "host/access/zumox3hostplugins.h"
#include "simhost/simhost.h"
#include "simhost/simmixer.h"
#include "simhost/simtrack.h"

void DeviceFixture::SetUp()
{
    TrackFixture::SetUp();
    m_updates = new ZuMox3UpdateHandler(nullptr);
    m_plugins = new ZuMox3HostPlugins(nullptr);
    m_mixer = std::make_unique<SimHost::SimMixer>(m_host.get());
}

void DeviceFixture::TearDown()
{
    if (m_server)
        m_server->release();
    m_server = nullptr;
    // These two are released without a null check, as SetUp() makes them for each test.
    m_plugins->release();
    m_updates->release();
    TrackFixture::TearDown();
}

ZuMox3HostDeviceServer* DeviceFixture::server()
{
    if (!m_server)
        m_server = new ZuMox3HostDeviceServer(nullptr, m_host->context());
    return m_server;
}

ZuMox3Device* DeviceFixture::deviceOf(SimHost::SimNode* node)
{
    for (ZuMox3Device* device : server()->devices()) {
        if (device->hostNode() == static_cast<Tarvik::IHostValue*>(node))
            return device;
    }
    return nullptr;
}

ZuMox3HostTrack* DeviceFixture::trackMirror(const QByteArray& type, const QString& title)
{
    SimHost::SimTrack* track = add(type, title);
    // The rebuild comes before the lookup, so that mirrorOf() finds the track just added.
    m_mirror->rebuildTracks();
    return mirrorOf(track);
}

QString DeviceRecorder::nameOf(IZuDevice* device)
{
    ZuMox3Device* mirror = ZuMox3Device::fromDevice(device);
    return mirror ? mirror->name() : QStringLiteral("?");
}

void DeviceRecorder::hostDeviceAdded(IZuDevice* device)
{
    log << "added " + nameOf(device);
}

void DeviceRecorder::hostDeviceRemoved(IZuDevice* device)
{
    log << "removed " + nameOf(device);
}

void DeviceRecorder::hostDeviceRenamed(IZuDevice* device)
{
    log << "renamed " + nameOf(device);
}

void DeviceRecorder::hostPluginAdded(IZuHostPlugin*, const QString& name)
{
    log << "plugin added " + name;
}

void DeviceRecorder::hostPluginRemoved(IZuHostPlugin*, const QString& name)
{
    log << "plugin removed " + name;
}
