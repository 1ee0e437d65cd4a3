/*
 * Mirrors one host clip and ties it to an audio event that stands for it. Two links lead to
 * events: the held event interface, through which name, attributes, stored id and colour are
 * looked up, and the attached event, whose colour mirror reports changes that go on to the media
 * listeners. When an event goes, detachEvent hands its places to another event of the same host
 * clip. Path, tempo and image come from the host clip itself, while start and length are plain
 * values kept here.
 */
#include "host/media/zumox3hostaudioclip.h"

#include "framework/sdkbase/attributeaccess.h"
#include "framework/zumox3ihostfactory.h"
#include "framework/zuutilities.h"
#include "host/hostapi/ihostaudioevent.h"
#include "host/hostapi/ihostmediapoolclip.h"
#include "host/hostapi/ihostobject.h"
#include "host/access/hostinterface.h"
#include "host/media/hostmedia.h"
#include "host/media/izuhostmedialistener.h"
#include "host/media/zumox3hostaudioclips.h"
#include "host/media/zumox3hostaudioevent.h"
#include "host/media/zumox3hostaudioeventpool.h"
#include "host/media/zumox3hostaudioimage.h"
#include "host/media/zumox3hostmediapool.h"
#include "host/project/zumox3hostproject.h"

#include <QFileInfo>

namespace {

const char kClipName[] = "ZuMox3HostAudioClip";

} // namespace

ZuMox3HostAudioClip::ZuMox3HostAudioClip(ZuMox3HostMediaPool* pool, Tarvik::FUnknown* hostClip,
                                         std::int64_t uniqueId)
    : ZuMox3HostProjectNode(QString::fromLatin1(kClipName), pool, hostClip)
    , m_hostClip(hostClip)
{
    // Set before setUp, which registers the clip, so the id is in place by then.
    setUniqueId(uniqueId);
    setUp();
}

ZuMox3HostAudioClip::ZuMox3HostAudioClip(ZuMox3HostAudioEvent* event, Tarvik::FUnknown* hostClip,
                                         Tarvik::IHostAudioEvent* eventInterface)
    : ZuMox3HostProjectNode(QString::fromLatin1(kClipName), event, hostClip)
    , m_hostClip(hostClip)
{
    setUp();
    setEventInterface(eventInterface);
    attachEvent(event);
}

void ZuMox3HostAudioClip::setUp()
{
    setObjectName(QString::fromLatin1(kClipName));
    if (m_hostClip)
        m_hostClip->addRef();
    renewImage();
    if (ZuMox3HostAudioClips* clips = ZuMox3HostAudioClips::instance())
        clips->registerClip(this, m_hostClip);
}

ZuMox3HostAudioClip::~ZuMox3HostAudioClip()
{
    // The clip leaves the registry and the colour mirror before its host references go. The
    // guarded event pointer reads null if the event went earlier.
    if (ZuMox3HostAudioClips* clips = ZuMox3HostAudioClips::instance())
        clips->unregisterClip(this);
    if (m_attachedEvent)
        m_attachedEvent->colorMirror().removeColorListener(this);
    m_attachedEvent = nullptr;
    if (m_image)
        m_image->release();
    m_image = nullptr;
    releaseInterface(m_eventInterface);
    releaseInterface(m_hostClip);
    m_listeners.clear();
}

void ZuMox3HostAudioClip::renewImage()
{
    auto* clip = queryHost<Tarvik::IHostMediaPoolClip>(m_hostClip);
    Tarvik::IHostAudioImage* image = clip ? clip->image() : nullptr;
    releaseInterface(clip);
    // The old image mirror goes even when the host has no image; the new one then wraps null, so
    // audioImage() still has an object to give.
    if (m_image)
        m_image->release();
    m_image = new ZuMox3HostAudioImage(this, image);
}

QString ZuMox3HostAudioClip::filePath()
{
    return ZuMox3HostAudioClips::hostClipPath(m_hostClip);
}

