// The host project mirror against a project of the simulated host: the
// collaboration session kept in the host's project, tasks, host changes
// and the project's paths.

#include "hostrecorder.h"

#include "framework/sdkbase/attributeaccess.h"
#include "framework/sdkbase/ihostservices.h"
#include "host/hostapi/ihostobject.h"
#include "host/access/hostinterface.h"
#include "host/media/izuhostprojectedit.h"
#include "host/media/zumox3hostmediaprojectadapter.h"
#include "host/project/zumox3hostproject.h"
#include "simhost/simhost.h"
#include "simhost/simmediapool.h"
#include "simhost/simproject.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Projects made here belong to the fixture, mirrors to the test that made them. writeSection() and
// sectionSession() reach a project's stored section without a mirror, so they can set up or check
// what a mirror reads and writes.
class HostProjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_host = std::make_unique<SimHost::SimHost>();
        ASSERT_TRUE(m_dir.isValid());
    }

    // The projects are released before the host is asked for leftovers, as the references in
    // m_projects would otherwise still be open. Mirrors are not released here, so each test has to
    // do that itself.
    void TearDown() override
    {
        for (SimHost::SimProject* project : m_projects)
            project->release();
        EXPECT_EQ(m_host->checkClean(), QStringList());
    }

    // A project of the host (held by the test); saved: its file exists.
    SimHost::SimProject* project(const QString& name, bool saved)
    {
        const QString path = m_dir.filePath(name + ".prj");
        // The path is set either way; only the file on disk tells a saved project from an unsaved
        // one. The QFile closes at the end of the block and leaves an empty file.
        if (saved) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
        }
        auto* made = new SimHost::SimProject(&m_host->log(), name, path);
        m_projects.append(made);
        return made;
    }
    // The caller owns the returned mirror and ends it with release(). A null project gives a
    // mirror without any host project.
    ZuMox3HostProject* mirror(SimHost::SimProject* project)
    {
        return new ZuMox3HostProject(project ? project->document() : nullptr, nullptr, m_host->context());
    }
    // Writes the section as another project's mirror would have.
    void writeSection(SimHost::SimProject* project, std::int64_t session)
    {
        auto* services = static_cast<Tarvik::IHostServices*>(m_host->context());
        auto* list = hostService<Tarvik::IHostAttributeList>(services);
        Tarvik::attributeSetInt64(list, "ProjectSession", session);
        // A second value beside the session shows that the section was read even where its session
        // was not taken.
        Tarvik::attributeSetInt64(list, "RecordingSessionNumber", 9);
        ZuMox3HostProjectNode::storeSection(project, ZuMox3HostProject::sectionKey(), list);
        list->release();
    }
    // Asks the host object directly, so the answer is what the section holds and not what a mirror
    // remembers. Gives 0 when there is no section. The list comes with a reference that is
    // released here.
    std::int64_t sectionSession(SimHost::SimProject* project)
    {
        Tarvik::IHostAttributeList* list = ZuMox3HostProjectNode::sectionList(project, ZuMox3HostProject::sectionKey());
        std::int64_t session = 0;
        if (list) {
            Tarvik::attributeGetInt64(list, "ProjectSession", session);
            list->release();
        }
        return session;
    }
    // Counts the setAttribute entries logged after the mark. Take the mark right before the step
    // of interest, or the store done by writeSection() counts too.
    int sectionWrites(int mark) const { return m_host->log().since(mark, "setAttribute").size(); }

    std::unique_ptr<SimHost::SimHost> m_host;
    QTemporaryDir m_dir;
    QList<SimHost::SimProject*> m_projects;
};

// Needs more than 32 bits: cut to its low half it would be 0x34567890, and the comparisons would
// fail.
constexpr std::int64_t kStored = 0x1234567890;

