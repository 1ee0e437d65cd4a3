/*
 * Routes host callbacks to per-project mirrors, found by document pointer in m_mirrors. The first
 * connectHost builds the helpers and mirrors, and the last disconnectHost takes them down, with
 * the device server going last because the others lean on it. Device callbacks reach that server
 * only while some mirror is active, so a mirror is activated before the control room is announced.
 * The recording session number moves from a mirror to the transport device on opening or
 * activation, and back to the mirror on closing or disconnecting.
 */
#include "host/access/zumox3hostaccess.h"

#include "framework/queryinterfacepointer.h"
#include "framework/sdkbase/ihostservices.h"
#include "framework/zumox3ihostfactory.h"
#include "host/hostapi/ihostdevicemanager.h"
#include "host/hostapi/ihostobjecttree.h"
#include "host/hostapi/ihostpath.h"
#include "host/hostapi/ihostprojectdocument.h"
#include "host/hostapi/ihostprojectloader.h"
#include "host/hostapi/ihostprojectmanager.h"
#include "host/hostapi/ihosttransport.h"
#include "host/hostapi/ihostvalue.h"
#include "host/access/hostinterface.h"
#include "host/project/izuhostprojectlistener.h"
#include "host/devices/zumox3device.h"
#include "host/media/zumox3hostaudioclips.h"
#include "host/media/zumox3hostaudioeventpool.h"
#include "host/devices/zumox3hostdeviceserver.h"
#include "host/project/zumox3hostgrouptracks.h"
#include "host/media/zumox3hostmediaprojectadapter.h"
#include "host/devices/zumox3hostmixer.h"
#include "host/access/zumox3hostplugins.h"
#include "host/project/zumox3hostproject.h"
#include "host/media/zumox3hostprojectadapter.h"
#include "host/devices/zumox3hosttransportdevice.h"

namespace {

constexpr char kClassName[] = "ZuMox3HostAccess";
constexpr char kMixerObject[] = "MOX Mixer";
constexpr char kControlRoomObject[] = "MOX Control Room";

template <typename T>
void releaseObject(T*& object)
{
    // The qualified call names the framework's release and bypasses virtual dispatch. A null
    // pointer is accepted, so teardown need not know which helpers were built.
    if (object)
        object->ZuObject::release();
    object = nullptr;
}

// The transport device counts in 32 bits; the mirrors keep the stored 64.
std::int32_t toSessionNumber(std::uint64_t number)
{
    // Goes through the unsigned 32-bit type to keep the bit pattern: 4294967295 becomes -1, which
    // fromSessionNumber turns back into 4294967295.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
}

std::uint64_t fromSessionNumber(std::int32_t number)
{
    // Widening from the unsigned type avoids sign extension: -1 gives 4294967295, where a direct
    // cast to 64 bits would give 18446744073709551615.
    return static_cast<std::uint32_t>(number);
}

// A path object of the host set to the text; null when it fails.
Tarvik::IHostPath* hostPath(Tarvik::IHostServices* services, const QString& text)
{
    auto* path = hostService<Tarvik::IHostPath>(services);
    // utf16() yields a terminated buffer that belongs to the text, so the pointer is good only
    // while the text lives unchanged. On failure the path is released and cleared, which makes the
    // return value null.
    if (path && path->setPath(reinterpret_cast<const char16_t*>(text.utf16()), 0) != Tarvik::kResultOk)
        releaseInterface(path);
    return path;
}

} // namespace

ZuMox3HostAccess::ZuMox3HostAccess(ZuObject* owner)
    : ZuObjectCounted(QStringLiteral("ZuMox3HostAccess"), owner)
{
    // One base pointer serves as owner for all three services. They are not kept in members; the
    // destructor finds them again through instance().
    ZuHostAccess* root = this;
    new ZuMox3IHostFactory(root);
    new ZuMox3HostPlugins(root);
    new ZuMox3HostAudioEventPool(root);
}

ZuMox3HostAccess::~ZuMox3HostAccess()
{
    // Outstanding connections are cut to one so that the single disconnectHost below reaches zero
    // and really tears down, however many callers never disconnected. With no connection it
    // returns at once.
    if (m_connections > 1)
        m_connections = 1;
    disconnectHost();
    if (ZuMox3IHostFactory* factory = ZuMox3IHostFactory::instance())
        factory->release();
    if (ZuMox3HostPlugins* plugins = ZuMox3HostPlugins::instance())
        plugins->release();
    if (ZuMox3HostAudioEventPool* pool = ZuMox3HostAudioEventPool::instance())
        pool->release();
    // Must follow disconnectHost, which does nothing once m_services is null.
    releaseInterface(m_services);
    m_mirrors.clear();
}

