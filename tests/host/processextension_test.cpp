// The in-host process object against the simulated host and the local
// cloud service: which host project it follows, what it answers the
// project views and the host, and the synchronisation's questions.
#include "processfixture.h"

#include "audio/files/zumediafile.h"
#include "cloud/zumediaprojectclient.h"
#include "cova/shell/covaprocessextension.h"
#include "framework/qguivalue.h"
#include "host/media/izuhostmedia.h"
#include "host/component/zumox3componentinstance.h"
#include "host/media/zumox3hostmediapool.h"
#include "host/project/zumox3hostproject.h"
#include "host/project/zumox3hosttrack.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojectextension.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediatrack.h"
#include "midi/zumidievent.h"
#include "midi/zumidifilereader.h"
#include "simhost/simclip.h"
#include "simhost/simhost.h"
#include "simhost/simlog.h"
#include "simhost/simproject.h"
#include "simhost/simprojectmanager.h"
#include "simhost/simtrack.h"
#include "support/cloudsession.h"
#include "support/testboxes.h"
#include "support/testprint.h"
#include "support/testwait.h"
#include "host/hostapi/ihostcommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include <functional>
#include <thread>

using orvanta::test::CloudSession;
using SimHost::SimProject;

namespace {

// CloseCheck compares the whole text, and the project name is part of it, so the host project in
// that test has to be opened as "song".
constexpr char kSaveText[] = "You need to save your project 'song' to finalize cloud connection.";

} // namespace

// Tests here run as tables whose rows share one host and one process object, so a row starts from
// the state the row before it left. The helpers read what a call left behind: commands in the host
// log and message boxes in the box list. Both lists keep growing, so a test notes the position
// before the call and looks only at what came after it.
class ProcessExtensionTest : public ProcessFixture
{
protected:
    // Gives null while there is no client, so a test has to check the value once before it goes on
    // to dereference it.
    QGuiValue* createProjectValue() const
    {
        return client() ? client()->valueById(ZuMediaProjectClient::kCreateProject) : nullptr;
    }
    // Counts the commands logged after the mark. Take the mark after a row's preparation, or the
    // commands of the preparation count too.
    int hostCommands(int mark) const { return m_host->log().since(mark, QStringLiteral("executeCommand")).size(); }
    // The boxes shown after the first ones: none for an empty text, else
    // one "Info" box with the text.
    static void expectInfoBox(int shown, const QString& text)
    {
        // Skipping the first "shown" boxes leaves those of the call under test, so the count has
        // to be taken before that call.
        const QList<ZuBoxRequest> boxes = orvanta::test::shownBoxes().mid(shown);
        // The ASSERT keeps first() from running on an empty list. It leaves only this helper, so
        // the calling loop still goes on to its next row.
        ASSERT_EQ(boxes.size(), text.isEmpty() ? 0 : 1);
        if (!text.isEmpty()) {
            EXPECT_EQ(boxes.first().title, QStringLiteral("Info"));
            EXPECT_EQ(boxes.first().text, text);
        }
    }
};