// A stored session is taken over only when it is not 0 and the project's file exists; otherwise
// the mirror has one of its own, which must not be 0. The recording number needs no file: it is 9
// whenever there is a section.
TEST_F(HostProjectTest, TheSessionComesFromTheSectionOnlyForASavedProject)
{
    struct Row
    {
        const char* name;
        bool section;
        std::int64_t stored;
        bool saved;
        bool takesStored;
    };
    const Row rows[] = {
        {"no section", false, 0, true, false},
        {"a stored 0", true, 0, true, false},
        {"section and file", true, kStored, true, true},
        {"section without file", true, kStored, false, false},
    };
    for (const Row& row : rows) {
        SimHost::SimProject* host = project(row.name, row.saved);
        if (row.section)
            writeSection(host, row.stored);
        ZuMox3HostProject* made = mirror(host);
        EXPECT_NE(made->projectSession(), 0u) << row.name;
        EXPECT_EQ(made->projectSession() == std::uint64_t(kStored), row.takesStored) << row.name;
        EXPECT_EQ(made->isSessionStored(), row.takesStored) << row.name;
        EXPECT_EQ(made->recordingSessionNumber(), row.section ? 9u : 0u) << row.name;
        EXPECT_EQ(made->hasStoredSession(), row.takesStored) << row.name;
        made->release();
    }
}

// projectStored() answers whether the section already held the mirror's session. The fresh project
// has no section, so the answer is false and one write follows; the stored one gives true and no
// write. The task is told in both cases.
TEST_F(HostProjectTest, StoringWritesTheSectionOnlyWhenItLacksTheSession)
{
    QStringList log;
    HostRecorder task("T", &log);
    for (bool stored : {false, true}) {
        SimHost::SimProject* host = project(stored ? "stored" : "fresh", true);
        if (stored)
            writeSection(host, kStored);
        ZuMox3HostProject* made = mirror(host);
        made->addProjectTask(&task);
        log.clear();
        const int mark = m_host->log().mark();
        EXPECT_EQ(made->projectStored(), stored);
        EXPECT_EQ(log, QStringList{"T stored " + host->title()});
        EXPECT_EQ(sectionWrites(mark), stored ? 0 : 1);
        EXPECT_EQ(sectionSession(host), std::int64_t(made->projectSession()));
        EXPECT_TRUE(made->isSessionStored());
        made->release();
    }
}

