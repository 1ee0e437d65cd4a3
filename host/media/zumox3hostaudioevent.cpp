/*
 * Mirrors one host audio event and passes timing, name, path and file changes on to the host,
 * holding few values itself. Construction queries the audio-event interface, finds or makes the
 * clip mirror for the host clip, and enters the event in the event pool; the destructor undoes
 * this in an order that keeps the pool's key valid. Timing calls share two helpers that borrow the
 * event-object interface for one call. The media id is kept in a section of the host object, so it
 * can be read back from there later.
 */
#include "host/media/zumox3hostaudioevent.h"

#include "framework/zumox3ihostfactory.h"
#include "framework/zuutilities.h"
#include "host/hostapi/ihostaudioevent.h"
#include "host/hostapi/ihostaudiofileimporter.h"
#include "host/hostapi/ihosteventobject.h"
#include "host/hostapi/ihostmediapoolclip.h"
#include "host/hostapi/ihostobject.h"
#include "host/hostapi/ihostpath.h"
#include "host/access/hostinterface.h"
#include "host/media/hostmedia.h"
#include "host/media/izuhostmedialistener.h"
#include "host/media/zumox3hostaudioclip.h"
#include "host/media/zumox3hostaudioclips.h"
#include "host/media/zumox3hostaudioeventpool.h"
#include "host/project/zumox3hostaudiotrack.h"
#include "host/media/zumox3hostmediapool.h"
#include "host/project/zumox3hostproject.h"

#include <QFileInfo>

namespace {

const char kEventName[] = "ZuMox3HostAudioEvent";

} // namespace

std::int64_t readStoredMediaId(Tarvik::FUnknown* hostObject)
{
    return readSectionId(hostObject, ZuMox3HostAudioEvent::kSection, ZuMox3HostAudioEvent::kMediaIdKey);
}

bool writeStoredMediaId(Tarvik::FUnknown* hostObject, std::int64_t id)
{
    return writeSectionId(hostObject, ZuMox3HostAudioEvent::kSection, ZuMox3HostAudioEvent::kMediaIdKey, id);
}

ZuMox3HostAudioEvent::ZuMox3HostAudioEvent(ZuMox3HostProject* hostProject, ZuMox3HostAudioTrack* hostTrack,
                                           Tarvik::FUnknown* trackContext, Tarvik::FUnknown* hostEvent)
    : ZuMox3HostProjectDependentNode(QString::fromLatin1(kEventName), hostProject, hostEvent)
    , m_project(hostProject)
    , m_track(hostTrack)
    , m_trackContext(trackContext)
    , m_name(QStringLiteral("Not available"))
    , m_color(hostEvent, trackContext)
{
    setObjectName(QString::fromLatin1(kEventName));
    m_color.refresh();
    // Without the clip registry, or without an audio-event interface below, construction stops
    // early: there is no clip, no pool entry, and the name stays "Not available". Later methods
    // therefore check m_audioEvent before using it.
    ZuMox3HostAudioClips* clips = ZuMox3HostAudioClips::instance();
    if (!clips)
        return;
    m_audioEvent = queryHost<Tarvik::IHostAudioEvent>(hostEvent);
    if (!m_audioEvent)
        return;
    Tarvik::FUnknown* hostClip = m_audioEvent->clip();
    if (hostClip) {
        // Events of one host clip share one mirror. If event A has already made the mirror of clip
        // C, event B finds it here instead of making a second one.
        m_clip = clips->findByHostClip(hostClip);
        if (m_clip) {
            // Balances the single release in the destructor, which runs whether the mirror was
            // found or made.
            m_clip->retain();
        } else {
            m_clip = new ZuMox3HostAudioClip(this, hostClip, m_audioEvent);
            m_clip->ensureUniqueId();
        }
    }
    // The key is the queried audio-event interface, not hostEvent, because the pool casts its keys
    // back to that type. The destructor has to pass the same pointer.
    if (ZuMox3HostAudioEventPool* pool = ZuMox3HostAudioEventPool::instance())
        pool->registerEvent(m_audioEvent, this);
    if (m_clip) {
        m_clip->attachEvent(this);
        // An event whose file is missing listens to the media pool, so that it can hear of media
        // arriving later.
        if (!m_clip->fileExists() && m_project && m_project->hostMediaPool())
            m_project->hostMediaPool()->addMediaPoolListener(this);
    }
    refreshName();
}