Tarvik::tresult ZuMox3HostAccess::queryInterface(const Tarvik::TUID& iid, void** obj)
{
    if (!obj)
        return Tarvik::kInvalidArgument;
    // Each interface sits in a different base, so the answer is an adjusted pointer and not simply
    // this.
    void* answer = interfaceFor<Tarvik::IProjectEditHook, Tarvik::IProjectNotification,
                                Tarvik::IProjectStorageNotification>(this, iid);
    if (!answer)
        return Tarvik::FObject::queryInterface(iid, obj);
    // The caller receives a reference of its own, counted on FObject as in sdkAddRef and
    // sdkRelease, not on the framework's count.
    Tarvik::FObject::addRef();
    *obj = answer;
    return Tarvik::kResultOk;
}

Tarvik::FIDString ZuMox3HostAccess::className() const
{
    return kClassName;
}

std::int32_t ZuMox3HostAccess::sdkAddRef()
{
    return Tarvik::FObject::addRef();
}

std::int32_t ZuMox3HostAccess::sdkRelease()
{
    return Tarvik::FObject::release();
}

int ZuMox3HostAccess::objectRetain()
{
    return ZuObject::retain();
}

ZuObject* ZuMox3HostAccess::objectRelease()
{
    return ZuObject::release();
}

// Connection

void ZuMox3HostAccess::connectHost(Tarvik::IHostServices* services)
{
    // A null argument is not counted as a connection, so it needs no matching disconnectHost.
    if (!services)
        return;
    // An object without the services keeps the ones the mirror was built on.
    if (auto* obtained = queryHost<Tarvik::IHostServices>(services)) {
        // The new reference is already held when the old one goes, so being handed the same
        // services again cannot drop them to zero in between.
        releaseInterface(m_services);
        m_services = obtained;
    }
    // Done on every call, before the count is looked at, so the factory follows replaced services
    // on later connections too.
    if (ZuMox3IHostFactory* factory = ZuMox3IHostFactory::instance())
        factory->setHostContext(m_services);
    // The count rises only when services exist. Two calls take it 0 to 1, which builds, then 1 to
    // 2, which returns here; the matching disconnects go 2 to 1, which returns, then 1 to 0, which
    // tears down.
    if (!m_services || m_connections++ > 0)
        return;
    // Set before anything is built because devicesChanged tests it, and announceControlRoom below
    // reports through devicesChanged.
    m_connected = 1;

    m_projectManager = hostService<Tarvik::IHostProjectManager>(m_services);
    if (m_projectManager)
        m_projectManager->addProjectNotification(this);
    // Has to exist before the project loop: createMirror returns null without a device server.
    m_deviceServer = new ZuMox3HostDeviceServer(this, m_services);
    m_deviceManager = hostService<Tarvik::IHostDeviceManager>(m_services);
    if (m_deviceManager)
        m_deviceManager->addDependent(this);
    m_groupTracks = new ZuMox3HostGroupTracks(this);
    m_audioClips = new ZuMox3HostAudioClips(this);

    // Projects the host opened before the module connected get their
    // mirrors too; the active one is activated.
    std::uint64_t recordingSessionNumber = 0;
    if (m_projectManager) {
        const std::int32_t count = m_projectManager->projectCount();
        for (std::int32_t i = 0; i < count; ++i) {
            if (Tarvik::IHostProjectDocument* project = m_projectManager->projectAt(i))
                createMirror(project);
        }
        // Activation precedes the mixer step, since control room announcements are dropped while
        // no mirror is active. Without an active project the session number stays 0.
        if (ZuMox3HostProject* mirror = mirrorOf(m_projectManager->activeProject())) {
            mirror->activate();
            recordingSessionNumber = mirror->recordingSessionNumber();
        }
    }

    auto* transport = hostService<Tarvik::IHostTransport>(m_services);
    if (transport)
        m_transportDevice = new ZuMox3HostTransportDevice(this, transport, m_services,
                                                          toSessionNumber(recordingSessionNumber));

    if (auto* tree = hostService<Tarvik::IHostObjectTree>(m_services)) {
        // The control room is announced only when the mixer was found. The reference from
        // findObject is given back once the mixer object has been constructed.
        if (Tarvik::IHostValue* mixer = tree->findObject(kMixerObject, 0)) {
            m_hostMixer = new ZuMox3HostMixer(this, mixer, m_services, m_deviceServer);
            mixer->release();
            announceControlRoom();
        }
        tree->release();
    }
    releaseInterface(transport);
}

