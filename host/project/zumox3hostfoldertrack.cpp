/*
 * Keeps a folder's child mirrors in line with the host's track list. An update lists the host
 * children, picks a mirror for each by type and updates it, which descends into subfolders. A
 * mirror is looked for in this folder first, then elsewhere in the project, and made new only when
 * both fail, so a track the user moved keeps its mirror. Mirrors no longer listed are handed to
 * the project, which decides their removal once the outermost update has ended. The folder's
 * signals carry changes and removals to the project.
 */
#include "host/project/zumox3hostfoldertrack.h"

#include "framework/sdkbase/attributeaccess.h"
#include "framework/zuutilities.h"
#include "host/hostapi/ihostchildenumerator.h"
#include "host/hostapi/ihostfolder.h"
#include "host/hostapi/ihostobject.h"
#include "host/hostapi/ihosttrack.h"
#include "host/access/hostinterface.h"
#include "host/project/zumox3hostaudiotrack.h"
#include "host/project/zumox3hostinstrumenttrack.h"
#include "host/project/zumox3hostproject.h"

#include <QPointer>

namespace {

const char kFolderName[] = "ZuMox3HostFolderTrack";

} // namespace

ZuMox3HostFolderTrack::ZuMox3HostFolderTrack(Tarvik::IHostObject* projectMainInterface, ZuMox3HostProject* owner,
                                             Tarvik::FUnknown* hostContainer, std::int32_t trackNumber)
    : ZuMox3HostTrack(QString::fromLatin1(kFolderName), nullptr, owner, trackNumber)
    , m_hostContainer(hostContainer)
    , m_childrenSource(projectMainInterface)
{
    connectOwner();
}

ZuMox3HostFolderTrack::ZuMox3HostFolderTrack(Tarvik::FUnknown* hostFolder, ZuMox3HostProject* owner,
                                             Tarvik::FUnknown* hostContainer, std::int32_t trackNumber)
    : ZuMox3HostTrack(QString::fromLatin1(kFolderName), hostFolder, owner, trackNumber)
    , m_hostContainer(hostContainer)
    , m_childrenSource(mainInterface())
{
    connectOwner();
}

void ZuMox3HostFolderTrack::connectOwner()
{
    if (!ownerProject())
        return;
    // These connections are matched by signature text at run time, so renaming a signal or slot or
    // changing its parameter type still compiles but leaves the project untold.
    connect(this, SIGNAL(trackChanged(ZuMox3HostTrack*)), ownerProject(), SLOT(trackChanged(ZuMox3HostTrack*)));
    connect(this, SIGNAL(trackWillRemove(IZuHostTrack*)), ownerProject(), SLOT(trackWillRemove(IZuHostTrack*)));
}

void ZuMox3HostFolderTrack::addMidiClip(ZuMediaClip*, IZuHostProjectEdit*) {}

QList<ZuMox3HostTrack*> ZuMox3HostFolderTrack::childTrackMirrors(std::int32_t kindMask)
{
    return trackChildren(kindMask);
}

QList<IZuHostTrack*> ZuMox3HostFolderTrack::childTracks(std::int32_t kindMask)
{
    QList<IZuHostTrack*> list;
    for (ZuMox3HostTrack* track : trackChildren(kindMask))
        list.append(track);
    return list;
}

QList<IZuHostTrack*> ZuMox3HostFolderTrack::descendantTracks(std::int32_t kindMask)
{
    QList<IZuHostTrack*> list;
    for (ZuMox3HostTrack* track : descendantTrackMirrors(kindMask))
        list.append(track);
    return list;
}

IZuHostTrack* ZuMox3HostFolderTrack::findChildTrack(std::int64_t uniqueId, Tarvik::IHostObject* mainInterface)
{
    for (ZuMox3HostTrack* track : trackChildren(IZuHostProject::kAllTracks)) {
        // The id alone is not enough: a second host track may store the same id. If two tracks
        // both store 42, the main interface tells which one the mirror belongs to.
        if (track->uniqueId() == uniqueId && track->mainInterface() == mainInterface)
            return track;
    }
    return nullptr;
}

