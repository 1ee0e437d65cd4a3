/*
 * Wraps one edit of the host, through which tracks are inserted and moved and audio events are
 * timed. The constructor fetches the edit hook and the project's container, and the methods pass
 * their changes to that hook after begin has opened the edit. Without a hook they do nothing and
 * report nothing. Other mirrors reach the raw hook through editHookOf, so that their changes join
 * the same edit.
 */
#include "host/media/zumox3hostprojectedit.h"

#include "host/hostapi/ihostaudioevent.h"
#include "host/hostapi/ihosteventobject.h"
#include "host/hostapi/ihostobject.h"
#include "host/hostapi/ihostproject.h"
#include "host/hostapi/ihostprojectedit.h"
#include "host/access/hostinterface.h"
#include "host/project/izuhosttrack.h"
#include "host/project/izumox3hosttrack.h"
#include "host/media/zumox3hostaudioclip.h"
#include "host/media/zumox3hostaudioevent.h"
#include "host/media/zumox3hostaudioeventpool.h"
#include "host/project/zumox3hostproject.h"

ZuMox3HostProjectEdit::ZuMox3HostProjectEdit(ZuMox3HostProject* mirror, Tarvik::FUnknown* hostObject)
    : ZuObject(QStringLiteral("ZuMox3HostProjectEdit"), nullptr)
{
    // With either argument null the hook stays null and the object is inert, yet it can still be
    // called and released.
    if (!mirror || !hostObject)
        return;
    m_hostProject = mirror->hostProjectInterface();
    m_editHook = queryHost<Tarvik::IHostProjectEdit>(hostObject);
    if (m_hostProject)
        m_container = m_hostProject->container(0);
}

// m_hostProject is not released here: it comes from the mirror's accessor, while the hook and the
// container are references of this object.
ZuMox3HostProjectEdit::~ZuMox3HostProjectEdit()
{
    releaseInterface(m_editHook);
    releaseInterface(m_container);
}

Tarvik::FUnknown* ZuMox3HostProjectEdit::hostTrackOf(IZuHostTrack* track)
{
    // A null track, or one that is not an IZuMox3HostTrack, gives null. Callers do not release the
    // result.
    auto* mox = dynamic_cast<IZuMox3HostTrack*>(track);
    return mox ? mox->hostTrack() : nullptr;
}

void ZuMox3HostProjectEdit::addTrack(IZuHostTrack* track)
{
    Tarvik::FUnknown* hostTrack = hostTrackOf(track);
    if (m_editHook && hostTrack)
        m_editHook->insert(m_container, hostTrack);
}

void ZuMox3HostProjectEdit::begin(int kind)
{
    // A kind outside 0 to kLastKind is ignored, and the edit is then not begun.
    if (m_editHook && kind >= 0 && kind <= kLastKind)
        m_editHook->begin(kind);
}

void ZuMox3HostProjectEdit::moveTrack(IZuHostTrack* track, IZuHostTrack* folder, int flag)
{
    Tarvik::FUnknown* hostTrack = hostTrackOf(track);
    Tarvik::FUnknown* hostFolder = hostTrackOf(folder);
    if (!m_editHook || !hostTrack || !hostFolder)
        return;
    // A move needs the container inside the folder, not the folder track itself. This reference is
    // released after the move.
    Tarvik::FUnknown* folderContainer = m_editHook->containerOf(m_container, hostFolder);
    if (!folderContainer)
        return;
    m_editHook->move(hostTrack, folderContainer, flag);
    folderContainer->release();
}

void ZuMox3HostProjectEdit::placeAudioEvent(IZuHostAudioClip* clip, IZuHostTrack* track, IZuHostTrack* otherTrack)
{
    auto* clipMirror = dynamic_cast<ZuMox3HostAudioClip*>(clip);
    if (!clipMirror || clip->mediaKind() != IZuHostMedia::kAudioClip)
        return;
    auto* container = queryHost<Tarvik::IHostEventObject>(m_container);
    Tarvik::FUnknown* context = container ? container->containerOf(hostTrackOf(track)) : nullptr;
    Tarvik::FUnknown* otherContext = container ? container->containerOf(hostTrackOf(otherTrack)) : nullptr;
    ZuMox3HostAudioEventPool* pool = ZuMox3HostAudioEventPool::instance();
    ZuMox3HostAudioEvent* event = pool ? pool->findByHostClip(clipMirror->hostClip()) : nullptr;
    Tarvik::IHostAudioEvent* hostEvent = event ? event->hostAudioEvent() : nullptr;
    auto* main = queryHost<Tarvik::IHostObject>(hostEvent);
    auto* timing = queryHost<Tarvik::IHostEventObject>(main);
    // If the event, its timing interface or the hook is missing, nothing is changed, but the
    // releases below still run.
    if (timing && m_editHook) {
        // The host's end setter takes an absolute end.
        timing->setStart(context, clip->startTime(), m_editHook);
        timing->setEnd(context, clip->endTime(), m_editHook);
        // Reinserted only after both times are set, so the container takes the event at its final
        // place.
        m_editHook->reinsert(m_container, hostEvent);
    }
    releaseInterface(timing);
    releaseInterface(main);
    releaseInterface(otherContext);
    releaseInterface(context);
    releaseInterface(container);
}

void ZuMox3HostProjectEdit::setName(const QString& name)
{
    if (!m_editHook || !m_hostProject)
        return;
    // The text pointer belongs to the string and is valid only while that string lives unchanged.
    m_editHook->setName(m_hostProject, reinterpret_cast<const char16_t*>(name.utf16()));
}

// The hook stays owned by the edit: callers must not release it or use it after the edit is gone.
Tarvik::IHostProjectEdit* ZuMox3HostProjectEdit::editHookOf(IZuHostProjectEdit* edit)
{
    auto* own = dynamic_cast<ZuMox3HostProjectEdit*>(edit);
    return own ? own->editHook() : nullptr;
}
