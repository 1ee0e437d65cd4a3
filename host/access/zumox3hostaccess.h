#pragma once

#include "framework/sdkbase/fobject.h"
#include "framework/zuobjectcounted.h"
#include "framework/zusdkcounted.h"
#include "framework/zusingleton.h"
#include "host/hostapi/idevicedependent.h"
#include "host/hostapi/iprojectedithook.h"
#include "host/hostapi/iprojectnotification.h"
#include "host/hostapi/iprojectstoragenotification.h"
#include "host/access/zuhostaccess.h"

#include <QVector>

#include <cstdint>

class ZuMox3HostAudioClips;
class ZuMox3HostDeviceServer;
class ZuMox3HostGroupTracks;
class ZuMox3HostMixer;
class ZuMox3HostProject;
class ZuMox3HostTransportDevice;

namespace Tarvik {
class IHostDeviceManager;
class IHostProjectDocument;
class IHostProjectManager;
class IHostServices;
}

// Process-wide root of the mirror of a Mox host's project: connects to the
// host's services, keeps one mirror per host project and turns the host's
// project, storage, edit and device notifications into calls on the
// mirrors and the project listeners.
class ZuMox3HostAccess : public Tarvik::FObject,
                         public ZuObjectCounted<ZuSingleton<ZuMox3HostAccess, ZuHostAccess>>,
                         public ZuSdkCounted<Tarvik::IDeviceDependent>,
                         public ZuSdkCounted<Tarvik::IProjectEditHook>,
                         public ZuSdkCounted<Tarvik::IProjectNotification>,
                         public ZuSdkCounted<Tarvik::IProjectStorageNotification>
{
public:
    // Also creates the host-factory service, the plug-in registry and the
    // audio event pool, which live as long as this root.
    explicit ZuMox3HostAccess(ZuObject* owner);
    ~ZuMox3HostAccess() override;

    // Unqualified retain and release are the framework's.
    using ZuObjectCounted::release;
    using ZuObjectCounted::retain;

    // FObject: the three notification interfaces; the device dependent is
    // handed to the host as a pointer, not answered.
    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override;
    Tarvik::FIDString className() const override;

    // ZuHostAccess
    void addDeviceListener(IZuHostDeviceListener* listener) override;
    void removeDeviceListener(IZuHostDeviceListener* listener) override;
    IZuHostProject* activeProject() override;
    QList<IZuDevice*> hostDevices() override;
    ZuHostMediaProjectAdapter* createMediaProjectAdapter() override;
    ZuHostProjectAdapter* createProjectAdapter() override;
    // Opens the file at path in the host, with the working path when given.
    bool openProject(const QString& path, const QString& workingPath) override;

    // Every instance that connects also disconnects: the first connection
    // builds the mirror (later ones only replace the kept services), the
    // last disconnection tears it down. The services stay until destruction.
    void connectHost(Tarvik::IHostServices* services) override;
    void disconnectHost() override;
    bool isConnected() const { return m_connected != 0; }
    Tarvik::IHostServices* hostServices() const { return m_services; }

    // The mirror of a host project, or null.
    IZuHostProject* mirrorForHostProject(Tarvik::IHostProjectDocument* project);
    ZuMox3HostProject* mirrorOf(Tarvik::IHostProjectDocument* project) const;
    int mirrorCount() const { return m_mirrors.size(); }

    ZuMox3HostDeviceServer* deviceServer() const { return m_deviceServer; }
    ZuMox3HostMixer* hostMixer() const { return m_hostMixer; }
    ZuMox3HostTransportDevice* transportDevice() const { return m_transportDevice; }

    // IDeviceDependent
    void devicesChanged(Tarvik::FUnknown* device, std::int32_t message) override;
    // IProjectEditHook
    Tarvik::tresult projectEdited(Tarvik::IHostProjectDocument* project, Tarvik::FUnknown* edited,
                                  std::int32_t change) override;
    // IProjectNotification
    void projectActivated(Tarvik::IHostProjectDocument* project) override;
    void projectDeactivated(Tarvik::IHostProjectDocument* project) override;
    void projectOpened(Tarvik::IHostProjectDocument* project) override;
    void projectClosed(Tarvik::IHostProjectDocument* project) override;
    Tarvik::tresult canCloseProject(Tarvik::IHostProjectDocument* project, std::int32_t reason,
                                    std::int32_t flags) override;
    // IProjectStorageNotification
    Tarvik::tresult projectStored(Tarvik::IHostProjectDocument* project) override;

    static constexpr std::int32_t kDeviceAnnounceMessage = 1;

protected:
    std::int32_t sdkAddRef() override;
    std::int32_t sdkRelease() override;
    int objectRetain() override;
    ZuObject* objectRelease() override;

private:
    // A mirror for the host project, entered in the map and registered for
    // its storage notification; none without services or device server.
    ZuMox3HostProject* createMirror(Tarvik::IHostProjectDocument* project);
    // Tells the root's device notification about every channel of the
    // host's control room.
    void announceControlRoom();
    // After a project opened or closed: the device server follows the
    // active mirror again, when one remains.
    void restoreActiveDevices();
    bool hasActiveMirror() const;
    // Visits the project listeners over a copy, skipping any removed meanwhile.
    template <typename Visit>
    void tellListeners(Visit visit);
    // Position of the host project's mirror in m_mirrors, or -1.
    int mirrorIndex(Tarvik::IHostProjectDocument* project) const;

    struct Mirror
    {
        Tarvik::IHostProjectDocument* document;
        ZuMox3HostProject* mirror;
    };
    // In the host's project order: the projects it listed at connection,
    // then those it opened; the take-down follows it.
    QVector<Mirror> m_mirrors;
    Tarvik::IHostServices* m_services = nullptr;
    Tarvik::IHostProjectManager* m_projectManager = nullptr;
    Tarvik::IHostDeviceManager* m_deviceManager = nullptr;
    ZuMox3HostDeviceServer* m_deviceServer = nullptr;
    ZuMox3HostMixer* m_hostMixer = nullptr;
    ZuMox3HostTransportDevice* m_transportDevice = nullptr;
    ZuMox3HostGroupTracks* m_groupTracks = nullptr;
    ZuMox3HostAudioClips* m_audioClips = nullptr;
    char m_connected = 0;
    int m_connections = 0;
};
