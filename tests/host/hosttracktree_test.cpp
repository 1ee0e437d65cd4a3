// The track tree of a host project mirror: the folders' factory against
// the simulated host's arrangement, moves, copies, removals and the
// creation of host tracks through the mirror.

#include "hostrecorder.h"
#include "trackfixture.h"

#include "host/hostapi/ihostaudiotracksetup.h"
#include "host/media/izuhostprojectedit.h"
#include "host/project/zumox3hostfoldertrack.h"
#include "simhost/simhost.h"
#include "simhost/simproject.h"
#include "simhost/simprojectedit.h"
#include "simhost/simtrack.h"

namespace {

using HostTrackTreeTest = TrackFixture;

// The host's type decides the mirror class. Marker, group, video and tempo tracks get none and are
// left out of the lists without a gap or a null entry.
TEST_F(HostTrackTreeTest, EachHostTypeGetsItsMirrorKind)
{
    struct Row
    {
        QByteArray type;
        QByteArray alsoType;
        const char* title;
        int kind; // 0: no mirror
    };
    // The last row has two types at once; midi wins over instrument.
    const Row rows[] = {
        {"audio", {}, "Drums", IZuHostProject::kAudioTrack},
        {"marker", {}, "Markers", 0},
        {"midi", {}, "Keys", IZuHostProject::kMidiTrack},
        {"folder", {}, "Band", IZuHostProject::kFolderTrack},
        {"group", {}, "Bus", 0},
        {"video", {}, "Film", 0},
        {"instrument", {}, "Synth", IZuHostProject::kInstrumentTrack},
        {"tempo", {}, "Tempo", 0},
        {"midi", "instrument", "Both", IZuHostProject::kMidiTrack},
    };
    QStringList expectedNames;
    QList<int> expectedKinds;
    for (const Row& row : rows) {
        SimHost::SimTrack* track = add(row.type, row.title);
        if (!row.alsoType.isEmpty())
            track->addType(row.alsoType);
        if (row.kind != 0) {
            expectedNames << row.title;
            expectedKinds << row.kind;
        }
    }
    QStringList log;
    HostRecorder task("T", &log);
    m_mirror->addProjectTask(&task);
    m_mirror->rebuildTracks();

    const QList<IZuHostTrack*> tracks = m_mirror->topLevelTracks(IZuHostProject::kAllTracks);
    EXPECT_EQ(names(tracks), expectedNames);
    QList<int> kinds;
    for (IZuHostTrack* track : tracks) {
        kinds << track->kind();
        EXPECT_NE(track->uniqueId(), 0);
        EXPECT_EQ(track->project(), m_mirror);
    }
    EXPECT_EQ(kinds, expectedKinds);
    QStringList told;
    // One "tracksChanged" is expected for each mirror made: nine host tracks give five mirrors and
    // so five lines.
    for (int i = 0; i < expectedNames.size(); ++i)
        told << "T tracksChanged";
    EXPECT_EQ(log, told);
    // The kinds are flags that can be joined. The result follows the order of the tracks in the
    // host, so "Both" comes after "Synth" although it is a midi track.
    EXPECT_EQ(names(m_mirror->topLevelTracks(IZuHostProject::kMidiTrack | IZuHostProject::kInstrumentTrack)),
              (QStringList{"Keys", "Synth", "Both"}));

    // Nothing changed in the host: nothing changes and nobody is told.
    log.clear();
    m_mirror->rebuildTracks();
    EXPECT_EQ(m_mirror->topLevelTracks(IZuHostProject::kAllTracks), tracks);
    EXPECT_TRUE(log.isEmpty()) << log.join(", ").toStdString();
    // The task is on the stack and the mirror outlives it, so it has to be taken out before the
    // test returns.
    m_mirror->removeProjectTask(&task);
}

TEST_F(HostTrackTreeTest, AVideoTrackOnlyKeepsAMirrorItHas)
{
    SimHost::SimTrack* film = add("audio", "Film");
    m_mirror->rebuildTracks();
    ZuMox3HostTrack* before = mirrorOf(film);
    ASSERT_NE(before, nullptr);

    // "Film" already has a mirror from its time as an audio track, while "Clip" is a video track
    // from the start. The same rebuild keeps the first mirror and makes none for the second.
    film->setType("video");
    add("video", "Clip");
    m_mirror->rebuildTracks();
    EXPECT_EQ(names(m_mirror->allTracks(IZuHostProject::kAllTracks)), QStringList{"Film"});
    EXPECT_EQ(mirrorOf(film), before);
}

// A track moved in the host keeps its mirror, whichever folder the
// rebuild meets first, and its removal is never announced.
TEST_F(HostTrackTreeTest, AMovedTrackKeepsItsMirrorIdAndListeners)
{
    struct Row
    {
        const char* name;
        int from; // 0: top level, 1: first folder, 2: second folder
        int to;
    };
    // Folder 1 stands before folder 2 in the host. Going from 1 to 2, the rebuild meets the folder
    // the track has left first; going from 2 to 1, it meets the new folder while the mirror still
    // hangs under the old one.
    const Row rows[] = {
        {"top level into a folder", 0, 1},
        {"folder to top level", 1, 0},
        {"old folder first", 1, 2},
        {"new folder first", 2, 1},
    };
    for (const Row& row : rows) {
        SimHost::SimTrack* first = add("folder", "First");
        SimHost::SimTrack* second = add("folder", "Second");
        SimHost::SimNode* parents[] = {arrangement(), first, second};
        SimHost::SimTrack* bass = add("audio", "Bass", parents[row.from]);
        // Held by the test too: the host lets go of what the user removes.
        for (SimHost::SimTrack* held : {first, second, bass})
            held->addRef();
        m_mirror->rebuildTracks();
        ZuMox3HostTrack* mirror = mirrorOf(bass);
        ASSERT_NE(mirror, nullptr) << row.name;
        const std::int64_t id = mirror->uniqueId();
        TrackRecorder listener;
        mirror->addTrackListener(&listener);
        QStringList log;
        HostRecorder task("T", &log);
        m_mirror->addProjectTask(&task);

        // Moved in the host alone; the mirror tree learns of it in the rebuild that follows.
        m_host->moveTrack(parents[row.from], bass, parents[row.to]);
        m_mirror->rebuildTracks();
        EXPECT_EQ(mirrorOf(bass), mirror) << row.name;
        EXPECT_EQ(mirror->uniqueId(), id) << row.name;
        EXPECT_EQ(mirror->trackListeners(), QList<IZuHostTrackListener*>{&listener}) << row.name;
        // One "tracksChanged" and no "trackRemoved": a move must not look like a removal followed
        // by a new track, or listeners would drop what they hold for it.
        EXPECT_EQ(log, QStringList{"T tracksChanged"}) << row.name;
        // The root folder has an empty name, so that is what is expected as the owner's name at
        // top level.
        const QString holder = row.to == 0 ? QString() : parents[row.to]->title();
        auto* owner = qobject_cast<ZuMox3HostTrack*>(mirror->ownerNode());
        ASSERT_NE(owner, nullptr) << row.name;
        EXPECT_EQ(owner->name(), holder) << row.name;

        // The folder the track left goes; the moved mirror still finds its project.
        SimHost::SimNode* left = row.from == 0 ? static_cast<SimHost::SimNode*>(row.to == 1 ? second : first)
                                               : parents[row.from];
        // A track that came from the top level left no folder, so the folder it did not enter is
        // removed instead: for 0 to 1 that is "Second". In the other rows it is the folder it came
        // from. The track's new holder stays.
        m_host->removeTrack(arrangement(), left);
        m_mirror->rebuildTracks();
        EXPECT_EQ(mirror->project(), m_mirror) << row.name;
        EXPECT_EQ(mirrorOf(bass), mirror) << row.name;
        EXPECT_EQ(log.last(), "T trackRemoved " + left->title()) << row.name;

        // Task and listener belong to this pass of the loop, so they leave before the clean-up
        // below removes the tracks and would report to them.
        m_mirror->removeProjectTask(&task);
        mirror->removeTrackListener(&listener);
        // One of the folders is already out of the host by now; the test's own reference keeps it
        // valid until the release here. Each row then starts with an empty tree.
        for (SimHost::SimTrack* held : {first, second, bass}) {
            m_host->removeTrack(arrangement(), held);
            held->release();
        }
        m_mirror->rebuildTracks();
        EXPECT_TRUE(m_mirror->allTracks(IZuHostProject::kAllTracks).isEmpty()) << row.name;
    }
}

// The id is stored in a section of the host track, so a copy made by the host carries the same id
// as its source until a rebuild sorts it out.
TEST_F(HostTrackTreeTest, ACopiedTrackGetsASecondMirrorWithANewId)
{
    SimHost::SimTrack* lead = add("audio", "Lead");
    m_mirror->rebuildTracks();
    const std::int64_t id = mirrorOf(lead)->uniqueId();
    EXPECT_EQ(storedId(lead), id);

    SimHost::SimTrack* copy = m_host->copyTrack(arrangement(), lead, "Lead copy");
    EXPECT_EQ(storedId(copy), id) << "the host copies the section";
    // The rebuild meets an id that is already in use. The track that had it first keeps it, and
    // the copy gets a new one.
    m_mirror->rebuildTracks();
    ASSERT_NE(mirrorOf(copy), nullptr);
    EXPECT_EQ(names(m_mirror->topLevelTracks(IZuHostProject::kAllTracks)), (QStringList{"Lead", "Lead copy"}));
    EXPECT_EQ(mirrorOf(lead)->uniqueId(), id);
    EXPECT_NE(mirrorOf(copy)->uniqueId(), id);
    EXPECT_EQ(storedId(copy), mirrorOf(copy)->uniqueId()) << "the new id is written back";
    // The old id is still taken by "Lead", while the copy's new id clashes with no other track.
    EXPECT_FALSE(mirrorOf(lead)->isUniqueIdFree(id));
    EXPECT_TRUE(mirrorOf(lead)->isUniqueIdUnique(mirrorOf(copy)));
}

// "Band" holds "Guitar" and the folder "Strings", which holds "Violin" and "Cello".
TEST_F(HostTrackTreeTest, NestedFoldersListAndRemoveEveryTrackDeepestFirst)
{
    SimHost::SimTrack* band = add("folder", "Band");
    SimHost::SimTrack* guitar = add("audio", "Guitar", band);
    SimHost::SimTrack* strings = add("folder", "Strings", band);
    add("audio", "Violin", strings);
    add("midi", "Cello", strings);
    m_mirror->rebuildTracks();

    IZuHostTrack* folder = mirrorOf(band);
    ASSERT_NE(folder, nullptr);
    // Tracks of an inner folder come before the outer folder's own, so "Violin" precedes "Guitar"
    // although it was added later. childTracks() stays on one level and keeps the host's order.
    EXPECT_EQ(names(folder->descendantTracks(IZuHostProject::kAudioTrack)), (QStringList{"Violin", "Guitar"}));
    EXPECT_EQ(names(folder->childTracks(IZuHostProject::kAllTracks)), (QStringList{"Guitar", "Strings"}));
    EXPECT_EQ(names(m_mirror->allTracks(IZuHostProject::kAllTracks)),
              (QStringList{"Violin", "Cello", "Guitar", "Strings", "Band"}));
    // The new track is in the host but no rebuild has run, so mirrorOf() gives null and the
    // removal is refused.
    EXPECT_FALSE(folder->removeTrack(mirrorOf(m_host->addTrack(strings, "audio", "Unmirrored")))) << "null";
    // The first audio track in the list is "Violin", which belongs to "Strings". removeTrack()
    // accepts direct children and does not search deeper.
    EXPECT_FALSE(folder->removeTrack(m_mirror->allTracks(IZuHostProject::kAudioTrack).first())) << "a grandchild";
    EXPECT_FALSE(m_mirror->rootFolder()->removeTrack(mirrorOf(guitar))) << "a grandchild of the root";

    QStringList log;
    HostRecorder task("T", &log);
    m_mirror->addProjectTask(&task);
    // One removal in the host becomes five messages. Contents are reported before their folder, so
    // a track is announced before the folder that held it. "Unmirrored" never had a mirror and is
    // not reported.
    m_host->removeTrack(arrangement(), band);
    m_mirror->rebuildTracks();
    EXPECT_EQ(log, (QStringList{"T trackRemoved Violin", "T trackRemoved Cello", "T trackRemoved Guitar",
                                "T trackRemoved Strings", "T trackRemoved Band"}));
    EXPECT_TRUE(m_mirror->allTracks(IZuHostProject::kAllTracks).isEmpty());
    m_mirror->removeProjectTask(&task);
}

TEST_F(HostTrackTreeTest, AnInactiveMirrorBuildsNothing)
{
    add("audio", "Bass");
    // Deactivated before the first rebuild, so the tree is still empty and has to stay so although
    // the host has a track.
    m_mirror->deactivate();
    m_mirror->rebuildTracks();
    EXPECT_TRUE(m_mirror->allTracks(IZuHostProject::kAllTracks).isEmpty());
}

TEST_F(HostTrackTreeTest, TheMirrorCreatesHostTracksThroughTheEdit)
{
    struct Row
    {
        const char* kindText;
        int kind;
    };
    const Row rows[] = {
        {"audio", IZuHostProject::kAudioTrack},
        {"folder", IZuHostProject::kFolderTrack},
        {"midi", IZuHostProject::kMidiTrack},
        {"instrument", IZuHostProject::kInstrumentTrack},
    };
    IZuHostProjectEdit* edit = m_mirror->createProjectEdit();
    // The edit is begun before the first track is created, and the four creations share it.
    edit->begin(0);
    std::uint64_t id = 100;
    QStringList inserts;
    for (const Row& row : rows) {
        const QString name = QStringLiteral("New %1").arg(row.kindText);
        const int mark = m_host->log().mark();
        IZuHostTrack* made = nullptr;
        switch (row.kind) {
        // The id is raised before each call, so the tracks get 101 to 104. The 2 given for the
        // audio track comes back later as its channelFormat().
        case IZuHostProject::kAudioTrack: made = m_mirror->createAudioTrack(name, 2, edit, ++id); break;
        case IZuHostProject::kFolderTrack: made = m_mirror->createFolderTrack(name, edit, ++id); break;
        case IZuHostProject::kMidiTrack: made = m_mirror->createMidiTrack(name, edit, ++id); break;
        default: made = m_mirror->createInstrumentTrack(name, edit, ++id); break;
        }
        ASSERT_NE(made, nullptr) << row.kindText;
        EXPECT_EQ(made->kind(), row.kind);
        EXPECT_EQ(made->name(), name);
        EXPECT_EQ(made->uniqueId(), std::int64_t(id));
        EXPECT_EQ(hostCalls(mark, "createTrack"), QStringList{"host song IHostProject.createTrack " +
                                                              QString::fromLatin1(row.kindText)});
        // Only the audio track has a channel format to set; the other kinds must not ask for one.
        EXPECT_EQ(hostCalls(mark, "setChannelFormat").size(), row.kind == IZuHostProject::kAudioTrack ? 1 : 0);
        inserts << "insert song arrangement " + name;
    }
    EXPECT_EQ(m_project->createdTracks().first()->channelFormat(), 2u);
    // Named after the tracks were made, yet the host still shows a single edit with the four
    // inserts in the order of creation.
    edit->setName("Add tracks");
    ASSERT_EQ(m_host->projectEdit()->edits().size(), 1);
    EXPECT_EQ(m_host->projectEdit()->edits().first().operations, inserts);

    // The host now lists them; a rebuild keeps every mirror.
    const QList<IZuHostTrack*> made = m_mirror->topLevelTracks(IZuHostProject::kAllTracks);
    m_mirror->rebuildTracks();
    EXPECT_EQ(m_mirror->topLevelTracks(IZuHostProject::kAllTracks), made);

    // No edit: no host track; no set-up interface: the host's track stays the host's.
    const int tracks = m_project->createdTracks().size();
    EXPECT_EQ(m_mirror->createAudioTrack("none", 2, nullptr, 0), nullptr);
    EXPECT_EQ(m_mirror->createFolderTrack("none", nullptr, 0), nullptr);
    EXPECT_EQ(m_project->createdTracks().size(), tracks);
    // Runs on a host track as it is created, so the set-up interface is gone before the mirror
    // asks for it.
    m_project->onNewTrack([](SimHost::SimTrack* track) { track->withdraw(Tarvik::IHostAudioTrackSetup::iid); });
    EXPECT_EQ(m_mirror->createAudioTrack("no setup", 2, edit, 0), nullptr);
    // The host did create the track, hence one more than before. The failure comes after that, so
    // the edit gets no further insert and the tree no further mirror.
    EXPECT_EQ(m_project->createdTracks().size(), tracks + 1);
    EXPECT_EQ(m_host->projectEdit()->edits().first().operations, inserts);
    EXPECT_EQ(m_mirror->topLevelTracks(IZuHostProject::kAllTracks), made);
    // Released last, because the failing creation above still used the edit.
    edit->release();
}

// The type alone is not enough: an audio track needs its track interface and a folder its folder
// interface. One that lacks it is passed over, and the rebuild goes on to "Keys".
TEST_F(HostTrackTreeTest, AHostTrackWithoutItsInterfaceGetsNoMirror)
{
    SimHost::SimTrack* bare = add("audio", "Bare");
    bare->withdraw(Tarvik::IHostTrack::iid);
    SimHost::SimTrack* box = add("folder", "Box");
    box->withdraw(Tarvik::IHostFolder::iid);
    add("midi", "Keys");
    m_mirror->rebuildTracks();
    EXPECT_EQ(names(m_mirror->allTracks(IZuHostProject::kAllTracks)), QStringList{"Keys"});
}

} // namespace