void ZuMox3HostAccess::disconnectHost()
{
    if (!m_services || !m_connected || --m_connections > 0)
        return;
    m_connected = 0;
    std::uint64_t recordingSessionNumber = 0;
    // Read before the transport device is released, because the mirrors below still need the
    // number.
    if (m_transportDevice)
        recordingSessionNumber = fromSessionNumber(m_transportDevice->recordingSessionNumber());
    // The device server is not in this group: the mixer was given a pointer to it, so it is
    // released at the very end.
    releaseObject(m_transportDevice);
    releaseObject(m_hostMixer);
    releaseObject(m_groupTracks);
    releaseObject(m_audioClips);
    // The member list is emptied first and a copy walked, so a callback arriving during the
    // teardown finds no mirror and does nothing.
    const QVector<Mirror> mirrors = m_mirrors;
    m_mirrors.clear();
    for (const Mirror& entry : mirrors) {
        // The number goes in before the session is marked stored, and the release comes after both
        // because it may end the mirror.
        entry.mirror->setRecordingSessionNumber(recordingSessionNumber);
        entry.mirror->markSessionStored();
        entry.mirror->ZuObject::release();
        entry.document->removeStorageNotification(this);
    }
    // Both registrations are withdrawn while the managers are still held; after the releases below
    // there would be no pointer to withdraw them through.
    if (m_deviceManager)
        m_deviceManager->removeDependent(this);
    if (m_projectManager)
        m_projectManager->removeProjectNotification(this);
    releaseInterface(m_deviceManager);
    releaseInterface(m_projectManager);
    releaseObject(m_deviceServer);
}

ZuMox3HostProject* ZuMox3HostAccess::createMirror(Tarvik::IHostProjectDocument* project)
{
    if (!project || !m_services || !m_deviceServer)
        return nullptr;
    auto* mirror = new ZuMox3HostProject(project, this, m_services);
    // A document already in the list keeps its position and only its mirror is swapped: renewing B
    // in A, B, C changes index 1 and leaves the order alone. An unknown document goes to the end.
    const int index = mirrorIndex(project);
    if (index >= 0) {
        m_mirrors[index].mirror->ZuObject::release();
        m_mirrors[index].mirror = mirror;
    } else {
        m_mirrors.append(Mirror{project, mirror});
    }
    project->addStorageNotification(this);
    return mirror;
}

void ZuMox3HostAccess::announceControlRoom()
{
    // Walks two levels, the channels and their direct children. Two channels with three children
    // each make 2 + 6 = 8 calls to devicesChanged. Without an active mirror the walk still runs
    // but none of them reaches the device server.
    auto* tree = hostService<Tarvik::IHostObjectTree>(m_services);
    if (!tree)
        return;
    if (Tarvik::IHostValue* room = tree->findObject(kControlRoomObject, 0)) {
        const std::int32_t count = room->countChildren();
        for (std::int32_t i = 0; i < count; ++i) {
            Tarvik::IHostValue* channel = room->childAtIndex(i);
            // A missing channel is skipped together with its children; the rest are still
            // announced.
            if (!channel)
                continue;
            devicesChanged(channel, kDeviceAnnounceMessage);
            const std::int32_t inner = channel->countChildren();
            for (std::int32_t j = 0; j < inner; ++j) {
                if (Tarvik::IHostValue* child = channel->childAtIndex(j))
                    devicesChanged(child, kDeviceAnnounceMessage);
            }
        }
        room->release();
    }
    tree->release();
}

bool ZuMox3HostAccess::hasActiveMirror() const
{
    // Asks the mirrors for their own state and not the host's manager, so the answer changes
    // exactly when a mirror is activated, deactivated or leaves the list.
    for (const Mirror& entry : m_mirrors) {
        if (entry.mirror->isActive())
            return true;
    }
    return false;
}

void ZuMox3HostAccess::restoreActiveDevices()
{
    // With no active mirror the server is left as the caller made it, which after projectOpened or
    // projectClosed means emptied.
    if (!m_deviceServer || !hasActiveMirror())
        return;
    m_deviceServer->rescan();
    announceControlRoom();
}

