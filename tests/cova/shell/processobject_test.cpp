// The process objects: what the base makes and tears down, its two
// interfaces, and the stand-alone object's panel values.
#include "audio/zutestaudio.h"
#include "audio/zutestaudiosys.h"
#include "support/cloudsession.h"
#include "support/testboxes.h"
#include "support/testenv.h"
#include "support/testfilesizelimit.h"

#include "audio/files/zumediafile.h"
#include "audio/zuaudiorenderscope.h"
#include "audio/zumetronome.h"
#include "audio/zutransport.h"
#include "cloud/zumediaprojectclient.h"
#include "cloudrequestlog.h"
#include "cloudservice.h"
#include "cova/shell/covaprocess.h"
#include "cova/shell/covaprocessextension.h"
#include "cova/social/covamessagecenter.h"
#include "framework/qguivalue.h"
#include "framework/zuapplicationbase.h"
#include "framework/zumenufactory.h"
#include "framework/zusettingsstore.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

using namespace orvanta::test;

namespace {

// Less than the smallest project file: a full disk.
constexpr rlim_t kFullDiskBytes = 64;

// The base on its own, as the two variants see it.
class BaseProcess : public CovaBaseProcess
{
public:
    explicit BaseProcess(ZuObject* owner)
        : CovaBaseProcess(QStringLiteral("BaseProcess"), owner)
    {
    }
};

// This is a running total for the session, so tests compare it with a value taken earlier and
// never with a fixed number.
int logouts()
{
    return CloudSession::instance()->successes(QStringLiteral("logout"));
}

// The transport and the audio system are in place before a test makes its process object, and the
// test releases that object before they go. Settings are cleared for each test, so a driver stored
// by one does not reach the next.
class ProcessObjectTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        CloudSession* session = CloudSession::instance();
        ASSERT_NE(session, nullptr);
        // The key is written once, before the first test makes a cloud client.
        ASSERT_TRUE(session->writeServiceKey());
    }

    // The projects and local copies of this suite's tests go with it.
    static void TearDownTestSuite()
    {
        // The session is tested and not asserted here, because this also runs when it could not be
        // started.
        if (CloudSession* session = CloudSession::instance())
            session->dropAddedProjects();
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ZuSettingsStore::open()->clear();
        m_transport = new ZuTransport;
        m_audio = new ZuTestAudioSys;
    }

    void TearDown() override
    {
        // The runner is global, and one test installs a runner that refers to its own local
        // variables, so it must not stay behind when a test ends early.
        ZuMenuFactory::setRunner({});
        // A chosen driver's device holds the system and stays registered otherwise.
        m_audio->close();
        m_audio->release();
        // A test may already have released the transport to run without one; it then leaves the
        // pointer null.
        if (m_transport)
            m_transport->release();
    }

    // A project of the shared handler with three selected clips on one
    // track, saved to a file of the folder.
    ZuMediaProject* openProject()
    {
        // The handler lives only as long as a process object, so callers must have made one first.
        // There is no check for null here.
        ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
        auto* project = new ZuMediaProject;
        project->setFilePath(m_dir.filePath(QStringLiteral("song.mediaprj")));
        handler->setProject(project);
        // The undo point comes before the edits, so there is a step to undo, and the track and
        // clips made after it leave the project modified.
        project->addUndoPoint(QStringLiteral("Clean"));
        ZuMediaTrack* track = project->createTrack(ZuMediaTrack::kVideo, nullptr, 0);
        for (int i = 0; i < 3; ++i) {
            ZuMediaClip* clip = track->createClip(ZuMediaFile::kVideo);
            // Erasing works on the selection, so the clips are marked here for the case that
            // expects three erasures.
            clip->setSelected(true);
        }
        return project;
    }

    QTemporaryDir m_dir;
    ZuTransport* m_transport = nullptr;
    ZuTestAudioSys* m_audio = nullptr;
};