ZuMox3HostAudioEvent::~ZuMox3HostAudioEvent()
{
    // Goes first, while m_audioEvent is still held: the pool calls clip() on its keys, so a
    // released key must not stay there. From here on, a pool search by host clip can't return this
    // dying event.
    if (ZuMox3HostAudioEventPool* pool = ZuMox3HostAudioEventPool::instance())
        pool->unregisterEvent(m_audioEvent, this);
    // A dead event leaves the waiting media.
    if (m_project && m_project->hostMediaPool())
        m_project->hostMediaPool()->removeMediaPoolListener(this);
    if (m_clip) {
        // A shared clip moves on to another living event of its host clip.
        m_clip->detachEvent(this);
        m_clip->release();
        m_clip = nullptr;
    }
    m_listeners.clear();
    releaseInterface(m_audioEvent);
}

Tarvik::tresult ZuMox3HostAudioEvent::queryInterface(const Tarvik::TUID& iid, void** obj)
{
    if (obj && iid == IZuHostAudioEvent::iid) {
        // The caller receives a counted pointer and has to release it. A null obj or another
        // interface id goes to the base class.
        sdkAddRef();
        *obj = static_cast<IZuHostAudioEvent*>(this);
        return Tarvik::kResultOk;
    }
    return ZuMox3HostProjectDependentNode::queryInterface(iid, obj);
}

IZuHostAudioClip* ZuMox3HostAudioEvent::audioClip()
{
    return m_clip;
}

QString ZuMox3HostAudioEvent::filePath()
{
    // Asked of the host on each call rather than cached, so a file changed on the host clip shows
    // up at once.
    return m_audioEvent ? ZuMox3HostAudioClips::hostClipPath(m_audioEvent->clip()) : QString();
}

bool ZuMox3HostAudioEvent::fileExists()
{
    const QString path = filePath();
    return !path.isEmpty() && QFileInfo::exists(path);
}

Tarvik::IHostEventObject* ZuMox3HostAudioEvent::eventObject() const
{
    // Each call adds a reference, which timing and setTiming give back after their one host call.
    return queryHost<Tarvik::IHostEventObject>(mainInterface());
}

double ZuMox3HostAudioEvent::timing(HostTimingGetter get)
{
    Tarvik::IHostEventObject* object = eventObject();
    // The member pointer picks the host getter, so start, end and length share this path,
    // including the track context.
    const double seconds = readHostTiming(object, m_trackContext, get);
    releaseInterface(object);
    return seconds;
}

bool ZuMox3HostAudioEvent::setTiming(HostTimingSetter set, double seconds)
{
    Tarvik::IHostEventObject* object = eventObject();
    const bool taken = writeHostTiming(object, m_trackContext, set, seconds);
    releaseInterface(object);
    return taken;
}

double ZuMox3HostAudioEvent::startTime()
{
    return timing(&Tarvik::IHostEventObject::getStart);
}

bool ZuMox3HostAudioEvent::setStartTime(double seconds)
{
    return setTiming(&Tarvik::IHostEventObject::setStart, seconds);
}

double ZuMox3HostAudioEvent::endTime()
{
    return timing(&Tarvik::IHostEventObject::getEnd);
}

bool ZuMox3HostAudioEvent::setEndTime(double seconds)
{
    return setTiming(&Tarvik::IHostEventObject::setEnd, seconds);
}

double ZuMox3HostAudioEvent::length()
{
    return timing(&Tarvik::IHostEventObject::getLength);
}

