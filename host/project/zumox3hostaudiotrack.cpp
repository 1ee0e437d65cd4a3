/*
 * Mirrors one host audio track and places recorded clips on it. The constructor takes the track
 * context and event list from the host container; without a container both stay null. An update
 * matches the host's events to the event mirrors by stored media id, makes the missing mirrors,
 * drops the leftover ones and tells the listeners. Placing a clip goes the other way: it writes to
 * the host through the edit hook and makes no event mirror itself, as that is left to the
 * comparison of events.
 */
#include "host/project/zumox3hostaudiotrack.h"

#include "framework/sdkbase/attributeaccess.h"
#include "framework/zumox3ihostfactory.h"
#include "framework/zuutilities.h"
#include "host/hostapi/ihostaudioevent.h"
#include "host/hostapi/ihosteventobject.h"
#include "host/hostapi/ihostobject.h"
#include "host/hostapi/ihostprojectedit.h"
#include "host/access/hostinterface.h"
#include "host/media/hostmedia.h"
#include "host/project/izuhosttracklistener.h"
#include "host/media/zumox3hostaudioclip.h"
#include "host/media/zumox3hostaudioevent.h"
#include "host/media/zumox3hostmediapool.h"
#include "host/project/zumox3hostproject.h"
#include "host/media/zumox3hostprojectedit.h"

namespace {

const char kAudioTrackName[] = "ZuMox3HostAudioTrack";
const char kUserEventSection[] = "ZuUserMox3HostAudioEvent";

} // namespace

ZuMox3HostAudioTrack::ZuMox3HostAudioTrack(ZuMox3HostProject* owner, Tarvik::FUnknown* hostTrack,
                                           Tarvik::FUnknown* hostContainer, std::int32_t trackNumber)
    : ZuMox3HostTrack(QString::fromLatin1(kAudioTrackName), hostTrack, owner, trackNumber)
{
    // The context's reference is held until the destructor gives it back. The queried event object
    // only serves to fetch the list and is released at once; the list is kept as a plain pointer
    // that this class does not release.
    if (mainInterface() && hostContainer) {
        m_trackContext = trackContextOf(hostContainer, mainInterface());
        auto* context = queryHost<Tarvik::IHostEventObject>(m_trackContext);
        m_eventList = context ? context->eventList() : nullptr;
        releaseInterface(context);
        colorMirror().setContext(m_trackContext);
    }
    colorMirror().addColorListener(this);
}

ZuMox3HostAudioTrack::~ZuMox3HostAudioTrack()
{
    releaseInterface(m_trackContext);
}

void ZuMox3HostAudioTrack::addMidiClip(ZuMediaClip*, IZuHostProjectEdit*) {}

QList<IZuHostMedia*> ZuMox3HostAudioTrack::media()
{
    return mediaChildren("ZuMox3HostAudioEvent");
}

void ZuMox3HostAudioTrack::pluginInsertLoaded(IZuHostPlugin* plugin, std::int32_t slot)
{
    tellPluginLoaded(plugin, slot);
}

void ZuMox3HostAudioTrack::pluginInsertRemoved(IZuHostPlugin* plugin, std::int32_t slot)
{
    tellPluginRemoved(plugin, slot);
}

void ZuMox3HostAudioTrack::bindValues()
{
    ZuMox3HostTrack::bindValues();
    // Without a host channel the track gets no record, solo or mute value; the base has had its
    // turn by then.
    if (!hostChannel())
        return;
    bindValue(QStringLiteral("record"), "recordEnable", true);
    bindValue(QStringLiteral("solo"), "solo", true);
    bindValue(QStringLiteral("mute"), "mute", true);
}

// Compares the events whatever the pending change code says, unlike updateFromHost. A folder calls
// it on a new mirror, which must list its events even when no change is pending.
void ZuMox3HostAudioTrack::syncMedia()
{
    rebindValues();
    syncEvents();
}