TEST_F(ProcessObjectTest, BaseSetsTheProcessUpAndTearsItDown)
{
    // The names and the file suffix checked below are static values, read only once the process
    // object has been constructed.
    auto* process = new BaseProcess(nullptr);
    EXPECT_EQ(ZuApplicationBase::bundleIdentifier(), ZuApplicationBase::kBundleIdentifier);
    EXPECT_EQ(ZuApplicationBase::productNameString(), "Orvanta");
    EXPECT_EQ(ZuApplicationBase::applicationNameString(), "Orvanta");
    EXPECT_EQ(ZuMediaProjectClient::projectFileSuffix(), QStringLiteral(".mediaprj"));

    // Documents are compressed, then enciphered.
    QPointer<ZuMediaProjectHandler> handler = ZuMediaProjectHandler::instance();
    // The QPointer turns null when the handler is destroyed. After the release it therefore proves
    // destruction, while the check of instance() proves only that the handler is no longer
    // registered.
    ASSERT_NE(handler, nullptr);
    EXPECT_TRUE(handler->compress());
    EXPECT_TRUE(handler->encrypt());
    // The size shows the order of the two steps. 4000 equal bytes compress to well under 400, but
    // enciphered first they would hardly compress at all.
    const QByteArray text(4000, 'a');
    const QByteArray stored = handler->encode(text);
    EXPECT_LT(stored.size(), text.size() / 10);
    EXPECT_EQ(handler->decode(stored, true, true), text);
    // Comparing only the first 4000 bytes keeps trailing bytes alone from making the two differ:
    // the content itself must be unreadable with this flag off.
    EXPECT_NE(handler->decode(stored, false, true).left(text.size()), text);

    // The two interfaces by name; any other name goes to the node.
    EXPECT_EQ(process->qt_metacast("IZuProjectInfo"), static_cast<IZuProjectInfo*>(process));
    EXPECT_EQ(process->qt_metacast("IMediaClipCopy"), static_cast<IMediaClipCopy*>(process));
    EXPECT_EQ(process->qt_metacast("ZuGenericPlug"), static_cast<ZuGenericPlug*>(process));
    EXPECT_EQ(process->qt_metacast("IUnknownThing"), nullptr);

    // Media: nothing to supply, nothing to copy.
    bool replace = false;
    EXPECT_EQ(process->mediaSourceFile(QStringLiteral("audio/a.wav"), replace), QStringLiteral("audio/a.wav"));
    EXPECT_FALSE(replace);
    EXPECT_EQ(process->hostTargetFile(QStringLiteral("/x/a.wav")), QStringLiteral("/x/a.wav"));
    EXPECT_TRUE(process->prepareCloudConnection(QStringLiteral("/x/song.mediaprj")));
    EXPECT_FALSE(process->isHostMode());

    // The depth is read just before the release, so the difference of one comes from the teardown
    // alone. Nothing resumes the audio system afterwards.
    const int depth = m_audio->suspendDepth();
    process->release();
    EXPECT_EQ(handler, nullptr);
    EXPECT_EQ(ZuMediaProjectHandler::instance(), nullptr);
    EXPECT_EQ(m_audio->suspendDepth(), depth + 1);
}

TEST_F(ProcessObjectTest, OneClientHandedTheInterfaceOnEveryCall)
{
    auto* process = new BaseProcess(nullptr);
    // No client yet: no message centre either.
    process->createMessageCenter();
    EXPECT_EQ(process->messageCenter(), nullptr);
    // client() reports what exists without making one, while mediaProjectClient() below makes the
    // client on first use.
    EXPECT_EQ(process->client(), nullptr);

    ZuMediaProjectClient* client = process->mediaProjectClient();
    ASSERT_NE(client, nullptr);
    CloudService& service = CloudSession::instance()->service();
    // value(0) gives an empty string for an empty list, so a client without addresses fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(client->serverAddresses().value(0), service.serviceAddress());
    EXPECT_EQ(client->processInterface(), static_cast<IMediaClipCopy*>(process));
    // The interface is taken away to show that the next mediaProjectClient() call sets it again,
    // and not just the call that made the client.
    client->setProcessInterface(nullptr);
    EXPECT_EQ(process->mediaProjectClient(), client);
    EXPECT_EQ(client->processInterface(), static_cast<IMediaClipCopy*>(process));
    EXPECT_EQ(process->client(), client);

    process->createMessageCenter();
    CovaMessageCenter* center = process->messageCenter();
    ASSERT_NE(center, nullptr);
    EXPECT_EQ(center->client(), client);
    EXPECT_EQ(center->ZuObject::ownerObject(), static_cast<ZuObject*>(process));
    // A second call keeps the existing message centre; a new one would leave earlier users with a
    // different object.
    process->createMessageCenter();
    EXPECT_EQ(process->messageCenter(), center);
    process->release();
}