void ZuMox3HostFolderTrack::announceRemoval(ZuMox3HostTrack* child)
{
    for (ZuMox3HostTrack* track : child->descendantTrackMirrors(IZuHostProject::kAllTracks))
        emit trackWillRemove(track);
    emit trackWillRemove(child);
}

// Looks for the id among the direct children only, so null or a track deeper down gives false. The
// announcement comes first, while the mirrors still exist for the receivers to use.
bool ZuMox3HostFolderTrack::removeTrack(IZuHostTrack* track)
{
    if (!track)
        return false;
    const std::int64_t id = track->uniqueId();
    for (ZuMox3HostTrack* child : trackChildren(IZuHostProject::kAllTracks)) {
        if (child->uniqueId() != id)
            continue;
        announceRemoval(child);
        removeChild(child);
        return true;
    }
    return false;
}

void ZuMox3HostFolderTrack::detachChildTrack(ZuNode* node)
{
    if (!qobject_cast<ZuMox3HostTrack*>(node) || !children().contains(node))
        return;
    node->retain(); // the reference the folder held goes with the node
    detachChild(node);
}

void ZuMox3HostFolderTrack::attachChildTrack(ZuNode* node)
{
    // A node already in the list is left alone, so it is not added twice and no change is
    // signalled.
    if (!node || children().contains(node))
        return;
    addChild(node);
    emit trackChanged(this);
}

std::int64_t ZuMox3HostFolderTrack::storedUniqueId(Tarvik::IHostObject* mainInterface)
{
    Tarvik::IHostAttributeList* list = sectionList(mainInterface, kTrackSection.toUtf8());
    std::int64_t id = 0;
    // Zero stands for no stored id, whether the section or just the key is missing.
    if (list && !Tarvik::attributeGetInt64(list, "UniqueId", id))
        id = 0;
    releaseInterface(list);
    return id;
}

IZuHostTrack* ZuMox3HostFolderTrack::takeOver(std::int64_t uniqueId, Tarvik::IHostObject* mainInterface)
{
    ZuMox3HostProject* owner = ownerProject();
    ZuMox3HostProjectNode* found = owner ? owner->findTrackMirror(uniqueId, mainInterface) : nullptr;
    if (!found || !owner->moveTrackMirror(found, this))
        return nullptr;
    // Looked up again among this folder's own children, so the result is null unless the move
    // really brought the mirror here.
    return findChildTrack(found->uniqueId(), found->mainInterface());
}

IZuHostTrack* ZuMox3HostFolderTrack::addChildTrack(std::int32_t kind, Tarvik::IHostObject* mainInterface,
                                                   std::int64_t uniqueId)
{
    const std::int64_t stored = storedUniqueId(mainInterface);
    // An id passed in wins over the stored one: 9 with a stored 42 gives 9, and 0 with a stored 42
    // gives 42. If both are 0, a new id is drawn, but only after the two searches below have found
    // no mirror.
    std::int64_t id = uniqueId != 0 ? uniqueId : stored;
    if (IZuHostTrack* own = findChildTrack(id, mainInterface))
        return own;
    ZuMox3HostProject* owner = ownerProject();
    if (owner && owner->findTrackMirror(id, mainInterface))
        return takeOver(id, mainInterface);
    if (id == 0)
        id = static_cast<std::int64_t>(newUniqueId64());

    ZuMox3HostTrack* mirror = nullptr;
    // A folder needs the host's folder interface, the other kinds its track interface. The
    // reference from the query is dropped once the mirror is constructed; a missing interface or
    // another kind leaves the mirror null.
    if (kind == IZuHostProject::kFolderTrack) {
        if (auto* folder = queryHost<Tarvik::IHostFolder>(mainInterface)) {
            mirror = new ZuMox3HostFolderTrack(folder, owner, m_hostContainer, index());
            folder->release();
        }
    } else if (auto* track = queryHost<Tarvik::IHostTrack>(mainInterface)) {
        if (kind == IZuHostProject::kAudioTrack)
            mirror = new ZuMox3HostAudioTrack(owner, track, m_hostContainer, 0);
        else if (kind == IZuHostProject::kMidiTrack)
            mirror = new ZuMox3HostMidiTrack(track, owner, m_hostContainer, index());
        else if (kind == IZuHostProject::kInstrumentTrack)
            mirror = new ZuMox3HostInstrumentTrack(track, owner, m_hostContainer, index());
        track->release();
    }
    if (!mirror)
        return nullptr;
    mirror->setUniqueId(id);
    // Linked first, so the id check sees the project.
    mirror->setOwnerNode(this);
    mirror->ensureUniqueId();
    addChild(mirror);
    // A new folder is filled by its own updateFromHost, which the parent's update calls next; the
    // other kinds read their media here.
    if (kind != IZuHostProject::kFolderTrack)
        mirror->syncMedia();
    emit trackChanged(this);
    return mirror;
}