bool ZuMox3HostAudioClip::fileExists()
{
    const QString path = filePath();
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool ZuMox3HostAudioClip::setStartTime(double seconds)
{
    // An exact comparison. The end is computed and not stored, so it moves with the start: with
    // start 2 and length 3 it is 5, and a start of 4 makes it 7.
    if (seconds == m_start)
        return false;
    m_start = seconds;
    return true;
}

bool ZuMox3HostAudioClip::setLength(double seconds)
{
    // setEndTime comes through here too: with start 2, an end of 5 stores length 3, and asking for
    // 5 again gives false.
    if (seconds == m_length)
        return false;
    m_length = seconds;
    return true;
}

void ZuMox3HostAudioClip::setIntAttribute(const QString& section, const QString& key, std::int32_t value)
{
    auto* main = queryHost<Tarvik::IHostObject>(m_eventInterface);
    if (!main)
        return;
    const QByteArray sectionKey = section.toUtf8();
    bool exists = false;
    Tarvik::IHostAttributeList* list = sectionList(main, sectionKey, &exists);
    // A new list is made only when the section is absent. If the section exists but gives no list,
    // nothing is written.
    const bool made = !list && !exists;
    if (made) {
        ZuMox3IHostFactory* factory = ZuMox3IHostFactory::instance();
        list = hostService<Tarvik::IHostAttributeList>(factory ? factory->hostContext() : nullptr);
    }
    if (list) {
        // Negative values travel as their unsigned pattern: -1 goes in as 4294967295, and the
        // narrowing cast in intAttribute turns that back into -1.
        Tarvik::attributeSetUInt32(list, key.toUtf8().constData(), static_cast<std::uint32_t>(value));
        if (made)
            storeSection(main, sectionKey, list);
    }
    releaseInterface(list);
    releaseInterface(main);
}

bool ZuMox3HostAudioClip::intAttribute(const QString& section, const QString& key, std::int32_t& out)
{
    auto* main = queryHost<Tarvik::IHostObject>(m_eventInterface);
    Tarvik::IHostAttributeList* list = sectionList(main, section.toUtf8());
    std::int64_t value = 0;
    const bool found = list && Tarvik::attributeGetInt64(list, key.toUtf8().constData(), value);
    // Written only on success, so a default the caller put in out survives a miss.
    if (found)
        out = static_cast<std::int32_t>(value);
    releaseInterface(list);
    releaseInterface(main);
    return found;
}

QColor ZuMox3HostAudioClip::color()
{
    // A pending colour isn't shown here: until the pool finds an event for the interface, the
    // answer is an invalid QColor.
    ZuMox3HostAudioEventPool* pool = ZuMox3HostAudioEventPool::instance();
    ZuMox3HostAudioEvent* event = pool && m_eventInterface ? pool->find(m_eventInterface) : nullptr;
    return event ? event->color() : QColor();
}

void ZuMox3HostAudioClip::setColor(const QColor& color)
{
    ZuMox3HostAudioEventPool* pool = ZuMox3HostAudioEventPool::instance();
    ZuMox3HostAudioEvent* event = pool && m_eventInterface ? pool->find(m_eventInterface) : nullptr;
    if (event) {
        event->setColor(color);
        return;
    }
    // No event can take the colour yet, so it waits for attachEvent; a later call overwrites it.
    m_pendingColor = color;
    m_pending = true;
}

QString ZuMox3HostAudioClip::name()
{
    auto* main = queryHost<Tarvik::IHostObject>(m_eventInterface);
    const char16_t* text = main ? main->name() : nullptr;
    // Copied into the QString before main is released, so the host's text isn't read afterwards.
    const QString name = text ? QString::fromUtf16(text) : QString();
    releaseInterface(main);
    return name.isEmpty() ? QStringLiteral("Clip") : name;
}

void ZuMox3HostAudioClip::addMediaListener(IZuHostMediaListener* listener)
{
    addMediaListenerOnce(m_listeners, listener);
}

void ZuMox3HostAudioClip::removeMediaListener(IZuHostMediaListener* listener)
{
    m_listeners.removeAll(listener);
}

bool ZuMox3HostAudioClip::isMediaIdUnique(IZuHostMedia* media)
{
    return isMediaIdUniqueIn(hostProject(), media);
}

IZuHostProject* ZuMox3HostAudioClip::hostProject()
{
    return qobject_cast<ZuMox3HostProject*>(findAncestor("ZuMox3HostProject"));
}

double ZuMox3HostAudioClip::tempo()
{
    auto* clip = queryHost<Tarvik::IHostMediaPoolClip>(m_hostClip);
    const double value = clip ? clip->tempo() : kDefaultTempo;
    releaseInterface(clip);
    return value;
}

void ZuMox3HostAudioClip::setTempo(double tempo)
{
    auto* clip = queryHost<Tarvik::IHostMediaPoolClip>(m_hostClip);
    if (clip)
        clip->setTempo(tempo);
    releaseInterface(clip);
}

void ZuMox3HostAudioClip::ensureUniqueId()
{
    // An id already set is kept and just written. Otherwise a missing section leads to a new id
    // and an existing one is read; if that yields 0, writeUniqueId writes nothing.
    if (uniqueId() == 0 && m_eventInterface) {
        if (!hasSection(m_eventInterface, kSection))
            setUniqueId(static_cast<std::int64_t>(newUniqueId64()));
        else
            setUniqueId(readSectionId(m_eventInterface, kSection, kUniqueIdKey));
    }
    writeUniqueId();
}

void ZuMox3HostAudioClip::writeUniqueId()
{
    auto* main = queryHost<Tarvik::IHostObject>(m_eventInterface);
    if (uniqueId() == 0 || !main) {
        releaseInterface(main);
        return;
    }
    ZuMox3IHostFactory* factory = ZuMox3IHostFactory::instance();
    // Unlike writeSectionId, this stores a fresh list holding just the id and doesn't look for an
    // existing one.
    auto* list = hostService<Tarvik::IHostAttributeList>(factory ? factory->hostContext() : nullptr);
    if (list) {
        Tarvik::attributeSetInt64(list, kUniqueIdKey, uniqueId());
        storeSection(main, kSection, list);
    }
    releaseInterface(list);
    releaseInterface(main);
}

void ZuMox3HostAudioClip::setEventInterface(Tarvik::IHostAudioEvent* eventInterface)
{
    if (eventInterface == m_eventInterface)
        return;
    // Adding before releasing keeps the new interface alive even if the old one held its last
    // reference.
    if (eventInterface)
        eventInterface->addRef();
    releaseInterface(m_eventInterface);
    m_eventInterface = eventInterface;
}

void ZuMox3HostAudioClip::attachEvent(ZuMox3HostAudioEvent* event)
{
    if (!event || event == m_attachedEvent)
        return;
    if (m_attachedEvent)
        m_attachedEvent->colorMirror().removeColorListener(this);
    m_attachedEvent = event;
    event->colorMirror().addColorListener(this);
    // The waiting colour replaces the event's own once; clearing the flag keeps it from the next
    // event attached.
    if (m_pending) {
        event->setColor(m_pendingColor);
        m_pending = false;
    }
    colorChanged();
}

void ZuMox3HostAudioClip::detachEvent(ZuMox3HostAudioEvent* event)
{
    if (!event)
        return;
    // An event can be tied to the clip as attached event, through the event interface or as owner;
    // without any of these nothing changes. The first two are noted now because later steps alter
    // the fields they are read from.
    const bool attached = event == m_attachedEvent;
    const bool reachedThrough = m_eventInterface && event->hostAudioEvent() == m_eventInterface;
    if (!attached && !reachedThrough && ownerObject() != event)
        return;
    if (attached) {
        event->colorMirror().removeColorListener(this);
        m_attachedEvent = nullptr;
    }
    // An event that is still attached is the successor; otherwise the pool looks for another one
    // of the same host clip, leaving out the departing event.
    ZuMox3HostAudioEvent* next = m_attachedEvent.data();
    if (!next) {
        ZuMox3HostAudioEventPool* pool = ZuMox3HostAudioEventPool::instance();
        next = pool ? pool->findOtherByHostClip(m_hostClip, event) : nullptr;
    }
    // The interface changes before attachEvent, because listeners told there may ask color(),
    // which looks through it. If A held all three places and B shares the host clip, interface,
    // owner and attachment pass to B in turn; without B they end up null and no colour change is
    // reported.
    if (reachedThrough)
        setEventInterface(next ? next->hostAudioEvent() : nullptr);
    if (ownerObject() == event)
        setOwnerObject(next);
    if (!m_attachedEvent && next)
        attachEvent(next);
}

void ZuMox3HostAudioClip::colorChanged()
{
    tellMediaColorChanged(m_listeners, this);
}