template <typename Visit>
void ZuMox3HostAccess::tellListeners(Visit visit)
{
    // Listeners may add or remove others from inside a callback. One added during the walk is not
    // in the copy and first hears of the next event.
    const QList<IZuHostProjectListener*> listeners = projectListeners();
    for (IZuHostProjectListener* listener : listeners) {
        if (projectListeners().contains(listener))
            visit(listener);
    }
}

// Queries

int ZuMox3HostAccess::mirrorIndex(Tarvik::IHostProjectDocument* project) const
{
    for (int i = 0; i < m_mirrors.size(); ++i) {
        if (m_mirrors.at(i).document == project)
            return i;
    }
    return -1;
}

ZuMox3HostProject* ZuMox3HostAccess::mirrorOf(Tarvik::IHostProjectDocument* project) const
{
    // Null is answered without a search, so callers can pass the host's activeProject() straight
    // in.
    const int index = project ? mirrorIndex(project) : -1;
    return index >= 0 ? m_mirrors.at(index).mirror : nullptr;
}

IZuHostProject* ZuMox3HostAccess::mirrorForHostProject(Tarvik::IHostProjectDocument* project)
{
    return mirrorOf(project);
}

IZuHostProject* ZuMox3HostAccess::activeProject()
{
    // Asked of the host each time and not cached. The answer is also null when the host's active
    // project has no mirror.
    return m_projectManager ? mirrorOf(m_projectManager->activeProject()) : nullptr;
}

void ZuMox3HostAccess::addDeviceListener(IZuHostDeviceListener* listener)
{
    if (m_deviceServer)
        m_deviceServer->addDeviceListener(listener);
}

void ZuMox3HostAccess::removeDeviceListener(IZuHostDeviceListener* listener)
{
    if (m_deviceServer)
        m_deviceServer->removeDeviceListener(listener);
}

QList<IZuDevice*> ZuMox3HostAccess::hostDevices()
{
    QList<IZuDevice*> devices;
    if (m_deviceServer) {
        for (ZuMox3Device* device : m_deviceServer->devices())
            devices.append(device->device());
    }
    return devices;
}

ZuHostMediaProjectAdapter* ZuMox3HostAccess::createMediaProjectAdapter()
{
    return new ZuMox3HostMediaProjectAdapter(this, this, nullptr);
}

ZuHostProjectAdapter* ZuMox3HostAccess::createProjectAdapter()
{
    IZuHostProject* project = activeProject();
    // Needs an active mirrored project at the time of the call; otherwise the caller gets null.
    return project ? new ZuMox3HostProjectAdapter(this, project) : nullptr;
}

bool ZuMox3HostAccess::openProject(const QString& path, const QString& workingPath)
{
    if (path.isEmpty())
        return false;
    auto* loader = queryHost<Tarvik::IHostProjectLoader>(m_services);
    Tarvik::IHostPath* first = loader ? hostPath(m_services, path) : nullptr;
    Tarvik::IHostPath* second = nullptr;
    bool opened = false;
    // The second path is made inside the condition, and only for a non-empty working path. An
    // empty one passes null to the host, while a given one that cannot be converted stops the
    // opening altogether.
    if (first && (workingPath.isEmpty() || (second = hostPath(m_services, workingPath))))
        opened = loader->openProject(first, second) == Tarvik::kResultOk;
    // Every outcome runs through these releases, so pointers that were never obtained arrive here
    // as null.
    releaseInterface(second);
    releaseInterface(first);
    releaseInterface(loader);
    return opened;
}

// Host notifications

void ZuMox3HostAccess::devicesChanged(Tarvik::FUnknown* device, std::int32_t message)
{
    // Notifications outside these conditions are dropped, not queued; the rescan in
    // projectActivated and restoreActiveDevices makes up for them.
    if (m_deviceServer && m_connected && !m_mirrors.isEmpty() && hasActiveMirror())
        m_deviceServer->hostDeviceChanged(device, message);
}

Tarvik::tresult ZuMox3HostAccess::projectEdited(Tarvik::IHostProjectDocument* project, Tarvik::FUnknown*,
                                                std::int32_t)
{
    // The edited object and the kind of change are ignored: any edit of a mirrored project
    // rebuilds its tracks.
    if (ZuMox3HostProject* mirror = mirrorOf(project))
        mirror->rebuildTracks();
    return Tarvik::kResultOk;
}