// The first type that matches decides. Marker and group tracks, and types not listed, give null,
// and the update then skips them.
ZuMox3HostTrack* ZuMox3HostFolderTrack::mirrorOf(Tarvik::FUnknown* child)
{
    auto* main = queryHost<Tarvik::IHostObject>(child);
    if (!main)
        return nullptr;
    auto is = [main](const char* type) { return main->isType(type) == Tarvik::kResultOk; };
    IZuHostTrack* made = nullptr;
    if (is("audio")) {
        made = addChildTrack(IZuHostProject::kAudioTrack, main, 0);
    } else if (is("marker")) {
    } else if (is("midi")) {
        made = addChildTrack(IZuHostProject::kMidiTrack, main, 0);
    } else if (is("folder")) {
        made = addChildTrack(IZuHostProject::kFolderTrack, main, 0);
    } else if (is("group")) {
    } else if (is("video")) {
        // A video track only keeps a mirror it already has.
        const std::int64_t id = storedUniqueId(main);
        made = findChildTrack(id, main);
        if (!made)
            made = takeOver(id, main);
    } else if (is("instrument")) {
        made = addChildTrack(IZuHostProject::kInstrumentTrack, main, 0);
    }
    main->release();
    return dynamic_cast<ZuMox3HostTrack*>(made);
}

void ZuMox3HostFolderTrack::updateFromHost()
{
    // Without a list from the host the update stops here, before any mirror could be taken for a
    // removed one.
    Tarvik::IHostChildEnumerator* enumerator = m_childrenSource ? m_childrenSource->children() : nullptr;
    if (!enumerator)
        return;
    QList<Tarvik::FUnknown*> hostChildren;
    while (enumerator->atEnd() != Tarvik::kResultOk) {
        Tarvik::FUnknown* child = nullptr;
        if (enumerator->next(&child) != Tarvik::kResultOk || !child)
            break;
        hostChildren.append(child);
    }
    // Begin and end must stay paired, with no return between them: the update of a child folder
    // runs its own pair inside this one.
    ZuMox3HostProject* owner = ownerProject();
    if (owner)
        owner->beginTrackRebuild();
    // With mirrors A, B and C and host tracks A, C and D, D gets a mirror and B stays in this
    // list. The guarded pointers turn null if a mirror is destroyed during the nested updates, and
    // the last loop skips those.
    QList<QPointer<ZuMox3HostTrack>> left;
    for (ZuMox3HostTrack* track : childTrackMirrors(IZuHostProject::kAllTracks))
        left.append(track);
    for (Tarvik::FUnknown* child : qAsConst(hostChildren)) {
        ZuMox3HostTrack* mirror = mirrorOf(child);
        if (!mirror)
            continue;
        mirror->updateFromHost();
        left.removeOne(mirror);
    }
    // A track gone from here may have moved to a folder not yet updated:
    // the project removes it only when no folder took it by the end.
    for (ZuMox3HostTrack* track : qAsConst(left)) {
        if (!track)
            continue;
        // Without a project there is no later decision to wait for, so the track is announced and
        // removed at once.
        if (owner)
            owner->leaveTrack(this, track);
        else
            removeTrack(track);
    }
    enumerator->release();
    if (owner)
        owner->endTrackRebuild();
}
