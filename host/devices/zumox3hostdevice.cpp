/*
 * Builds a channel's sub-devices from the "Inserts", "Channels" and "Foldbacks" children of its
 * host node and routes value names to itself, a cue send or the base. The sub-devices are made
 * once, in the constructor. m_subDevices stands for the reference that the destructor gives up,
 * while m_slots and m_cueSends point to the same objects and own nothing. A linked track is held
 * with one reference, and derived channels reach it through the tellTrack methods.
 */
#include "host/devices/zumox3hostdevice.h"

#include "host/hostapi/ihostvalue.h"
#include "host/project/izuhosttrack.h"
#include "host/devices/zumox3foldbackdevice.h"
#include "host/devices/zumox3hostdeviceserver.h"
#include "host/project/zumox3hosttrack.h"
#include "host/access/zumox3hostvalue.h"
#include "host/devices/zumox3slotdevice.h"

namespace {

const QString kInputMonitor = QStringLiteral("inputmonitor");
const QString kCueSends = QStringLiteral("cuesends");
const QString kSlotPart = QStringLiteral("slot");
constexpr int kCueSendParts = 3;

// The number the text ends in, or 0 without trailing digits.
int trailingNumber(const QString& text)
{
    // Walks back over the digits: for "slot12" start goes from 6 to 4 and the result is 12. Digits
    // too large for an int make toInt fail, which also gives 0.
    int start = text.size();
    while (start > 0 && text.at(start - 1).isDigit())
        --start;
    bool ok = false;
    const int number = text.mid(start).toInt(&ok);
    return ok ? number : 0;
}

} // namespace

ZuMox3HostDevice::ZuMox3HostDevice(ZuObject* owner, int kind, Tarvik::IHostValue* hostNode,
                                   Tarvik::FUnknown* contextSource, ZuMox3HostDeviceServer* server)
    : ZuMox3Device(owner, kind, hostNode, contextSource, nullptr)
    , m_server(server)
{
    setName(QStringLiteral("ZuMox3Device"));
    if (m_server)
        makeSubDevices();
    m_monitor = watch("monitor");
    m_inputMonitor = makeValue(kInputMonitor, m_monitor);
    m_outputBus = watch("outputBus");
}

ZuMox3HostDevice::~ZuMox3HostDevice()
{
    // The lists are emptied before the first release, so code run by a release can't find a device
    // that is already gone.
    const QList<ZuMox3Device*> subDevices = m_subDevices;
    m_subDevices.clear();
    m_slots.clear();
    m_cueSends.clear();
    for (ZuMox3Device* device : subDevices)
        device->release();
    releaseHostTrack();
}

void ZuMox3HostDevice::makeSubDevices()
{
    Tarvik::IHostValue* inserts = childOfType(hostNode(), "Inserts");
    for (std::int32_t i = 0; inserts && i < inserts->countChildren(); ++i) {
        Tarvik::IHostValue* child = inserts->childAtIndex(i);
        const int kind = ZuMox3HostDeviceServer::classify(child);
        // A skipped child still uses up its index: if child 0 is kOther and child 1 a slot, the
        // slot device gets index 1 but is first in m_slots.
        if (kind == kOther)
            continue;
        auto* slot = new ZuMox3SlotDevice(this, kind, child, contextSource(), i);
        // The receiving slot is virtual, so a derived channel's override gets the signal.
        connect(slot, &ZuMox3SlotDevice::pluginInsertLoaded, this, &ZuMox3HostDevice::pluginInsertLoaded);
        connect(slot, &ZuMox3SlotDevice::pluginInsertRemoved, this, &ZuMox3HostDevice::pluginInsertRemoved);
        m_subDevices.append(slot);
        m_slots.append(slot);
    }
    Tarvik::IHostValue* channels = childOfType(hostNode(), "Channels");
    for (std::int32_t i = 0; channels && i < channels->countChildren(); ++i) {
        Tarvik::IHostValue* child = channels->childAtIndex(i);
        m_subDevices.append(
            new ZuMox3Device(this, ZuMox3HostDeviceServer::classify(child), child, contextSource(), this));
    }
    Tarvik::IHostValue* foldbacks = childOfType(hostNode(), "Foldbacks");
    for (std::int32_t i = 0; foldbacks && i < foldbacks->countChildren(); ++i) {
        Tarvik::IHostValue* child = foldbacks->childAtIndex(i);
        auto* send = new ZuMox3FoldbackDevice(this, ZuMox3HostDeviceServer::classify(child), child,
                                              contextSource(), this);
        m_subDevices.append(send);
        m_cueSends.append(send);
    }
}

int ZuMox3HostDevice::subDeviceCount(int kind)
{
    return kind == kInsertSlots ? m_slots.size() : 0;
}

IZuHostTrack* ZuMox3HostDevice::hostTrack()
{
    return m_hostTrack;
}

void ZuMox3HostDevice::setHostTrack(ZuMox3HostTrack* track)
{
    if (!track)
        return;
    // Held before the old one goes: it may be the same track.
    track->retain();
    releaseHostTrack();
    m_hostTrack = track;
    changed(kTrackLinked);
    // Both steps are virtual and may ask for linkedTrack(), so they follow the assignment of
    // m_hostTrack.
    ensureUniqueId();
    writeUniqueId();
}

void ZuMox3HostDevice::releaseHostTrack()
{
    if (!m_hostTrack)
        return;
    // Announced while m_hostTrack is still set, so a receiver can still ask for the track that is
    // leaving.
    changed(kTrackReleased);
    ZuMox3HostTrack* track = m_hostTrack;
    m_hostTrack = nullptr;
    track->release();
}

IZuHostValue* ZuMox3HostDevice::hostValue(const QString& name)
{
    const QStringList parts = name.split(QLatin1Char(':'));
    if (parts.first() == kInputMonitor)
        return m_inputMonitor;
    // For "cuesends:slot2:on" the number is 2, so the second cue send is asked for "on". A number
    // of 0 or past the last cue send gives null without asking the base.
    if (parts.size() >= kCueSendParts && parts.at(0) == kCueSends && parts.at(1).contains(kSlotPart)) {
        const int number = trailingNumber(parts.at(1));
        if (number < 1 || number > m_cueSends.size())
            return nullptr;
        return m_cueSends.at(number - 1)->hostValue(parts.at(2));
    }
    return ZuMox3Device::hostValue(name);
}

void ZuMox3HostDevice::pluginInsertLoaded(IZuHostPlugin*, int) {}

void ZuMox3HostDevice::pluginInsertRemoved(IZuHostPlugin*, int) {}

void ZuMox3HostDevice::tellTrackLoaded(IZuHostPlugin* plugin, int slot)
{
    if (m_hostTrack && plugin)
        static_cast<IZuHostTrack*>(m_hostTrack)->pluginInsertLoaded(plugin, slot);
}

void ZuMox3HostDevice::tellTrackRemoved(IZuHostPlugin* plugin, int slot)
{
    if (m_hostTrack && plugin)
        static_cast<IZuHostTrack*>(m_hostTrack)->pluginInsertRemoved(plugin, slot);
}
