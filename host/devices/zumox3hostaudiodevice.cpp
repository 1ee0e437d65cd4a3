/*
 * Keeps an audio channel's speaker arrangements as bitmasks and its unique id in an attribute
 * section of the linked track's host object. Host changes enter through notifyChange, which
 * rereads the speaker names when the input bus is concerned. Linking a track makes the base class
 * call ensureUniqueId and then writeUniqueId, so an id is read or made before it is stored.
 */
#include "host/devices/zumox3hostaudiodevice.h"

#include "framework/sdkbase/attributeaccess.h"
#include "framework/sdkbase/ihostattributelist.h"
#include "framework/zuutilities.h"
#include "host/hostapi/ihostobject.h"
#include "host/access/hostinterface.h"
#include "host/devices/zumox3hostdeviceserver.h"
#include "host/project/zumox3hostprojectnode.h"
#include "host/project/zumox3hosttrack.h"
#include "host/access/zumox3hostvalue.h"

const QByteArray ZuMox3HostAudioDevice::kDeviceSection = QByteArrayLiteral("ZuMox3HostAudioDevice");

namespace {

constexpr char kDeviceIdKey[] = "UniqueId";
const QString kAudioInputMonitor = QStringLiteral("audioinputmonitor");

} // namespace

ZuMox3HostAudioDevice::ZuMox3HostAudioDevice(ZuObject* owner, Tarvik::IHostValue* hostNode,
                                             Tarvik::FUnknown* contextSource, ZuMox3HostDeviceServer* server)
    : ZuMox3HostDevice(owner, kAudio, hostNode, contextSource, server)
{
    m_inputBus = watch("inputBus");
    m_speakerName = watch("speakerName", false);
    m_outputSpeakerName = watch("outputSpeakerName", false);
    m_audioInputMonitor = makeValue(kAudioInputMonitor, watch("monitor"));
    // Comes last because it reads the two speaker name members watched above.
    readSpeakerArrangements();
}

void ZuMox3HostAudioDevice::readSpeakerArrangements()
{
    setInputArrangement(ZuMox3HostDeviceServer::speakerArrangement(textOf(m_speakerName)));
    setOutputArrangement(ZuMox3HostDeviceServer::speakerArrangement(textOf(m_outputSpeakerName)));
}

void ZuMox3HostAudioDevice::notifyChange(Tarvik::FUnknown* changedObject, std::int32_t message)
{
    updateFromHost(changedObject, message);
    // Message 1016 counts as an input bus change whichever object sent it. Another message from
    // the bus itself still rereads the masks, but unless it is a host edit nothing is announced.
    if (isMember(changedObject, m_inputBus) || message == kInputBusMessage) {
        readSpeakerArrangements();
        if (message == kHostEditMessage || message == kInputBusMessage)
            changed(kArrangementChanged);
    } else {
        changed(kNodeChanged);
    }
}

IZuHostValue* ZuMox3HostAudioDevice::hostValue(const QString& name)
{
    if (name == kAudioInputMonitor)
        return m_audioInputMonitor;
    return ZuMox3HostDevice::hostValue(name);
}

void ZuMox3HostAudioDevice::setHostTrack(ZuMox3HostTrack* track)
{
    ZuMox3HostDevice::setHostTrack(track);
    // The base ignores a null track and keeps the old link, so there is nothing new to read then.
    if (track)
        readSpeakerArrangements();
}

void ZuMox3HostAudioDevice::ensureUniqueId()
{
    ZuMox3HostTrack* track = linkedTrack();
    if (!track || uniqueId() != 0)
        return;
    bool exists = false;
    Tarvik::IHostAttributeList* list = ZuMox3HostProjectNode::sectionList(track->mainInterface(), kDeviceSection, &exists);
    std::int64_t stored = 0;
    // No section yet means a new id. A section without the key leaves the id at 0, and
    // writeUniqueId then stores nothing.
    if (!exists)
        setUniqueIdValue(static_cast<std::int64_t>(newUniqueId64()));
    else if (list && Tarvik::attributeGetInt64(list, kDeviceIdKey, stored))
        setUniqueIdValue(stored);
    releaseInterface(list);
}

void ZuMox3HostAudioDevice::writeUniqueId()
{
    ZuMox3HostTrack* track = linkedTrack();
    if (!track || uniqueId() == 0 || !track->mainInterface())
        return;
    auto* list = hostService<Tarvik::IHostAttributeList>(context());
    if (!list)
        return;
    Tarvik::attributeSetInt64(list, kDeviceIdKey, uniqueId());
    // The id has to be in the list before the section is stored, and our reference is given up
    // after that.
    ZuMox3HostProjectNode::storeSection(track->mainInterface(), kDeviceSection, list);
    list->release();
}