void ZuMox3HostAudioTrack::syncEvents()
{
    const QList<Tarvik::FUnknown*> hostEvents = hostChildrenOf(m_eventList);
    auto* owner = qobject_cast<ZuMox3HostProject*>(findAncestor("ZuMox3HostProject"));
    if (!owner)
        return;
    // Each mirror claimed by a host event leaves this list, so the ones remaining after the loop
    // have no host event any more.
    QList<IZuHostMedia*> left = media();
    for (Tarvik::FUnknown* hostEvent : hostEvents) {
        const std::int64_t stored = readStoredMediaId(hostEvent);
        IZuHostMedia* known = stored != 0 ? findMedia(stored) : nullptr;
        // A mirror can serve one host event only. If two host events both store id 7, the first
        // claims the mirror and the second, no longer finding it in the list, gets a mirror of its
        // own.
        if (known && left.contains(known)) {
            left.removeOne(known);
            continue;
        }
        // The stored id is reused only while free: an event storing 0 or a taken id, like the
        // second 7 above, gets a new one.
        const std::int64_t id = stored != 0 && isMediaIdFree(stored) ? stored
                                                                      : static_cast<std::int64_t>(newUniqueId64());
        auto* event = new ZuMox3HostAudioEvent(owner, this, m_trackContext, hostEvent);
        event->setProjectSessionValue(projectSessionValue());
        event->setUniqueId(id);
        // Linked first, so the id check sees the project.
        event->setOwnerNode(this);
        event->ensureMediaId();
        addChild(event);
        IZuHostMedia* added = event;
        tellListeners([added](IZuHostTrackListener* listener) { listener->mediaAdded(added); });
    }
    for (IZuHostMedia* gone : left)
        removeMedia(gone);
}

void ZuMox3HostAudioTrack::addAudioClip(IZuHostMedia* clip, IZuHostProjectEdit* edit, std::int64_t mediaId)
{
    ZuMox3HostProject* owner = ownerProject();
    auto* clipMirror = dynamic_cast<ZuMox3HostAudioClip*>(clip);
    if (!owner || !clipMirror || clip->mediaKind() != IZuHostMedia::kAudioClip)
        return;
    ZuMox3HostMediaPool* pool = owner->mediaPool();
    if (!pool)
        return;
    pool->adoptClip(clipMirror);
    const double start = clip->startTime();
    const double end = clip->endTime();
    auto* hostEvent = hostService<Tarvik::IHostAudioEvent>(hostServices());
    if (!hostEvent)
        return;
    Tarvik::IHostProjectEdit* hook = ZuMox3HostProjectEdit::editHookOf(edit);
    // Without a hook, or when the host refuses the clip, the event gets no times, notice or link
    // to the clip mirror. The media id is still written to it below, and its reference is given up
    // either way.
    if (hook && hostEvent->place(m_trackContext, clipMirror->hostClip(), hook) == Tarvik::kResultOk) {
        auto* main = queryHost<Tarvik::IHostObject>(hostEvent);
        auto* timing = main ? queryHost<Tarvik::IHostEventObject>(main) : nullptr;
        if (timing) {
            // The host's end setter takes an absolute end: start + duration.
            timing->setOffset(m_trackContext, 0.0, hook);
            timing->setStart(m_trackContext, start, hook);
            // For a start of 2 and an end of 5 the duration is 3, and the host receives 2 + 3 = 5.
            timing->setEnd(m_trackContext, start + (end - start), hook);
        }
        if (main) {
            hook->insert(m_trackContext, hostEvent);
            writeRecordingNotice(main, mediaId, start, end);
        }
        releaseInterface(timing);
        releaseInterface(main);
        clipMirror->setEventInterface(hostEvent);
        clipMirror->ensureUniqueId();
    }
    writeStoredMediaId(hostEvent, mediaId);
    hostEvent->release();
}

void ZuMox3HostAudioTrack::writeRecordingNotice(Tarvik::FUnknown* hostEvent, std::int64_t mediaId, double start,
                                               double end)
{
    auto* main = queryHost<Tarvik::IHostObject>(hostEvent);
    ZuMox3IHostFactory* factory = ZuMox3IHostFactory::instance();
    auto* list = main ? hostService<Tarvik::IHostAttributeList>(factory ? factory->hostContext() : nullptr)
                      : nullptr;
    if (list) {
        Tarvik::attributeSetInt64(list, "zuframework", 1);
        Tarvik::attributeSetInt64(list, "mediaId", mediaId);
        Tarvik::attributeSetFloat(list, "startRecordPos", start);
        Tarvik::attributeSetFloat(list, "endRecordPos", end);
        Tarvik::attributeSetInt64(list, "dataOffset", std::int32_t{0});
        Tarvik::attributeSetInt64(list, "hdrecording", std::int32_t{1});
        storeSection(main, ZuMox3HostAudioEvent::kSection, list);
        Tarvik::attributeSetInt64(list, "hdrecording", std::int32_t{1});
        storeSection(main, kUserEventSection, list);
    }
    releaseInterface(list);
    releaseInterface(main);
}

void ZuMox3HostAudioTrack::updateFromHost()
{
    rebindValues();
    if (!hostTrack() || !mainInterface())
        return;
    const std::int32_t change = mainInterface()->pendingChange();
    if (change <= 0)
        return;
    // The code is compared as a whole, not as bits: 8 refreshes the colour alone, while 12 would
    // compare the events too.
    if (change != kColorChangeCode)
        syncEvents();
    colorMirror().refresh();
}
