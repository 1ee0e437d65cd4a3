#pragma once

#include "host/project/zumox3hosttrack.h"

namespace Tarvik {
class IHostObject;
}

// The mirror of a folder of the host's track list, and the factory of the
// track mirrors: an update lists the host folder's children, finds or
// makes a mirror for each (taking over one that the user moved here from
// elsewhere) and lets it update in turn. The project mirror's root folder
// stands for the whole track list.
class ZuMox3HostFolderTrack : public ZuMox3HostTrack
{
    Q_OBJECT

public:
    // The root folder: the project's main interface lists the tracks.
    ZuMox3HostFolderTrack(Tarvik::IHostObject* projectMainInterface, ZuMox3HostProject* owner,
                          Tarvik::FUnknown* hostContainer, std::int32_t trackNumber);
    // A child folder: hostFolder is the host's folder interface.
    ZuMox3HostFolderTrack(Tarvik::FUnknown* hostFolder, ZuMox3HostProject* owner,
                          Tarvik::FUnknown* hostContainer, std::int32_t trackNumber);

    // IZuHostTrack
    std::int32_t kind() override { return m_folderKind; }
    void addMidiClip(ZuMediaClip* clip, IZuHostProjectEdit* edit) override;
    void setLock(std::int32_t which, bool on) override { setHostLock(which, on); }
    // The track factory.
    void updateFromHost() override;
    // Announces the child and every track below it, then removes it.
    bool removeTrack(IZuHostTrack* track) override;
    QList<IZuHostTrack*> childTracks(std::int32_t kindMask) override;
    QList<IZuHostTrack*> descendantTracks(std::int32_t kindMask) override;

    QList<ZuMox3HostTrack*> childTrackMirrors(std::int32_t kindMask) override;
    // Takes a child track out of the list without releasing it and
    // without announcing it: it moves to another folder.
    void detachChildTrack(ZuNode* node) override;
    // Takes over a detached track (and the reference the detach left) as
    // the last child, becoming its owner node; emits trackChanged.
    void attachChildTrack(ZuNode* node) override;
    // The direct child track of the id and main interface, or null.
    virtual IZuHostTrack* findChildTrack(std::int64_t uniqueId, Tarvik::IHostObject* mainInterface);

    // Finds or makes the mirror of the host track (kind 2, 8, 16 or 32);
    // null when the host lacks an interface the kind needs.
    IZuHostTrack* addChildTrack(std::int32_t kind, Tarvik::IHostObject* mainInterface, std::int64_t uniqueId);

    // trackWillRemove for every track below the child, deepest first, then
    // for the child.
    void announceRemoval(ZuMox3HostTrack* child);

private:
    // The stored "UniqueId" of a host track; 0 when missing.
    static std::int64_t storedUniqueId(Tarvik::IHostObject* mainInterface);
    // The mirror of a host child of the folder, by its type; null when the
    // child gets none.
    ZuMox3HostTrack* mirrorOf(Tarvik::FUnknown* child);
    // Reuses the mirror of a host track found elsewhere in the project.
    IZuHostTrack* takeOver(std::int64_t uniqueId, Tarvik::IHostObject* mainInterface);
    void connectOwner();

    static constexpr std::int32_t kKind = 16;

    Tarvik::FUnknown* m_hostContainer = nullptr;
    Tarvik::IHostObject* m_childrenSource = nullptr;
    std::int32_t m_folderKind = kKind;
};