TEST_F(ProcessObjectTest, CloudProjectNameFromTheInput)
{
    struct Case
    {
        const char* typed;
        bool confirmed;
        const char* name;
    };
    // Cancelling discards the typed name, and confirming an empty input gives an empty name too,
    // so a caller cannot tell these two apart from the result.
    const Case cases[] = {{"First Song", true, "First Song"}, {"First Song", false, ""}, {"", true, ""}};
    auto* process = new BaseProcess(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The answer is queued before the call, because the input box opens and closes inside
        // cloudProjectName().
        answerNextInput(QString::fromUtf8(c.typed), c.confirmed);
        EXPECT_EQ(process->cloudProjectName(), QString::fromUtf8(c.name));
        const QList<ZuBoxRequest> boxes = shownBoxes();
        // last() must not be called on an empty list, so this assertion has to stop the test
        // before the next lines read it.
        ASSERT_FALSE(boxes.isEmpty());
        EXPECT_EQ(boxes.last().kind, ZuBoxRequest::TextInput);
        EXPECT_EQ(boxes.last().title, QStringLiteral("Project Name"));
        EXPECT_EQ(boxes.last().text, QStringLiteral("Name"));
    }
    process->release();
}

TEST_F(ProcessObjectTest, StandAloneTeardownLogsOutAndRemovesTheMetronome)
{
    auto* process = new CovaProcess(nullptr);
    // In contrast to the bare base, the stand-alone object has its client and message centre right
    // after construction.
    ASSERT_NE(process->client(), nullptr);
    EXPECT_NE(process->messageCenter(), nullptr);
    // The metronome belongs to the process object. The QPointer shows after the release that it
    // was really destroyed.
    QPointer<ZuMetronome> metronome = process->metronome();
    ASSERT_NE(metronome, nullptr);
    EXPECT_EQ(process->sources(0), QList<ZuAudioProcess*>{metronome.data()});
    EXPECT_EQ(m_transport->valueById(ZuTransport::LocateLastStartId)->value(), 1.0);

    // A log-out reaches the service only for a session that was opened, so the client is logged in
    // first. The counts below are taken after this, which leaves just the teardown to be measured.
    ASSERT_TRUE(logIn(process->client(), QLatin1String(CloudSession::kAlice)));
    const int before = logouts();
    const int depth = m_audio->suspendDepth();
    process->release();
    EXPECT_EQ(logouts(), before + 1) << "one log-out reaches the service";
    EXPECT_EQ(metronome, nullptr);
    // The base alone raises the depth by one, as its own test shows; the derived object adds a
    // second one.
    EXPECT_EQ(m_audio->suspendDepth(), depth + 2) << "the object and its base suspend";
    EXPECT_EQ(ZuMediaProjectHandler::instance(), nullptr);
}

// A cycle without a transport plays nothing and still ends its render, or
// every later graph edit would wait for it.
TEST_F(ProcessObjectTest, ACycleWithoutTransportEndsItsRender)
{
    // Clearing the pointer is needed because the fixture would otherwise release the transport a
    // second time.
    m_transport->release();
    m_transport = nullptr;
    // The released transport must also be gone as the shared instance, or the cycle below would
    // find one and the test would check the ordinary path.
    ASSERT_EQ(ZuTransport::instance(), nullptr);
    auto* process = new CovaProcess(nullptr);
    EXPECT_FALSE(process->process());
    EXPECT_FALSE(ZuAudioRenderScope::isRendering());
    // Taking the lock stands for a graph edit. If the cycle had left its render open, this call
    // would wait and the test would not finish.
    process->lock();
    process->unlock();
    process->release();
}

