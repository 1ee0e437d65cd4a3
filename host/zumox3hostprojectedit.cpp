/*
 * Carries changes to the mirrored project over to the host through its edit hook. The constructor
 * gathers the host project, the hook and a container; the editing methods then turn mirror tracks
 * into host objects and call the hook. A method that lacks the hook or a host object it checks for
 * returns without an edit or an error.
 */
#include "host/zumox3hostprojectedit.h"

#include "host/hostapi/ihostproject.h"
#include "host/hostapi/ihostprojectedit.h"
#include "host/hostinterface.h"
#include "host/izuhosttrack.h"
#include "host/izumox3hosttrack.h"
#include "host/zumox3hostproject.h"

ZuMox3HostProjectEdit::ZuMox3HostProjectEdit(ZuMox3HostProject* mirror, Tarvik::FUnknown* hostObject)
    : ZuObject(QStringLiteral("ZuMox3HostProjectEdit"), nullptr)
{
    if (!mirror || !hostObject)
        return;
    // Borrowed from the mirror: the destructor releases the hook and the container but not this,
    // so the mirror must outlive the edit.
    m_hostProject = mirror->hostProjectInterface();
    m_editHook = queryHost<Tarvik::IHostProjectEdit>(hostObject);
    if (m_hostProject)
        m_container = m_hostProject->container(0);
}

ZuMox3HostProjectEdit::~ZuMox3HostProjectEdit()
{
    releaseInterface(m_editHook);
    releaseInterface(m_container);
}

Tarvik::FUnknown* ZuMox3HostProjectEdit::hostTrackOf(IZuHostTrack* track)
{
    // The cast gives null for a null track as well as for one of another kind, so callers need
    // just one test.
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
    // Kinds outside 0 to kLastKind are dropped before they reach the host.
    if (m_editHook && kind >= 0 && kind <= kLastKind)
        m_editHook->begin(kind);
}

void ZuMox3HostProjectEdit::moveTrack(IZuHostTrack* track, IZuHostTrack* folder, int flag)
{
    Tarvik::FUnknown* hostTrack = hostTrackOf(track);
    Tarvik::FUnknown* hostFolder = hostTrackOf(folder);
    // A null folder does not mean the top level; the track simply stays where it is.
    if (!m_editHook || !hostTrack || !hostFolder)
        return;
    Tarvik::FUnknown* folderContainer = m_editHook->containerOf(m_container, hostFolder);
    if (!folderContainer)
        return;
    m_editHook->move(hostTrack, folderContainer, flag);
    // containerOf hands over a reference, given back only after the move has used the container.
    folderContainer->release();
}

void ZuMox3HostProjectEdit::placeAudioEvent(IZuHostAudioClip*, IZuHostTrack*, IZuHostTrack*) {}

void ZuMox3HostProjectEdit::setName(const QString& name)
{
    if (!m_editHook || !m_hostProject)
        return;
    // utf16() is zero-terminated and points into the string's own data, so the text is only lent
    // for this call.
    m_editHook->setName(m_hostProject, reinterpret_cast<const char16_t*>(name.utf16()));
}

Tarvik::IHostProjectEdit* ZuMox3HostProjectEdit::editHookOf(IZuHostProjectEdit* edit)
{
    // An edit of another class gives null, as does a null edit.
    auto* own = dynamic_cast<ZuMox3HostProjectEdit*>(edit);
    return own ? own->editHook() : nullptr;
}