void ZuMox3HostAccess::projectActivated(Tarvik::IHostProjectDocument* project)
{
    ZuMox3HostProject* mirror = mirrorOf(project);
    if (!mirror)
        return;
    if (m_deviceServer)
        m_deviceServer->rescan();
    // Announced once the mirror is active: the device notifications need
    // an active mirror to reach the server.
    mirror->activate();
    announceControlRoom();
    mirror->rebuildTracks();
    // The transport device has one number for the whole host, so it takes over that of the project
    // now active.
    if (m_transportDevice)
        m_transportDevice->setRecordingSessionNumber(toSessionNumber(mirror->recordingSessionNumber()));
    // Told last, so listeners see the mirror active, its tracks rebuilt and the session number in
    // place.
    tellListeners([mirror](IZuHostProjectListener* listener) { listener->projectActivated(mirror); });
}

void ZuMox3HostAccess::projectDeactivated(Tarvik::IHostProjectDocument* project)
{
    ZuMox3HostProject* mirror = mirrorOf(project);
    if (!mirror)
        return;
    // Listeners find the mirror already inactive. Unless another mirror is active, device
    // notifications stop reaching the server from here on.
    mirror->deactivate();
    tellListeners([mirror](IZuHostProjectListener* listener) { listener->projectDeactivated(mirror); });
}

void ZuMox3HostAccess::projectOpened(Tarvik::IHostProjectDocument* project)
{
    // Projects picked up by connectHost already have a mirror; a late notification for one must
    // not build a second or clear the devices.
    if (!project || mirrorOf(project))
        return;
    if (m_deviceServer)
        m_deviceServer->removeAllDevices();
    ZuMox3HostProject* mirror = createMirror(project);
    if (mirror && m_transportDevice)
        m_transportDevice->setRecordingSessionNumber(toSessionNumber(mirror->recordingSessionNumber()));
    IZuHostProject* opened = mirror;
    tellListeners([opened](IZuHostProjectListener* listener) { listener->projectActivated(opened); });
    // The devices were all removed above, so those of a project that is still active have to be
    // scanned again. The new mirror itself is activated only in projectActivated.
    restoreActiveDevices();
}

void ZuMox3HostAccess::projectClosed(Tarvik::IHostProjectDocument* project)
{
    if (ZuMox3HostProject* mirror = mirrorOf(project)) {
        const std::uint64_t number =
            m_transportDevice ? fromSessionNumber(m_transportDevice->recordingSessionNumber()) : 0;
        // Listeners are told while the mirror is intact and still listed, so they can look it up
        // from the callback.
        tellListeners([mirror](IZuHostProjectListener* listener) { listener->projectClosed(mirror); });
        mirror->setRecordingSessionNumber(number);
        mirror->markSessionStored();
        mirror->detachTasks();
        // Searched again because listener callbacks ran in between and may have changed the list.
        // The entry goes before the release, so the list never holds a mirror that may be gone.
        const int index = mirrorIndex(project);
        if (index >= 0)
            m_mirrors.remove(index);
        mirror->ZuObject::release();
        project->removeStorageNotification(this);
    }
    // Also runs for a project without a mirror. If A is active and B closes, the server is emptied
    // and restoreActiveDevices then scans again for A.
    if (m_deviceServer)
        m_deviceServer->removeAllDevices();
    restoreActiveDevices();
}

Tarvik::tresult ZuMox3HostAccess::canCloseProject(Tarvik::IHostProjectDocument* project, std::int32_t,
                                                  std::int32_t)
{
    if (!mirrorOf(project))
        return Tarvik::kResultOk;
    bool refused = false;
    // Every listener is asked even after one has refused; a single refusal is enough to keep the
    // project open.
    tellListeners([&refused](IZuHostProjectListener* listener) {
        if (!listener->canCloseProject())
            refused = true;
    });
    return refused ? Tarvik::kResultFalse : Tarvik::kResultOk;
}

Tarvik::tresult ZuMox3HostAccess::projectStored(Tarvik::IHostProjectDocument* project)
{
    ZuMox3HostProject* mirror = mirrorOf(project);
    // A project without a mirror has nothing to store here, so the host is told of success and not
    // of failure.
    if (!mirror)
        return Tarvik::kResultOk;
    return mirror->projectStored() ? Tarvik::kResultOk : Tarvik::kResultFalse;
}