TEST_F(ProcessExtensionTest, TheObjectIsATaskOfTheActiveProjectOnly)
{
    SimProject* first = openSavedProject(QStringLiteral("first"));
    ASSERT_EQ(initialize(), Tarvik::kResultOk);
    // Null until the second step opens the project. The lambdas capture by reference and so see
    // each later change.
    SimProject* second = nullptr;
    struct Step
    {
        const char* name;
        std::function<void()> act;
        // A function and not a plain pointer, because "second" has no value yet when the table is
        // built.
        std::function<SimProject*()> attached;
    };
    const Step steps[] = {
        {"attached at set-up", [] {}, [&] { return first; }},
        {"a second project activated", [&] { second = openSavedProject(QStringLiteral("second")); },
         [&] { return second; }},
        {"the first activated again", [&] { m_host->projectManager()->activate(first); }, [&] { return first; }},
        // A deactivated mirror that lives on must not keep the object.
        {"deactivated", [&] { m_host->projectManager()->deactivate(); }, [] { return nullptr; }},
        {"activated after none", [&] { m_host->projectManager()->activate(second); }, [&] { return second; }},
        {"closed",
         [&] {
             m_host->projectManager()->close(second);
             // Cleared with the close, so the check loop and the expected value no longer use the
             // pointer of the closed project.
             second = nullptr;
         },
         [] { return nullptr; }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        // Read after act(), since act() may just have assigned the project that is expected.
        SimProject* expected = step.attached();
        EXPECT_EQ(process()->attachedHostProject(), static_cast<IZuHostProject*>(mirror(expected)));
        // Both projects are checked, not just the expected one: a task left behind on the project
        // that was active before would otherwise go unnoticed. After "the first activated again",
        // for example, first must have the task and second must not.
        for (SimProject* project : {first, second}) {
            ZuMox3HostProject* projectMirror = mirror(project);
            // A project without a mirror has no task list to look at and is skipped.
            if (projectMirror) {
                EXPECT_EQ(isTaskOf(projectMirror), project == expected) << qPrintable(projectMirror->projectName());
            }
        }
    }
}

TEST_F(ProcessExtensionTest, HostStateZeroAndOneSetUpOnce)
{
    SimProject* song = openSavedProject(QStringLiteral("song"));
    ASSERT_EQ(initialize(), Tarvik::kResultOk);
    // Kept to compare by address: a set-up that ran again and made a new client would show as a
    // different pointer.
    ZuMediaProjectClient* made = client();
    ASSERT_NE(made, nullptr);
    ASSERT_NE(process()->messageCenter(), nullptr);
    // These states arrive after initialize() has already done the set-up, so none of them may
    // replace the client, move the object to another project or register it again.
    for (int state : {0, 1, 2}) {
        m_instance->setHostState(state, 0, 0);
        EXPECT_EQ(client(), made) << state;
        EXPECT_EQ(process()->attachedHostProject(), static_cast<IZuHostProject*>(mirror(song))) << state;
        // A second registration would give 2 here and a lost one 0, which the attached project
        // alone would not reveal.
        EXPECT_EQ(mirror(song)->projectTasks().count(static_cast<IZuHostProjectTask*>(process())), 1) << state;
    }
}

// The create command has to be enabled exactly when there is an active host project whose session
// is not the open cloud project. The steps walk through that condition in order, each building on
// the last.
TEST_F(ProcessExtensionTest, CreateProjectOnlyForAHostProjectThatIsNotTheOpenCloudProject)
{
    ASSERT_EQ(initialize(), Tarvik::kResultOk);
    ASSERT_NE(createProjectValue(), nullptr);
    constexpr quint64 kCloudId = 4711;
    SimProject* song = nullptr;
    struct Step
    {
        const char* name;
        std::function<void()> act;
        bool enabled;
    };
    const Step steps[] = {
        {"no host project", [] {}, false},
        {"a host project", [&] { song = openSavedProject(QStringLiteral("song")); }, true},
        {"its session is the open project's id",
         [&] {
             auto* open = new ZuMediaProject;
             // The open project and the host project's session get the same id, 4711, before the
             // host project is activated again, so the activation already finds both in place.
             open->setProjectId(qint64(kCloudId));
             ZuMediaProjectHandler::instance()->setProject(open);
             mirror(song)->setProjectSession(kCloudId);
             m_host->projectManager()->activate(song);
         },
         false},
        {"released by another cloud project", [&] { process()->releaseHostProject(kCloudId + 1); }, false},
        {"released by the open one", [&] { process()->releaseHostProject(kCloudId); }, true},
        {"deactivated", [&] { m_host->projectManager()->deactivate(); }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(createProjectValue()->isEnabled(), step.enabled);
    }
    // The release has set the session back to 0, and the later deactivation has not brought the
    // old id back.
    EXPECT_EQ(mirror(song)->projectSession(), 0u);
}

// The warning is due only when all conditions meet: a project is given, its session belongs to a
// local cloud project, that session is not yet stored, and the user is logged in. Each row without
// a box takes one of these away.
TEST_F(ProcessExtensionTest, CloseCheck)
{
    SimProject* song = openSavedProject(QStringLiteral("song"));
    ASSERT_EQ(initialize(), Tarvik::kResultOk);
    ASSERT_TRUE(logIn(QLatin1String(CloudSession::kAlice)));
    // Without a local copy on disk no session could match, and the rows that expect a box would
    // fail.
    ASSERT_TRUE(writeLocalCopy());
    const quint64 id = quint64(seededProjectId());
    struct Case
    {
        const char* name;
        std::function<IZuHostProject*()> prepare;
        int answer; // 0: no box expected
        bool canClose;
    };
    const Case cases[] = {
        {"no project", [] { return nullptr; }, 0, true},
        {"no local project of the session",
         [&] {
             // An id 1000 above the seeded one belongs to no local project, so the project may
             // close without a question.
             mirror(song)->setProjectSession(id + 1000);
             return mirror(song);
         },
         0, true},
        {"a match answered Ok",
         [&] {
             mirror(song)->setProjectSession(id);
             return mirror(song);
         },
         QMessageBox::Ok, false},
        {"a match answered Ignore", [&] { return mirror(song); }, QMessageBox::Ignore, true},
        {"the session is stored",
         [&] {
             // Storing the host project saves the session with it, so there is nothing left to
             // warn about.
             m_host->projectManager()->store(song);
             return mirror(song);
         },
         0, true},
        {"logged out",
         [&] {
             // The row before stored this id. Going through 0 makes the session a fresh change
             // again, so it is the logout and not the stored state that keeps the box away.
             mirror(song)->setProjectSession(0);
             mirror(song)->setProjectSession(id);
             client()->logout();
             return mirror(song);
         },
         0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IZuHostProject* project = c.prepare();
        // Taken after prepare(), so a box shown by the preparation is not counted.
        const int shown = orvanta::test::shownBoxes().size();
        // The answer has to be queued before the call, because the box opens and is answered
        // inside it.
        if (c.answer)
            orvanta::test::answerNextBox(c.answer);
        EXPECT_EQ(process()->canCloseHostProject(project, 0, 0), c.canClose);
        const QList<ZuBoxRequest> boxes = orvanta::test::shownBoxes().mid(shown);
        ASSERT_EQ(boxes.size(), c.answer ? 1 : 0);
        if (c.answer) {
            EXPECT_EQ(boxes.first().title, QStringLiteral("Orvanta"));
            EXPECT_EQ(boxes.first().text, QLatin1String(kSaveText));
            // Ok is the only standard button. Ignore is requested separately as the extra button,
            // so the two are compared in separate fields.
            EXPECT_EQ(boxes.first().buttons, int(QMessageBox::Ok));
            EXPECT_EQ(boxes.first().extraButton, int(QMessageBox::Ignore));
        }
    }
}

// An empty name has two causes that must stay apart: without a host project it comes silently,
// with an unsaved one it comes with a box naming the project.
TEST_F(ProcessExtensionTest, CloudProjectNameComesFromASavedHostProject)
{
    ASSERT_EQ(initialize(), Tarvik::kResultOk);
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        QString answer;
        QString box;
    };
    // The rows open projects without closing the earlier ones, so "song" is opened while "draft"
    // still exists, and the answer must follow the newly opened project.
    const Case cases[] = {
        {"no host project", [] {}, QString(), QString()},
        {"unsaved", [&] { m_host->projectManager()->open(QStringLiteral("draft")); }, QString(),
         QStringLiteral("You need to save your active project 'draft'")},
        {"saved", [&] { openSavedProject(QStringLiteral("song")); }, QStringLiteral("song"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        const int shown = orvanta::test::shownBoxes().size();
        if (!c.box.isEmpty())
            orvanta::test::answerNextBox(QMessageBox::Ok);
        EXPECT_EQ(process()->cloudProjectName(), c.answer);
        expectInfoBox(shown, c.box);
    }
}

TEST_F(ProcessExtensionTest, PrepareCloudConnection)
{
    ASSERT_EQ(initialize(), Tarvik::kResultOk);
    ASSERT_TRUE(logIn(QLatin1String(CloudSession::kAlice)));
    ZuMediaProjectClient* cloud = client();
    // A cloud project document whose link names an existing host file.
    const QString hostFile = m_dir.filePath(QStringLiteral("linked.prj"));
    // Only the existence of the file matters, so it stays empty. The temporary QFile closes it at
    // the end of the statement.
    QFile(hostFile).open(QIODevice::WriteOnly);
    const QString linkedDocument = m_dir.filePath(QStringLiteral("linked.mediaprj"));
    {
        auto* document = new ZuMediaProject;
        document->setName(QStringLiteral("linked"));
        document->addMemberFolder(cloud->userName(), cloud->userId());
        // The host path is kept in the extension that belongs to this user, so it is found and
        // later read under the same name and id the client is logged in with.
        ZuMediaProjectExtension* extension =
            ZuMediaProject::findOrCreateTrackExtension(document, cloud->userName(), cloud->userId());
        ASSERT_NE(extension, nullptr);
        extension->addPath(cloud->userName(), hostFile, m_dir.path(), 42);
        document->setFilePath(linkedDocument);
        ASSERT_TRUE(document->save(QStringLiteral("xml"), ZuMediaProjectHandler::instance()));
        // The rows work with the saved document on disk, so the object in memory can go once
        // save() has succeeded.
        document->release();
    }
    // No document is ever written at this path, so there is no link to a host file and the answer
    // depends on the active host project alone.
    const QString unlinked = m_dir.filePath(QStringLiteral("missing.mediaprj"));
    const QString create = QStringLiteral("You need to create and save a project to sync to a cloud project.");
    const QString save = QStringLiteral("You need to save your project to connect to a cloud project");
    const QString connected = QStringLiteral(
        "Your current song project is already connected to a Cloud project. Please create a new empty one.");
    SimProject* song = nullptr;
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        QString document;
        bool answer;
        // Number of commands the host is asked to execute, not the number that succeed.
        int commands;
        QString box;
    };
    // The order matters. The second row starts without a host project and expects 2 commands, File
    // New and File Save. The project exists after that but is still unsaved, hence the save text
    // and the answer false. The third row then closes this project.
    const Case cases[] = {
        {"a linked existing file asks the host nothing", [] {}, linkedDocument, true, 0, QString()},
        {"no project: File New, then unsaved: File Save", [] {}, unlinked, false, 2, save},
        {"no project and File New brings none",
         [&] {
             m_host->projectManager()->close(m_host->projectManager()->active());
             // The host no longer offers its command interface, so 0 commands arrive and no
             // project appears. It stays switched off for the rows that follow, which expect 0
             // commands as well.
             m_host->disable(Tarvik::IHostCommands::iid);
         },
         unlinked, false, 0, create},
        {"already connected",
         [&] {
             song = openSavedProject(QStringLiteral("song"));
             // A session other than 0 marks the project as connected. The last row sets the same
             // project back to 0 and gets the answer true without a box.
             mirror(song)->setProjectSession(quint64(seededProjectId()));
         },
         unlinked, false, 0, connected},
        {"a saved project of its own", [&] { mirror(song)->setProjectSession(0); }, unlinked, true, 0, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        // The mark and the box count are taken after prepare(), which may itself open, save or
        // close projects.
        const int mark = m_host->log().mark();
        const int shown = orvanta::test::shownBoxes().size();
        if (!c.box.isEmpty())
            orvanta::test::answerNextBox(QMessageBox::Ok);
        EXPECT_EQ(process()->prepareCloudConnection(c.document), c.answer);
        EXPECT_EQ(hostCommands(mark), c.commands);
        expectInfoBox(shown, c.box);
    }
}

// A host project "song" with an audio event on "Bass" and a MIDI part on
// "Keys", and a connected cloud project whose clips carry their media ids.
class ClipCopyTest : public ProcessExtensionTest
{
protected:
    // The host side comes first because the cloud clips need the ids of the host media, and these
    // exist only once the tracks have been read. The cloud project is opened last, when its clips
    // already carry the ids.
    void SetUp() override
    {
        ProcessExtensionTest::SetUp();
        m_song = openSavedProject(QStringLiteral("song"));
        ASSERT_EQ(initialize(), Tarvik::kResultOk);
        m_bass = m_host->addTrack(m_song->arrangement(), "audio", QStringLiteral("Bass"));
        SimHost::SimTrack* bass = m_bass;
        SimHost::SimTrack* keys = m_host->addTrack(m_song->arrangement(), "midi", QStringLiteral("Keys"));
        // The mirror has to know both new tracks before their contents can be read through
        // allTracks() below.
        mirror(m_song)->rebuildTracks();
        m_takePath = m_dir.filePath(QStringLiteral("take.wav"));
        QFile take(m_takePath);
        // The file is written before the event is read, since an event whose file is missing ends
        // up waiting in the media pool, as addWaitingEvent() shows.
        ASSERT_TRUE(take.open(QIODevice::WriteOnly));
        take.write("RIFF");
        take.close();
        m_clip = m_host->makeClip(QStringLiteral("take"), m_takePath);
        m_host->addEvent(m_song->arrangement()->contextOf(bass), QStringLiteral("take"), m_clip, 1.0, 3.0);
        SimHost::SimEvent* part =
            m_host->addPart(m_song->arrangement()->contextOf(keys), QStringLiteral("Lead"), 0.0, 4.0);
        // Two notes on purpose: the export test counts the notes in the written MIDI file and
        // expects 2.
        m_host->addNote(part, 0, 60, 100, 0.5, 1.0);
        m_host->addNote(part, 0, 64, 90, 1.0, 2.0);
        for (IZuHostTrack* track : mirror(m_song)->allTracks(IZuHostProject::kAllTracks))
            track->updateFromHost();
        m_host->flush();
        for (IZuHostMedia* media : mirror(m_song)->allMedia()) {
            if (media->mediaKind() == IZuHostMedia::kAudioEvent)
                m_event = media;
            if (media->mediaKind() == IZuHostMedia::kMidiPart)
                m_part = media;
        }
        ASSERT_NE(m_event, nullptr);
        ASSERT_NE(m_part, nullptr);
        // Clips are matched to host media by this id, and 0 is what the tests give a clip that
        // belongs to none.
        ASSERT_NE(m_event->mediaId(), 0);

        m_project = new ZuMediaProject;
        m_project->setName(QLatin1String(CloudSession::kProjectName));
        m_project->setProjectFolder(m_dir.filePath(QStringLiteral("cloud")));
        m_project->setCurrentUser(QStringLiteral("alice"), 1);
        m_project->addMemberFolder(QStringLiteral("alice"), 1);
        ZuMediaTrack* folder = m_project->findMemberFolder(QStringLiteral("alice"), 1);
        ASSERT_NE(folder, nullptr);
        ZuMediaTrack* audio = folder->createSubTrack(ZuMediaTrack::kAudio, nullptr, 0);
        ZuMediaTrack* midi = folder->createSubTrack(ZuMediaTrack::kMidi, nullptr, 0);
        addClip(audio, ZuMediaFile::kAudio, QStringLiteral("audio/alice/take.wav"), m_event->mediaId());
        addClip(midi, ZuMediaFile::kMidi, QStringLiteral("midi/alice/Lead.mid"), m_part->mediaId());
        // No host media has this id yet. Opening the project below creates an offline one for it,
        // which the first clip test looks up by the same id.
        addClip(audio, ZuMediaFile::kAudio, QStringLiteral("audio/alice/gone.wav"), kGoneId);
        ZuMediaProjectHandler::instance()->setProject(m_project);
        ASSERT_EQ(process()->connectedProject(), m_project);
        // Added after the project went into the host: no host media of its id.
        addClip(audio, ZuMediaFile::kAudio, QStringLiteral("audio/alice/late.wav"), kLateId);
        // Comes after the clip is added, so that whatever the object takes from the project at the
        // undo point already includes late.wav.
        m_project->addUndoPoint(QStringLiteral("late"));
    }
    void TearDown() override
    {
        // Null when SetUp() stopped at an earlier ASSERT, because TearDown() runs even then. The
        // reference is given back before the base class takes its part down.
        if (m_clip)
            m_clip->release();
        ProcessExtensionTest::TearDown();
    }
    // The media id is the only link between the cloud clip and the host media. Their file paths
    // may differ completely.
    static void addClip(ZuMediaTrack* track, int type, const QString& file, std::int64_t mediaId)
    {
        ZuMediaClip* clip = track->createClip(type);
        clip->setMediaFile(file);
        clip->mediaIds().mediaID = quint64(mediaId);
    }
    // A user's event on Bass whose file "<name>.wav" is missing: the host
    // media waiting in the pool, or null.
    IZuHostMedia* addWaitingEvent(const QString& name)
    {
        const QString path = m_dir.filePath(name + QStringLiteral(".wav"));
        SimHost::SimClip* clip = m_host->makeClip(name, path);
        m_host->addEvent(m_song->arrangement()->contextOf(m_bass), name, clip, 4.0, 6.0);
        // Gives back the reference from makeClip(). Unlike m_clip, this clip is not used again by
        // the test.
        clip->release();
        for (IZuHostTrack* track : mirror(m_song)->allTracks(IZuHostProject::kAudioTrack))
            track->updateFromHost();
        m_host->flush();
        // The pool lists the media still waiting for a file, so a match on the path also proves
        // that the event is waiting.
        for (IZuHostMedia* media : mirror(m_song)->hostMediaPool()->mediaPoolListeners()) {
            if (media->filePath() == path)
                return media;
        }
        return nullptr;
    }
    QString cloudPath(const QString& name) const { return m_project->projectFolder() + QLatin1Char('/') + name; }

    static constexpr std::int64_t kGoneId = 987654321;
    static constexpr std::int64_t kLateId = 987654322;

    SimProject* m_song = nullptr;
    SimHost::SimClip* m_clip = nullptr;
    SimHost::SimTrack* m_bass = nullptr;
    QString m_takePath;
    IZuHostMedia* m_event = nullptr;
    IZuHostMedia* m_part = nullptr;
    ZuMediaProject* m_project = nullptr;
};

TEST_F(ClipCopyTest, AnswersOnAnotherThreadFromTheClipsOfTheConnectedProject)
{
    // For example "<dir>/song/midi/" followed by the part's own file path: the export goes below
    // the folder of the host project, not into the cloud folder.
    const QString exported =
        QStringLiteral("%1/midi/%2").arg(m_dir.filePath(QStringLiteral("song")), m_part->filePath());
    IZuHostMedia* placed = mirror(m_song)->findMedia(std::uint64_t(kGoneId));
    ASSERT_NE(placed, nullptr);
    const QString offline = placed->filePath();
    ASSERT_FALSE(offline.isEmpty());
    ASSERT_FALSE(QFile::exists(offline));
    // Makes sure that the file read at the end was written by the call under test.
    QFile::remove(exported);
    struct Target
    {
        const char* name;
        QString path;
        QString answer;
    };
    // A target always gets a usable path: where no host file applies, the path comes back as it
    // was given. A source without host media gets an empty answer instead.
    const Target targets[] = {
        {"a clip on an audio track: the host media's file", cloudPath(QStringLiteral("audio/alice/take.wav")),
         m_takePath},
        {"a clip on a MIDI track: the path itself", cloudPath(QStringLiteral("midi/alice/Lead.mid")),
         cloudPath(QStringLiteral("midi/alice/Lead.mid"))},
        {"a clip the project's apply placed offline: the host media's file",
         cloudPath(QStringLiteral("audio/alice/gone.wav")), offline},
        {"no host media of the clip's id", cloudPath(QStringLiteral("audio/alice/late.wav")),
         cloudPath(QStringLiteral("audio/alice/late.wav"))},
        {"no clip", QStringLiteral("/elsewhere/other.wav"), QStringLiteral("/elsewhere/other.wav")},
    };
    struct Source
    {
        const char* name;
        QString media;
        QString answer;
        bool exported;
    };
    const Source sources[] = {
        {"an audio clip: the host media's file", QStringLiteral("audio/alice/take.wav"), m_takePath, false},
        {"a MIDI part: exported below the host project", QStringLiteral("midi/alice/Lead.mid"), exported, true},
        {"a clip placed offline: the host media's file", QStringLiteral("audio/alice/gone.wav"), offline, false},
        {"no host media of the clip's id", QStringLiteral("audio/alice/late.wav"), QString(), false},
        {"no clip", QStringLiteral("audio/alice/other.wav"), QString(), false},
    };
    // Filled by the other thread and read here only after join(), so the two threads never use the
    // lists at the same time.
    QStringList targetAnswers;
    QList<QPair<QString, bool>> sourceAnswers;
    std::thread sync([&] {
        for (const Target& t : targets)
            targetAnswers << process()->hostTargetFile(t.path);
        for (const Source& s : sources) {
            // Reset for each source, so that the true from the MIDI part cannot carry over to the
            // next row.
            bool flag = false;
            const QString answer = process()->mediaSourceFile(s.media, flag);
            sourceAnswers.append({answer, flag});
        }
    });
    sync.join();
    // value() gives an empty answer for a missing entry, so a list that is too short fails the
    // comparison instead of reading past its end.
    for (int i = 0; i < int(std::size(targets)); ++i)
        EXPECT_EQ(targetAnswers.value(i), targets[i].answer) << targets[i].name;
    for (int i = 0; i < int(std::size(sources)); ++i) {
        EXPECT_EQ(sourceAnswers.value(i).first, sources[i].answer) << sources[i].name;
        EXPECT_EQ(sourceAnswers.value(i).second, sources[i].exported) << sources[i].name;
    }
    ZuMidiFileReader reader;
    ASSERT_TRUE(reader.read(exported)) << "a Standard MIDI File with the part's notes";
    int notes = 0;
    // Counts the starts of notes only. A note has an end as well, and counting both would give
    // more than the 2 notes of the part.
    for (const ZuMidiEvent* event : reader.events())
        notes += event->isNote() && !event->isNoteOff() ? 1 : 0;
    EXPECT_EQ(notes, 2);
}

// The GUI thread edits the project while the synchronisation asks: the
// answers come from the copy, never from the project being changed.
TEST_F(ClipCopyTest, QuestionsWhileTheProjectChanges)
{
    constexpr int kEdits = 40;
    constexpr int kQuestions = 200;
    // Taken before the first edit, as the base for the final count.
    const int clips = process()->clipCopySnapshot().clips().size();
    const QString take = cloudPath(QStringLiteral("audio/alice/take.wav"));
    QStringList answers;
    std::thread sync([&] {
        for (int i = 0; i < kQuestions; ++i) {
            bool flag = false;
            // The asked clip is never touched by the edits, so its answer must be the same all 200
            // times, whichever state of the project the copy shows.
            answers << process()->hostTargetFile(take);
            process()->mediaSourceFile(QStringLiteral("audio/alice/take.wav"), flag);
        }
    });
    ZuMediaTrack* folder = m_project->findMemberFolder(QStringLiteral("alice"), 1);
    for (int i = 0; i < kEdits; ++i) {
        ZuMediaTrack* track = folder->createSubTrack(ZuMediaTrack::kAudio, nullptr, 0);
        // The id 0 ties the new clip to no host media, so the edits change the clip list but not
        // the answer for take.wav.
        addClip(track, ZuMediaFile::kAudio, QStringLiteral("audio/alice/new%1.wav").arg(i), 0);
        m_project->addUndoPoint(QStringLiteral("edit %1").arg(i));
    }
    sync.join();
    EXPECT_EQ(answers.size(), kQuestions);
    // Every answer has to be the host file. One empty or cloud path from a half-changed project
    // would lower the count.
    EXPECT_EQ(answers.count(m_takePath), kQuestions);
    // Each of the 40 edits adds one clip and then an undo point, and the copy has to hold them all
    // once the loop is done.
    EXPECT_EQ(process()->clipCopySnapshot().clips().size(), clips + kEdits);
}

// A host event whose file was missing waits in the host media pool; the
// synchronisation's copy reloads it on the GUI thread, never on its own.
TEST_F(ClipCopyTest, ACopiedFileReloadsWaitingMediaOnTheGuiThread)
{
    const QString arriving = m_dir.filePath(QStringLiteral("bob.wav"));
    IZuHostMedia* bob = addWaitingEvent(QStringLiteral("bob"));
    ASSERT_NE(bob, nullptr);
    ZuMox3HostMediaPool* pool = mirror(m_song)->hostMediaPool();
    // Asks the pool anew at each call, so it can be used both for the check before the reload and
    // as the condition to wait for.
    auto waiting = [pool, bob] { return pool->mediaPoolListeners().contains(bob); };
    QFile file(arriving);
    // The file appears only now, after the event was read without it, as a finished copy would.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF");
    file.close();

    const int mark = m_host->log().mark();
    std::thread sync([&] { process()->mediaFileCopied(arriving); });
    sync.join();
    // join() does not run the event loop of this thread, so a reload handed over to it is still
    // pending here. The wait below runs the loop and lets it happen.
    EXPECT_TRUE(waiting()) << "nothing reloads on the synchronisation thread";
    EXPECT_TRUE(m_host->log().since(mark, QStringLiteral("setName")).isEmpty());
    EXPECT_TRUE(orvanta::test::spinUntil([&] { return !waiting(); }));
    EXPECT_EQ(m_host->log().since(mark, QStringLiteral("setName")).size(), 1);
    // The comparison is case-sensitive: this way ends in "file", while the reload after a download
    // ends in "File".
    EXPECT_TRUE(m_host->log().since(mark, QStringLiteral("setName")).value(0).endsWith(QStringLiteral("Reload Media file")));
}

// A downloaded file reloads the waiting host media whose id its clip in
// the connected project carries, wherever the member's folder puts it.
TEST_F(ClipCopyTest, ADownloadedFileReloadsTheWaitingMediaOfItsClip)
{
    IZuHostMedia* riff = addWaitingEvent(QStringLiteral("riff"));
    ASSERT_NE(riff, nullptr);
    ZuMox3HostMediaPool* pool = mirror(m_song)->hostMediaPool();
    m_project->addMemberFolder(QStringLiteral("bob"), 2);
    ZuMediaTrack* bobs = m_project->findMemberFolder(QStringLiteral("bob"), 2)->createSubTrack(ZuMediaTrack::kAudio,
                                                                                               nullptr, 0);
    // The clip lies in bob's folder and names a cloud path, while the host event expects riff.wav
    // directly in the test folder. Only the shared id leads from one to the other.
    addClip(bobs, ZuMediaFile::kAudio, QStringLiteral("audio/bob/riff.wav"), riff->mediaId());
    const QString downloaded = cloudPath(QStringLiteral("audio/bob/riff.wav"));
    // QFile creates no missing folders, so the path has to exist before the file is opened.
    QDir().mkpath(QFileInfo(downloaded).absolutePath());
    QFile file(downloaded);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF");
    file.close();
    struct Case
    {
        const char* name;
        QString localFile;
        bool waiting;
    };
    // The file that must change nothing comes first. After the matching one no media would be
    // waiting, and the row could no longer show anything.
    const Case cases[] = {
        {"another file", cloudPath(QStringLiteral("audio/bob/other.wav")), true},
        {"the clip's file", downloaded, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int mark = m_host->log().mark();
        // Called on the GUI thread, so the reload is expected to be complete on return, without
        // running the event loop as the copy test does.
        process()->mediaFileLoaded(m_project, c.localFile);
        EXPECT_EQ(pool->mediaPoolListeners().contains(riff), c.waiting);
        const QStringList named = m_host->log().since(mark, QStringLiteral("setName"));
        EXPECT_EQ(named.size(), c.waiting ? 0 : 1);
        if (!c.waiting) {
            EXPECT_TRUE(named.value(0).endsWith(QStringLiteral("Reload Media File")));
        }
    }
}

TEST_F(ClipCopyTest, ACopyReportedAsTheObjectGoesChangesNothing)
{
    // The report is made on another thread and joined without running the event loop, so its GUI
    // part is still pending when the object is terminated and released.
    std::thread sync([&] { process()->mediaFileCopied(m_takePath); });
    sync.join();
    ASSERT_EQ(terminate(), Tarvik::kResultOk);
    releaseInstance();
    // Lets events that are still pending run now that the object is gone. There is no expectation
    // after it: reaching the end is the test.
    orvanta::test::spinFor(0);
}

TEST_F(ProcessExtensionTest, LogInOpensTheLocalCopyOfTheHostProjectsSessionOnce)
{
    SimProject* song = openSavedProject(QStringLiteral("song"));
    ASSERT_EQ(initialize(), Tarvik::kResultOk);
    ASSERT_TRUE(logIn(QLatin1String(CloudSession::kAlice)));
    ASSERT_TRUE(seedDocument());
    ASSERT_TRUE(writeLocalCopy());
    // The log-in was needed only to seed the project and its local copy. Logging out makes the
    // first round a real change from logged out to logged in.
    client()->logout();
    // Set while logged out, so the session is already there when the log-in looks for a local copy
    // to open.
    mirror(song)->setProjectSession(quint64(seededProjectId()));
    QStringList messages;
    QObject::connect(client(), &ZuMediaProjectClient::newUserMessage, process(),
                     [&messages](const QString& text, int) { messages << text; });
    const QString synchronizing = QStringLiteral("Synchronizing project 'First Song'");
    const QString done = QStringLiteral("Synchronizing project 'First Song' done");
    struct Round
    {
        const char* name;
        std::function<bool()> logIn;
        int reports;
    };
    // The first round expects each message once. The second reports a log-in change while the
    // project is already open and expects none, with the same project still connected.
    const Round rounds[] = {
        {"logged in: the session's local copy is downloaded",
         [this] { return logIn(QLatin1String(CloudSession::kAlice)); }, 1},
        {"a log-in change while it is open", [this] { process()->loginChanged(); return true; }, 0},
    };
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.name);
        // Both rounds write to one list, so the messages of the first would otherwise count in the
        // second.
        messages.clear();
        ASSERT_TRUE(round.logIn());
        // count() compares whole strings, so the longer "done" message is not counted as a start.
        EXPECT_EQ(messages.count(synchronizing), round.reports);
        EXPECT_EQ(messages.count(done), round.reports);
        ZuMediaProject* open = ZuMediaProjectHandler::instance()->currentProject();
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->projectId(), seededProjectId());
        EXPECT_EQ(process()->connectedProject(), open);
    }
}