bool ZuMox3HostAudioEvent::setLength(double seconds)
{
    return setTiming(&Tarvik::IHostEventObject::setLength, seconds);
}

QString ZuMox3HostAudioEvent::name()
{
    // The host may have no name text; that gives an empty string rather than a read through null.
    const char16_t* text = mainInterface() ? mainInterface()->name() : nullptr;
    return text ? QString::fromUtf16(text) : QString();
}

void ZuMox3HostAudioEvent::refreshName()
{
    const QString text = name();
    if (text != m_name)
        m_name = text;
}

void ZuMox3HostAudioEvent::addMediaListener(IZuHostMediaListener* listener)
{
    addMediaListenerOnce(m_listeners, listener);
}

void ZuMox3HostAudioEvent::removeMediaListener(IZuHostMediaListener* listener)
{
    m_listeners.removeAll(listener);
}

bool ZuMox3HostAudioEvent::reloadFile(const QString& path, IZuHostProjectEdit*)
{
    // Checked before any host object is made, so a missing file leaves the host clip as it was.
    if (path.isEmpty() || !QFileInfo::exists(path) || !m_audioEvent)
        return false;
    auto* clip = queryHost<Tarvik::IHostMediaPoolClip>(m_audioEvent->clip());
    if (!clip)
        return false;
    ZuMox3IHostFactory* factory = ZuMox3IHostFactory::instance();
    Tarvik::IHostServices* services = factory ? factory->hostContext() : nullptr;
    auto* importer = hostService<Tarvik::IHostAudioFileImporter>(services);
    // Made only when there is an importer, so a non-null location below also proves that importer
    // can be used.
    auto* location = importer ? hostService<Tarvik::IHostPath>(services) : nullptr;
    bool made = false;
    // Each step needs the one before it: the path is set, the file imported, and the result given
    // to the host clip. The first failure skips the rest and leaves made false, while the releases
    // below still run.
    if (location && location->setPath(reinterpret_cast<const char16_t*>(path.utf16()), 0) == Tarvik::kResultOk
        && importer->importFile(location) == Tarvik::kResultOk) {
        Tarvik::FUnknown* file = importer->importedFile();
        made = file && clip->setFile(file) == Tarvik::kResultOk;
    }
    releaseInterface(location);
    releaseInterface(importer);
    releaseInterface(clip);
    return made;
}

bool ZuMox3HostAudioEvent::copyFileTo(const QString& target)
{
    return copyMediaFile(filePath(), target);
}

bool ZuMox3HostAudioEvent::isMediaIdUnique(IZuHostMedia* media)
{
    return isMediaIdUniqueIn(hostProject(), media);
}

IZuHostProject* ZuMox3HostAudioEvent::hostProject()
{
    // Searches the owners by class name instead of using m_project; without such an ancestor the
    // result is null.
    return qobject_cast<ZuMox3HostProject*>(findAncestor("ZuMox3HostProject"));
}

void ZuMox3HostAudioEvent::ensureMediaId()
{
    // An id of 0 means none yet. An object without the section gets a new id, and one with the
    // section takes over its stored id; an id set earlier is kept.
    if (uniqueId() == 0) {
        if (!mainInterface() || !hasSection(mainInterface(), kSection))
            setUniqueId(static_cast<std::int64_t>(newUniqueId64()));
        else
            setUniqueId(readStoredMediaId(mainInterface()));
    }
    // Checked even for a stored id, since two events can carry the same one. If another media
    // already uses 42, an event that read 42 gets a new id, and the write below replaces the
    // stored 42.
    if (!isMediaIdUnique(this))
        setUniqueId(static_cast<std::int64_t>(newUniqueId64()));
    writeMediaId();
}

bool ZuMox3HostAudioEvent::writeMediaId()
{
    if (uniqueId() == 0)
        return false;
    return writeStoredMediaId(mainInterface(), uniqueId());
}
