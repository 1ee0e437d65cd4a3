// Host project edits through the simulated host's edit hook.

#include "stubtrack.h"

#include "host/project/zumox3hostproject.h"
#include "host/media/zumox3hostprojectedit.h"
#include "simhost/simhost.h"
#include "simhost/simnode.h"
#include "simhost/simproject.h"
#include "simhost/simprojectedit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A track mirror as the edit sees it: its host track object.
class Track : public StubTrack
{
public:
    // With a null node the track has no host object, so an edit has nothing to pass on for it.
    explicit Track(SimHost::SimNode* hostTrack) : StubTrack(hostTrack ? hostTrack->unknown() : nullptr) {}
};

class HostProjectEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_host = std::make_unique<SimHost::SimHost>();
        m_project = new SimHost::SimProject(&m_host->log(), "song");
        m_mirror = new ZuMox3HostProject(m_project->document(), nullptr, m_host->context());
        m_track = new SimHost::SimNode(&m_host->log(), "audio", "vocals");
        m_folder = new SimHost::SimNode(&m_host->log(), "folder", "band");
        // The container is a node of its own below the folder and is the target of a move, which
        // is why the expected operations name "band box" in the move and not "band". It is handed
        // to the folder; TearDown does not release it.
        m_folder->addMember("container", new SimHost::SimNode(&m_host->log(), "container", "band box"));
    }

    void TearDown() override
    {
        // The mirror goes before the host objects it was made on, and the clean check comes last,
        // when the references held here have been given back.
        m_mirror->release();
        for (SimHost::SimNode* node : {m_track, m_folder, static_cast<SimHost::SimNode*>(m_project)})
            node->release();
        EXPECT_EQ(m_host->checkClean(), QStringList());
    }

    QVector<SimHost::SimProjectEdit::Edit> hostEdits() const { return m_host->projectEdit()->edits(); }

    std::unique_ptr<SimHost::SimHost> m_host;
    SimHost::SimProject* m_project = nullptr;
    ZuMox3HostProject* m_mirror = nullptr;
    SimHost::SimNode* m_track = nullptr;
    SimHost::SimNode* m_folder = nullptr;
};

// The calls after begin(0) leave three operations: addTrack() gives the insert, and the one
// complete moveTrack() first looks up the folder's container, then moves into it. Null tracks,
// tracks without a host object, a move without an edit and a null audio event add nothing.
TEST_F(HostProjectEditTest, AnEditReachesTheHostAsOneNamedChange)
{
    Track track(m_track);
    Track folder(m_folder);
    Track foreign(nullptr); // no host object to hand over
    IZuHostProjectEdit* edit = m_mirror->createProjectEdit();

    edit->begin(3);
    EXPECT_TRUE(hostEdits().isEmpty()) << "kind 3 begins nothing";
    edit->begin(0);
    edit->addTrack(&track);
    edit->addTrack(&foreign);
    edit->addTrack(nullptr);
    m_mirror->moveTrack(&track, &folder, edit, 1);
    m_mirror->moveTrack(&track, &foreign, edit, 1);
    m_mirror->moveTrack(&track, &folder, nullptr, 1);
    edit->placeAudioEvent(nullptr, &track, &folder);
    edit->setName("Add vocals");

    ASSERT_EQ(hostEdits().size(), 1);
    const SimHost::SimProjectEdit::Edit made = hostEdits().first();
    EXPECT_EQ(made.kind, 0);
    EXPECT_EQ(made.name, "Add vocals");
    EXPECT_EQ(made.operations, (QStringList{"insert song arrangement vocals",
                                            "containerOf song arrangement band", "move vocals band box 1"}));
    EXPECT_EQ(m_host->log().since(0, "IHostProjectEdit.setName"),
              QStringList{"host edits IHostProjectEdit.setName song Add vocals"});

    // A track whose folder has no container of its own is not moved.
    Track bare(m_track);
    // The container is still asked for, which makes 4 operations after 3, but without an answer no
    // move follows.
    edit->moveTrack(&folder, &bare, 0);
    EXPECT_EQ(hostEdits().first().operations.size(), 4);
    EXPECT_EQ(edit->release(), 0);
}

TEST_F(HostProjectEditTest, WithoutAnEditHookNothingReachesTheHost)
{
    Track track(m_track);
    Track folder(m_folder);
    // The first edit finds no hook because the host no longer offers the interface, the second
    // because it has no host object at all. Both accept the calls below and drop them.
    m_host->disable(Tarvik::IHostProjectEdit::iid);
    auto* withoutHook = static_cast<ZuMox3HostProjectEdit*>(m_mirror->createProjectEdit());
    auto* withoutObject = new ZuMox3HostProjectEdit(m_mirror, nullptr);
    for (ZuMox3HostProjectEdit* edit : {withoutHook, withoutObject}) {
        EXPECT_FALSE(edit->hasEditHook());
        IZuHostProjectEdit* host = edit;
        host->begin(0);
        host->addTrack(&track);
        host->moveTrack(&track, &folder, 1);
        host->setName("nothing");
        EXPECT_EQ(host->release(), 0);
    }
    EXPECT_TRUE(hostEdits().isEmpty());
}

TEST_F(HostProjectEditTest, OnlyEditsThatChangeOrHaveANameStayInTheHostsHistory)
{
    Track track(m_track);
    struct Row
    {
        const char* edit;
        std::function<void(IZuHostProjectEdit*)> act;
        bool kept;
    };
    const Row rows[] = {
        {"begun only", [](IZuHostProjectEdit*) {}, false},
        {"named", [](IZuHostProjectEdit* edit) { edit->setName("Updated clip"); }, true},
        {"changed", [&](IZuHostProjectEdit* edit) { edit->addTrack(&track); }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.edit);
        // Edits of earlier rows stay in the list, so each row counts from its own start: 0 to 0, 0
        // to 1, then 1 to 2.
        const int before = hostEdits().size();
        IZuHostProjectEdit* edit = m_mirror->createProjectEdit();
        edit->begin(1);
        row.act(edit);
        // Counted after the release: by then an edit that did nothing must be gone from the list.
        edit->release();
        EXPECT_EQ(hostEdits().size(), before + (row.kept ? 1 : 0));
    }
}

} // namespace
