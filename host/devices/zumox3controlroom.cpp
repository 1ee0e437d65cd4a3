/*
 * Wraps the host's control room object and asks the host afresh for studio and talkback matters:
 * the methods query the interface they need, use it and release it. The talkback member and the
 * switch value over it are instead kept from construction to destruction. Host channels become
 * devices through the device server, searched by host node or by kind, so without a server these
 * lookups give null.
 */
#include "host/devices/zumox3controlroom.h"

#include "host/hostapi/ihostcontrolroomchannel.h"
#include "host/hostapi/ihosttalkback.h"
#include "host/hostapi/ihostvalue.h"
#include "host/access/hostinterface.h"
#include "host/devices/izuhostdevice.h"
#include "host/devices/zumox3device.h"
#include "host/devices/zumox3hostdeviceserver.h"
#include "host/access/zumox3hostvalue.h"

namespace {

constexpr char kTalkbackMember[] = "talkback";
const QString kTalkbackSwitch = QStringLiteral("talkbackswitch");
const QString kTalkbackChannelName = QStringLiteral("Talkback");

const char16_t* utf16Of(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

} // namespace

ZuMox3ControlRoom::ZuMox3ControlRoom(ZuObject* owner, Tarvik::IHostValue* controlRoom,
                                     Tarvik::FUnknown* contextSource, ZuMox3HostDeviceServer* deviceServer)
    : ZuFUnknownObject(QStringLiteral("ZuMox3ControlRoom"), owner)
    , m_context(queryHost<Tarvik::IHostServices>(contextSource))
    , m_controlRoom(controlRoom)
    , m_deviceServer(deviceServer)
{
    if (m_controlRoom)
        m_controlRoom->addRef();
    m_talkback = m_controlRoom ? m_controlRoom->findMember(kTalkbackMember) : nullptr;
    auto* handler = m_talkback ? hostService<Tarvik::IUpdateHandler>(m_context) : nullptr;
    // Without the member or the handler no switch value is made and hostValue() answers null; a
    // talkback member already found stays held until the destructor.
    if (!handler)
        return;
    handler->registerDependent(m_talkback, this);
    handler->release();
    m_talkbackSwitch = new ZuMox3HostValue(this, kTalkbackSwitch, m_talkback, m_context, false);
}

ZuMox3ControlRoom::~ZuMox3ControlRoom()
{
    // The switch value goes first because it was built over the talkback member and the context.
    // Unregistering follows while both are still held, and only then are the references dropped.
    if (m_talkbackSwitch)
        m_talkbackSwitch->ZuObject::release();
    m_talkbackSwitch = nullptr;
    if (m_talkback)
        followHostObject(m_context, m_talkback, this, false);
    releaseInterface(m_talkback);
    releaseInterface(m_context);
    releaseInterface(m_controlRoom);
}

IZuDevice* ZuMox3ControlRoom::createStudioChannel(const QString& name)
{
    auto* channels = queryHost<Tarvik::IHostControlRoomChannel>(m_controlRoom);
    if (!channels)
        return nullptr;
    Tarvik::FUnknown* created = channels->createChannel(utf16Of(name), kStudioChannelType);
    channels->release();
    auto* node = queryHost<Tarvik::IHostValue>(created);
    IZuDevice* answer = nullptr;
    if (node && m_deviceServer) {
        // The new channel is recognised by its node pointer, so its device must already be in the
        // server's list at this point; otherwise the answer stays null even though the host
        // returned a channel.
        for (ZuMox3Device* device : m_deviceServer->studioDevices()) {
            if (device->hostNode() == node)
                answer = device->device();
        }
    }
    releaseInterface(node);
    return answer;
}

bool ZuMox3ControlRoom::removeStudioChannel(IZuDevice* device)
{
    return device && removeHostChannel<Tarvik::IHostControlRoomChannel>(m_controlRoom, device->hostNode());
}

bool ZuMox3ControlRoom::canCreateStudioChannels()
{
    auto* channels = queryHost<Tarvik::IHostControlRoomChannel>(m_controlRoom);
    const bool answers = channels != nullptr;
    releaseInterface(channels);
    return answers;
}

IZuHostValue* ZuMox3ControlRoom::hostValue(const QString& name)
{
    // The match is exact and case-sensitive: "talkbackswitch" finds the value, "Talkback" gives
    // null.
    return name == kTalkbackSwitch ? m_talkbackSwitch : nullptr;
}

std::int32_t ZuMox3ControlRoom::talkbackCount()
{
    auto* talkback = queryHost<Tarvik::IHostTalkback>(m_controlRoom);
    const std::int32_t count = talkback ? talkback->countTalkbackChannels() : 0;
    releaseInterface(talkback);
    return count;
}

void ZuMox3ControlRoom::ensureTalkbackChannel()
{
    auto* talkback = queryHost<Tarvik::IHostTalkback>(m_controlRoom);
    // A count of 0 adds the channel, a count of 1 or more leaves the host's channels as they are.
    if (talkback && talkback->countTalkbackChannels() <= 0)
        talkback->addTalkbackChannel(utf16Of(kTalkbackChannelName));
    releaseInterface(talkback);
}

bool ZuMox3ControlRoom::hasTalkbackChannel()
{
    return talkbackCount() > 0;
}

IZuDevice* ZuMox3ControlRoom::controlRoomChannel()
{
    if (!m_deviceServer)
        return nullptr;
    for (ZuMox3Device* device : m_deviceServer->devices()) {
        if (device->kind() == IZuHostDevice::kControlRoom)
            return device->device();
    }
    return nullptr;
}