// Without a file the mirror does not trust the section and has a fresh session. The first store
// puts that session in the section, so a later mirror finds file and section together and takes it
// as stored.
TEST_F(HostProjectTest, ACopiedSectionSavedAndReopenedKeepsTheFreshSession)
{
    SimHost::SimProject* host = project("copy", false);
    writeSection(host, kStored);
    ZuMox3HostProject* made = mirror(host);
    const std::uint64_t fresh = made->projectSession();
    ASSERT_NE(fresh, std::uint64_t(kStored));
    EXPECT_FALSE(made->isSessionStored());

    // The user saves: the file appears, then the host reports the store.
    QFile file(host->path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(made->projectStored()) << "the section held the other project's session";
    EXPECT_EQ(sectionSession(host), std::int64_t(fresh));
    made->release();

    ZuMox3HostProject* reopened = mirror(host);
    EXPECT_EQ(reopened->projectSession(), fresh);
    EXPECT_TRUE(reopened->isSessionStored());
    reopened->release();
}

TEST_F(HostProjectTest, ANeverSavedProjectKeepsItsSessionOverActivations)
{
    SimHost::SimProject* host = project("new", false);
    ZuMox3HostProject* made = mirror(host);
    const std::uint64_t own = made->projectSession();

    made->activate();
    made->deactivate();
    made->activate();
    EXPECT_EQ(made->projectSession(), own);
    EXPECT_FALSE(made->isSessionStored());

    // A section copied in meanwhile does not take over.
    made->deactivate();
    writeSection(host, kStored);
    made->activate();
    EXPECT_EQ(made->projectSession(), own);

    // Its own session written: kept, and still not stored with a file.
    made->setProjectSession(own + 1);
    made->deactivate();
    made->activate();
    EXPECT_EQ(made->projectSession(), own + 1);
    EXPECT_FALSE(made->isSessionStored());
    made->markSessionStored();
    EXPECT_TRUE(made->isSessionStored());
    made->release();
}

TEST_F(HostProjectTest, SessionWritesAndActivationReads)
{
    SimHost::SimProject* host = project("song", true);
    writeSection(host, kStored);
    ZuMox3HostProject* made = mirror(host);

    int mark = m_host->log().mark();
    made->setProjectSession(kStored);
    EXPECT_EQ(sectionWrites(mark), 0) << "the current session writes nothing";
    EXPECT_TRUE(made->isSessionStored());
    made->setRecordingSessionNumber(12);
    made->setProjectSession(77);
    // The mark still covers all three setters: the repeated session adds nothing, and the new
    // recording number and session together come to one setAttribute.
    EXPECT_EQ(sectionWrites(mark), 1);
    // A new session counts as not stored even though the file exists and the section already holds
    // it; projectStored() or markSessionStored() sets the flag.
    EXPECT_FALSE(made->isSessionStored());
    EXPECT_EQ(sectionSession(host), 77);

    made->activate();
    mark = m_host->log().mark();
    made->activate();
    EXPECT_TRUE(m_host->log().since(mark).isEmpty()) << "active already";
    made->deactivate();
    EXPECT_FALSE(made->isActive());
    // Changed behind the inactive mirror, which still has 77. The next activation brings in
    // kStored, because the file exists.
    writeSection(host, kStored);
    made->activate();
    EXPECT_EQ(made->projectSession(), std::uint64_t(kStored)) << "read again";
    EXPECT_TRUE(made->isSessionStored());
    made->release();
}

TEST_F(HostProjectTest, TasksAreListedOnceAndToldOverACopy)
{
    QStringList log;
    HostRecorder a("A", &log);
    HostRecorder b("B", &log);
    SimHost::SimProject* host = project("song", true);
    ZuMox3HostProject* made = mirror(host);
    made->addProjectTask(&a);
    made->addProjectTask(&a);
    made->addProjectTask(nullptr);
    made->addProjectTask(&b);
    EXPECT_EQ(made->projectTasks().size(), 2);

    // A task leaving while told, taking the other with it.
    a.onNextCall([&] {
        made->removeProjectTask(&a);
        made->removeProjectTask(&b);
    });
    // Only A is told. Its callback empties the list in the middle of the round: the walk goes on
    // over the copy, but B is no longer listed and is skipped, so a removed task gets no late
    // call.
    made->projectStored();
    EXPECT_EQ(log, QStringList{"A stored song"});
    EXPECT_TRUE(made->projectTasks().isEmpty());

    made->addProjectTask(&a);
    made->addProjectTask(&b);
    log.clear();
    made->trackWillRemove(nullptr);
    made->detachTasks();
    EXPECT_EQ(log, (QStringList{"A trackRemoved", "B trackRemoved", "A detached song", "B detached song"}));
    EXPECT_TRUE(made->projectTasks().isEmpty());
    made->release();
}

TEST_F(HostProjectTest, OnlyChangeCodeOneTellsTheTasksActiveOrNot)
{
    QStringList log;
    HostRecorder task("T", &log);
    SimHost::SimProject* host = project("song", true);
    ZuMox3HostProject* made = mirror(host);
    made->addProjectTask(&task);
    struct Row
    {
        std::int32_t code;
        bool active;
        QStringList expected;
    };
    // The mirror stays active once a row activates it, so the inactive rows have to come first.
    for (const Row& row : {Row{1, false, {"T changed song"}}, Row{2, false, {}}, Row{1, true, {"T changed song"}}}) {
        if (row.active)
            made->activate();
        log.clear();
        m_host->edit(host, row.code);
        m_host->flush();
        EXPECT_EQ(log, row.expected) << row.code;
    }
    // Another host object's change is not the project's.
    auto* other = project("other", true);
    log.clear();
    // Code 1 would tell the task if the object were the project's own, so only the object decides
    // here.
    made->notifyChange(other->unknown(), 1);
    EXPECT_TRUE(log.isEmpty());
    made->release();
}

TEST_F(HostProjectTest, NamesAndPathsComeFromTheHostOrStayEmpty)
{
    SimHost::SimProject* host = project("song", true);
    host->setFolder(m_dir.path());
    host->pool()->setFolder(m_dir.filePath("media"));
    ZuMox3HostProject* made = mirror(host);
    EXPECT_EQ(made->projectName(), "song");
    EXPECT_EQ(made->projectFilePath(), host->path());
    EXPECT_EQ(made->projectFolderPath(), m_dir.path());
    EXPECT_EQ(made->mediaPoolFolderPath(), m_dir.filePath("media"));
    made->release();

    // A path of 2000 units does not fit the buffer: empty, and the file counts as missing.
    SimHost::SimProject* deep = project("deep", false);
    deep->setPath(QString(2000, QLatin1Char('d')));
    // The section is there, so a fresh session can only be due to the unusable path.
    writeSection(deep, kStored);
    made = mirror(deep);
    EXPECT_EQ(made->projectFilePath(), QString());
    EXPECT_EQ(made->projectFolderPath(), QString()) << "no folder";
    EXPECT_EQ(made->mediaPoolFolderPath(), QString()) << "the pool has no folder";
    EXPECT_NE(made->projectSession(), std::uint64_t(kStored));
    made->release();

    // No host project at all.
    made = mirror(nullptr);
    EXPECT_EQ(made->projectName(), "not available");
    EXPECT_EQ(made->projectFilePath(), QString());
    EXPECT_EQ(made->projectSession(), 0u);
    EXPECT_EQ(made->hostMediaPool(), nullptr);
    // Without a host project the session starts at 0 and not at a fresh number. A written one is
    // kept by the mirror alone, as there is no host object to hold it.
    made->setProjectSession(5);
    EXPECT_EQ(made->projectSession(), 5u);
    made->release();
}

TEST_F(HostProjectTest, OneMediaProjectAdapterRegisteredAsTask)
{
    SimHost::SimProject* host = project("song", true);
    ZuMox3HostProject* made = mirror(host);
    ZuMox3HostMediaProjectAdapter* adapter = made->mediaProjectAdapter(nullptr);
    ASSERT_NE(adapter, nullptr);
    // The pointer is just a value other than null and must never be dereferenced. Asking again
    // through the other method gives the first adapter, with the validator it was made with.
    EXPECT_EQ(made->hostMediaProjectAdapter(reinterpret_cast<QValidator*>(0x1)), adapter);
    EXPECT_EQ(adapter->validator(), nullptr) << "a later validator is ignored";
    EXPECT_EQ(made->projectTasks(), QList<IZuHostProjectTask*>{adapter});
    EXPECT_EQ(adapter->hostProject(), made);
    made->release();
}

TEST_F(HostProjectTest, WithoutAHostProjectTrackOperationsAnswerEmpty)
{
    ZuMox3HostProject* made = mirror(nullptr);
    EXPECT_EQ(made->rootFolder(), nullptr);
    // An edit is made even without a host project, so the calls below get a real one and it is the
    // absent project that makes them answer null.
    IZuHostProjectEdit* edit = made->createProjectEdit();
    EXPECT_EQ(made->createAudioTrack("a", 2, edit, 1), nullptr);
    EXPECT_EQ(made->createFolderTrack("f", edit, 1), nullptr);
    EXPECT_EQ(made->createMidiTrack("m", edit, 1), nullptr);
    EXPECT_TRUE(made->topLevelTracks(IZuHostProject::kAllTracks).isEmpty());
    EXPECT_TRUE(made->allTracks(IZuHostProject::kAllTracks).isEmpty());
    EXPECT_TRUE(made->allMedia().isEmpty());
    EXPECT_EQ(made->findMedia(1), nullptr);
    EXPECT_EQ(made->findTrackByUniqueId(1), nullptr);
    EXPECT_FALSE(made->removeTrack(nullptr));
    made->activate();
    made->rebuildTracks();
    edit->release();
    made->release();
}

} // namespace