TEST_F(ProcessObjectTest, ExtensionIsAProcessObjectToo)
{
    CovaProcessExtension* process = createProcessExtension(nullptr);
    ASSERT_NE(process, nullptr);
    EXPECT_NE(qobject_cast<CovaBaseProcess*>(process), nullptr);
    // The project handler appears and disappears with the extension as it does with the
    // stand-alone object, since both get it from the base. A null owner is accepted here.
    EXPECT_NE(ZuMediaProjectHandler::instance(), nullptr);
    process->release();
    EXPECT_EQ(ZuMediaProjectHandler::instance(), nullptr);
}

TEST_F(ProcessObjectTest, AudioDevicesShowsTheStoredDriver)
{
    struct Case
    {
        const char* stored; // nullptr: none
        const char* shown;
    };
    // A missing entry and an empty one show the same placeholder. A stored name is shown as it
    // stands.
    const Case cases[] = {{nullptr, "(NO AUDIO DRIVER)"}, {"", "(NO AUDIO DRIVER)"}, {"Test Driver B", "Test Driver B"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        {
            // The inner block closes the settings before the process object is made, which writes
            // out pending changes. The new object must already find the stored name, as the test
            // sets nothing on it afterwards.
            const std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
            // The entry is removed first so that the case without a stored driver means a missing
            // key, whatever an earlier row left behind.
            settings->remove(QStringLiteral("audio/driver"));
            if (c.stored)
                settings->setValue(QStringLiteral("audio/driver"), QString::fromUtf8(c.stored));
        }
        auto* process = new CovaProcess(nullptr);
        EXPECT_EQ(process->valueById(CovaProcess::kAudioDevices)->text(), QString::fromUtf8(c.shown));
        process->release();
    }
}

// Each case sets one panel value to 1 and looks at where it comes to rest. Actions such as undo or
// save fall back to 0 and can be triggered again, while the mixer and the metronome are switches
// and stay at 1.
TEST_F(ProcessObjectTest, PanelValues)
{
    // The optional prepare step runs before the value is set and check runs after it. A case
    // without a check must show no message box, which is what the four cases without a project
    // rely on.
    struct Case
    {
        const char* what;
        int id;
        bool project;
        std::function<void(CovaProcess*)> prepare;
        double valueAfter;
        std::function<void(CovaProcess*, ZuMediaProject*)> check;
    };
    // The case table holds functions that refer to these variables, so they are declared before it
    // and live as long as it does. The loop and the prepare steps fill them in, and the checks
    // read them.
    QString picked;
    std::unique_ptr<FileSizeLimit> full;
    QByteArray before;
    int undoBefore = 0;
    // Saves the project controller announced (the cloud client notes its local copy's then).
    int announced = 0;
    int driversBefore = 0;
    // This gives back a prepare step that installs a menu runner. The runner receives the menu
    // instead of the user and returns the action whose text matches; a name that is not in the
    // menu returns null, which stands for leaving the menu without a pick.
    const auto pick = [&picked](const char* name) {
        return [&picked, name](CovaProcess*) {
            picked = QString::fromUtf8(name);
            ZuMenuFactory::setRunner([&picked](QMenu* menu, const QPoint&) {
                for (QAction* action : menu->actions()) {
                    if (action->text() == picked)
                        return action;
                }
                // The cast gives both return statements of the lambda the same type, without which
                // its return type could not be deduced.
                return static_cast<QAction*>(nullptr);
            });
        };
    };
    const auto clipCount = [](ZuMediaProject* project) {
        return project->rootNode()->allClips().size();
    };
    const Case cases[] = {
        {"a driver picked in the menu", CovaProcess::kAudioDevices, false, pick("Test Driver B"), 0.0,
         [this, &driversBefore](CovaProcess* process, ZuMediaProject*) {
             EXPECT_EQ(process->valueById(CovaProcess::kAudioDevices)->text(), QStringLiteral("Test Driver B"));
             // The device's list of selected drivers keeps growing over the cases, so only the
             // part after the count taken at the start of this case is compared. It must hold
             // exactly one name.
             EXPECT_EQ(m_audio->testDevice()->selectedDrivers().mid(driversBefore),
                       QStringList{QStringLiteral("Test Driver B")});
         }},
        {"the menu left without a pick", CovaProcess::kAudioDevices, false, pick("Nothing"), 0.0,
         [this, &driversBefore](CovaProcess* process, ZuMediaProject*) {
             EXPECT_EQ(process->valueById(CovaProcess::kAudioDevices)->text(), QStringLiteral("(NO AUDIO DRIVER)"));
             EXPECT_EQ(m_audio->testDevice()->selectedDrivers().size(), driversBefore);
         }},
        {"mixer", CovaProcess::kMixer, false,
         [](CovaProcess* process) {
             // The mixer is already on after creation. It is switched off first so that setting it
             // to 1 is a real change.
             EXPECT_EQ(process->valueById(CovaProcess::kMixer)->value(), 1.0) << "set at creation";
             process->valueById(CovaProcess::kMixer)->setValue(0.0);
         },
         1.0, {}},
        {"metronome on", CovaProcess::kMetronome, false, {}, 1.0,
         [](CovaProcess* process, ZuMediaProject*) {
             // The panel value and the metronome's own value are separate objects; this shows that
             // switching the first reaches the second.
             EXPECT_EQ(process->metronome()->valueByName(QStringLiteral("Active"))->value(), 1.0);
         }},
        {"erase without a project", CovaProcess::kErase, false, {}, 0.0, {}},
        {"undo without a project", CovaProcess::kUndo, false, {}, 0.0, {}},
        {"redo without a project", CovaProcess::kRedo, false, {}, 0.0, {}},
        {"save without a project", CovaProcess::kSave, false, {}, 0.0, {}},
        {"erase three selected clips", CovaProcess::kErase, true, {}, 0.0,
         [clipCount](CovaProcess*, ZuMediaProject* project) {
             ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
             // Erasing from the panel only queues the clips: three wait here, and tick() carries
             // the removal out. Counting the clips before the tick would not show the erasure.
             EXPECT_EQ(handler->pendingErasures(), 3);
             handler->tick();
             EXPECT_EQ(clipCount(project), 0);
         }},
        {"undo", CovaProcess::kUndo, true, {}, 0.0,
         [&undoBefore](CovaProcess*, ZuMediaProject* project) { EXPECT_EQ(project->undoIndex(), undoBefore - 1); }},
        {"redo", CovaProcess::kRedo, true,
         [&undoBefore](CovaProcess*) {
             // Redo needs a step that was undone. The index is read again afterwards because the
             // loop took it before this step: from 2 the undo gives 1, and the redo must come back
             // to 1 + 1 = 2.
             ZuMediaProjectHandler::instance()->currentProject()->undo();
             undoBefore = ZuMediaProjectHandler::instance()->currentProject()->undoIndex();
         },
         0.0,
         [&undoBefore](CovaProcess*, ZuMediaProject* project) { EXPECT_EQ(project->undoIndex(), undoBefore + 1); }},
        {"save", CovaProcess::kSave, true,
         [&announced](CovaProcess* process) {
             announced = 0;
             // The process object is the context of this connection, so the connection ends with
             // it and no later case adds to the counter through it.
             QObject::connect(ZuMediaProjectHandler::instance(), &ZuMediaProjectHandler::projectSaved, process,
                              [&announced](ZuMediaProject*) { ++announced; });
         },
         0.0,
         [&announced](CovaProcess*, ZuMediaProject* project) {
             EXPECT_FALSE(project->isModified());
             EXPECT_TRUE(QFile::exists(project->filePath()));
             EXPECT_EQ(announced, 1);
         }},
        {"save where nothing can be written", CovaProcess::kSave, true,
         [this](CovaProcess*) {
             ASSERT_TRUE(ZuMediaProjectHandler::instance()->currentProject()->isModified());
             // An ordinary file takes the place of the folder in the project's path, so the file
             // below it cannot be created. Unlike a folder without write permission, this also
             // holds for a privileged user.
             QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
             ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
             ZuMediaProjectHandler::instance()->currentProject()->setFilePath(
                 m_dir.filePath(QStringLiteral("blocker/song.mediaprj")));
             // The failed save shows a message box during setValue(), so its answer has to be
             // waiting beforehand.
             answerNextBox(QMessageBox::Ok);
         },
         0.0,
         [](CovaProcess*, ZuMediaProject* project) {
             EXPECT_TRUE(project->isModified()) << "the project keeps its changes";
             ASSERT_FALSE(shownBoxes().isEmpty());
             EXPECT_EQ(shownBoxes().last().icon, int(QMessageBox::Warning));
             EXPECT_EQ(shownBoxes().last().title, QStringLiteral("Error saving project."));
             // Only the start of the text is compared, as the reason that follows it comes from
             // the attempt to write.
             EXPECT_TRUE(shownBoxes().last().text.startsWith(QStringLiteral("Project could not be saved.\n")));
         }},
        // A file size limit stands in for a full disk; the project's file
        // fits Qt's write buffer, so only the flush met the full disk.
        {"save onto a full disk", CovaProcess::kSave, true,
         [&full, &before](CovaProcess*) {
             ZuMediaProject* open = ZuMediaProjectHandler::instance()->currentProject();
             // A good file is written first, and its bytes are kept to show later that a failed
             // save leaves it as it was.
             ASSERT_TRUE(open->save(QStringLiteral("ZuDocument"), ZuMediaProjectHandler::instance()));
             before = readFile(open->filePath());
             // The project has just been saved, so it needs a new change; otherwise there would be
             // no unsaved state for the check to find.
             open->addUndoPoint(QStringLiteral("Edit"));
             answerNextBox(QMessageBox::Ok);
             // The limit comes last because it would also stop the save above. At 64 bytes no
             // project file fits, so the next save is bound to fail.
             full = std::make_unique<FileSizeLimit>(kFullDiskBytes);
         },
         0.0,
         [&full, &before](CovaProcess*, ZuMediaProject* project) {
             // The state is read before the limit is lifted, and it is lifted before anything is
             // checked, so that no other writing runs under it. Where the limit could not be set,
             // the save met no full disk and there is nothing to compare.
             const bool limited = full->active();
             full.reset();
             if (!limited)
                 return;
             EXPECT_TRUE(project->isModified()) << "the project keeps its changes";
             // The earlier file must still be there byte for byte: the failed save may neither
             // shorten it nor leave part of the new document in its place.
             EXPECT_EQ(readFile(project->filePath()), before);
             ASSERT_FALSE(shownBoxes().isEmpty());
             EXPECT_EQ(shownBoxes().last().title, QStringLiteral("Error saving project."));
             // A write beyond the file size limit fails with EFBIG, so the box must end with the
             // system's text for exactly that error. A general message would hide the reason from
             // the user.
             EXPECT_EQ(shownBoxes().last().text,
                       QStringLiteral("Project could not be saved.\n") + QString::fromLocal8Bit(std::strerror(EFBIG)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case picks a driver and the second expects none, so stored settings must not
        // carry over from one case to the next.
        ZuSettingsStore::open()->clear();
        // The process object comes before the project, because openProject() needs the handler
        // that the object brings with it.
        auto* process = new CovaProcess(nullptr);
        ZuMediaProject* project = c.project ? openProject() : nullptr;
        undoBefore = project ? project->undoIndex() : 0;
        // This count is taken after the process object was made, so a driver chosen during its
        // construction would not be mistaken for one picked in the menu.
        driversBefore = m_audio->testDevice()->selectedDrivers().size();
        // The prepare step runs after both starting values were taken and may therefore replace
        // them, as the redo case does.
        if (c.prepare)
            c.prepare(process);
        // Taken after the prepare step, so the comparison covers just the boxes shown by setting
        // the value.
        const int boxes = shownBoxes().size();
        process->valueById(c.id)->setValue(1.0);
        EXPECT_EQ(process->valueById(c.id)->value(), c.valueAfter);
        if (c.check)
            c.check(process, project);
        else
            EXPECT_EQ(shownBoxes().size(), boxes) << "no box";
        // The runner refers to a local variable of this test and would otherwise answer the menus
        // of the following cases too.
        ZuMenuFactory::setRunner({});
        // The release also destroys the shared handler, so the next case starts without an open
        // project unless it opens one.
        process->release();
    }
}

} // namespace
