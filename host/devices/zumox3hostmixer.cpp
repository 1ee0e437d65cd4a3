/*
 * Wraps the host's mixer node to create input channels, remove channels and reach the control
 * room. The constructor takes references to the context, the mixer and one followed member, and
 * the destructor gives them back. createInputChannel relies on the device server: the host makes
 * the channel, the server mirrors it, and the mirror is then looked up by its bus.
 */
#include "host/devices/zumox3hostmixer.h"

#include "host/hostapi/ihostbusarrangement.h"
#include "host/hostapi/ihostmixerchannel.h"
#include "host/hostapi/ihostobjecttree.h"
#include "host/hostapi/ihostspeakerarrangement.h"
#include "host/hostapi/ihostvalue.h"
#include "host/access/hostinterface.h"
#include "host/devices/zumox3controlroom.h"
#include "host/devices/zumox3device.h"
#include "host/devices/zumox3hostdeviceserver.h"

#include <QCoreApplication>

namespace {

constexpr char kDelayCompMember[] = "delayCompConstrained";
constexpr char kControlRoomObject[] = "MOX Control Room";
constexpr char kDisableMember[] = "disableControlRoom";

// The "MOX Control Room" object with one reference, or null.
Tarvik::IHostValue* findControlRoom(Tarvik::IHostServices* context)
{
    auto* tree = hostService<Tarvik::IHostObjectTree>(context);
    Tarvik::IHostValue* room = tree ? tree->findObject(kControlRoomObject, 0) : nullptr;
    releaseInterface(tree);
    return room;
}

} // namespace

ZuMox3HostMixer::ZuMox3HostMixer(ZuObject* owner, Tarvik::IHostValue* mixer, Tarvik::FUnknown* contextSource,
                                 ZuMox3HostDeviceServer* deviceServer)
    : ZuFUnknownObject(QStringLiteral("ZuMox3HostMixer"), owner)
    , m_context(queryHost<Tarvik::IHostServices>(contextSource))
    , m_mixer(mixer)
    , m_deviceServer(deviceServer)
{
    // The caller keeps its own reference; this one is released in the destructor.
    if (m_mixer)
        m_mixer->addRef();
    m_delayCompConstrained = m_mixer ? m_mixer->findMember(kDelayCompMember) : nullptr;
    // Without this member the control room isn't looked up either, so controlRoom() gives null.
    if (!m_delayCompConstrained)
        return;
    followHostObject(m_context, m_delayCompConstrained, this, true);
    if (Tarvik::IHostValue* room = findControlRoom(m_context)) {
        m_controlRoom = new ZuMox3ControlRoom(this, room, m_context, m_deviceServer);
        room->release();
    }
}

ZuMox3HostMixer::~ZuMox3HostMixer()
{
    if (m_controlRoom)
        m_controlRoom->release();
    m_controlRoom = nullptr;
    // Following has to end before the member and the context are released, as the call uses both.
    if (m_delayCompConstrained)
        followHostObject(m_context, m_delayCompConstrained, this, false);
    releaseInterface(m_delayCompConstrained);
    releaseInterface(m_context);
    releaseInterface(m_mixer);
}

IZuDevice* ZuMox3HostMixer::createInputChannel(const QString& name, const QString& text)
{
    auto* channels = queryHost<Tarvik::IHostMixerChannel>(m_mixer);
    auto* arrangement = channels ? hostService<Tarvik::IHostSpeakerArrangement>(m_context) : nullptr;
    if (!arrangement) {
        releaseInterface(channels);
        return nullptr;
    }
    // Channels made here are stereo, whatever the caller's name and text say.
    arrangement->setArrangement(kStereo);
    // Characters outside Latin-1 become "?".
    const QByteArray latin1 = text.toLatin1();
    // The name goes over as UTF-16 and the text as Latin-1 bytes. The bytes are kept in a named
    // variable so the pointer stays valid during the call.
    Tarvik::IHostBusArrangement* bus = channels->createChannel(
        kInputChannelType, reinterpret_cast<const char16_t*>(name.utf16()), latin1.constData(), arrangement);
    // The host's announcement of the channel may still be queued.
    QCoreApplication::processEvents();
    IZuDevice* created = nullptr;
    if (bus && m_deviceServer) {
        for (ZuMox3Device* device : m_deviceServer->inputDevices()) {
            auto* deviceBus = queryHost<Tarvik::IHostBusArrangement>(device->hostNode());
            // The new bus is matched by interface address with the bus of each input device. If
            // none matches the result is null, even though the host may have made the channel.
            if (deviceBus == bus)
                created = device->device();
            releaseInterface(deviceBus);
        }
    }
    arrangement->release();
    channels->release();
    return created;
}

bool ZuMox3HostMixer::removeChannel(IZuDevice* device)
{
    return device && removeHostChannel<Tarvik::IHostMixerChannel>(m_mixer, device->hostNode());
}

void ZuMox3HostMixer::enableControlRoom()
{
    Tarvik::IHostValue* room = findControlRoom(m_context);
    Tarvik::IHostValue* disable = room ? room->findMember(kDisableMember) : nullptr;
    // Writes just when the member is above 0, so a control room that is already on gets no
    // needless change. m_controlRoom stays as the constructor left it.
    if (disable && disable->integerValue() > 0)
        disable->setIntegerValue(0);
    releaseInterface(disable);
    releaseInterface(room);
}

IZuHostControlRoom* ZuMox3HostMixer::controlRoom()
{
    // No reference is added, so the mixer must outlive the caller's use of the pointer unless the
    // caller retains it.
    return m_controlRoom;
}
