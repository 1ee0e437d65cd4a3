// The component in the simulated host, logged in to the local service as
// alice: the host project and the cloud project "First Song" kept in step.
#include "host/processfixture.h"

#include "audio/files/zumediafile.h"
#include "audio/zuaudiotrackchannel.h"
#include "cloud/zumediaprojectclient.h"
#include "cloudservice.h"
#include "cloudstore.h"
#include "cova/shell/covaprocessextension.h"
#include "framework/qguivalue.h"
#include "framework/sdkbase/ipluginbase.h"
#include "host/hostapi/iplugcontroller.h"
#include "host/media/izuhostmedia.h"
#include "host/project/izuhosttrack.h"
#include "host/component/zumox3componentinstance.h"
#include "host/media/zumox3hostmediapool.h"
#include "host/project/zumox3hostproject.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojectextension.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediatrack.h"
#include "simhost/simaudiostreamservice.h"
#include "simhost/simchannel.h"
#include "simhost/simclip.h"
#include "simhost/simevent.h"
#include "simhost/simhost.h"
#include "simhost/simproject.h"
#include "simhost/simprojectmanager.h"
#include "simhost/simtrack.h"
#include "simhost/simtransport.h"
#include "simhost/simwindow.h"
#include "simhost/simwindowservice.h"
#include "support/cloudsession.h"
#include "support/testboxes.h"
#include "support/testwait.h"

#include <QFile>
#include <QMessageBox>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

using orvanta::test::CloudSession;

namespace {

// A file as the service stores it now; empty when it has none.
QByteArray storedFile(const QString& remotePath)
{
    // The store gives the name of a blob file, and the bytes are read from that. An unknown path,
    // a blob that cannot be opened and a stored file of no bytes all give an empty array, so a
    // caller can poll with this but cannot tell the three apart.
    QString blob;
    qint64 size = 0;
    if (!CloudSession::instance()->service().store().file(remotePath, &blob, &size))
        return QByteArray();
    QFile file(blob);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The host plays throughout a scenario: its pull thread reads the module's
// audio.
class ScenarioTest : public ProcessFixture
{
protected:
    void startPulling()
    {
        // The transport runs before the pull thread starts. A failed assertion in here leaves only
        // this method, so the caller goes on unless it checks for fatal failures itself.
        m_host->transport()->start();
        SimHost::SimAudioStreamService* service = m_host->audioStreamService();
        ASSERT_TRUE(service->startThread(kPullFrames));
        // The scenario waits for the first ten reads, so that its edits meet a thread that is
        // really reading and not one still starting.
        ASSERT_TRUE(orvanta::test::spinUntil([service] { return service->threadReads() >= kFirstReads; }));
    }
    void stopPulling()
    {
        // The count is taken before the stop, so that the end of the thread cannot change it. It
        // is checked last, once the thread is known to have ended.
        const int failures = m_host->audioStreamService()->threadFailures();
        m_host->transport()->stop();
        EXPECT_FALSE(m_host->audioStreamService()->isThreadRunning());
        EXPECT_EQ(failures, 0);
    }

    // Alice's saved host project "song", the component initialised, the host
    // playing, alice logged in and "First Song" downloaded: the project
    // connected to the host project.
    void connectFirstSong(SimHost::SimProject*& song, ZuMediaProject*& connected)
    {
        // The host project is set at once, the cloud project only after the login and the seeding.
        // A failure in between leaves the caller's second pointer as it was, so callers set both
        // to null and wrap the call in ASSERT_NO_FATAL_FAILURE.
        song = openSavedProject(QStringLiteral("song"));
        ASSERT_EQ(initialize(), Tarvik::kResultOk);
        startPulling();
        ASSERT_TRUE(logIn(QLatin1String(CloudSession::kAlice)));
        ASSERT_TRUE(seedDocument());
        ZuMediaProjectClient* cloud = client();
        connected = cloud->downloadProject(cloud->cloudProjectById(quint64(seededProjectId())), nullptr);
        ASSERT_NE(connected, nullptr);
        // The download alone must make the connection: the process has to name the very object
        // that downloadProject() returned.
        ASSERT_EQ(process()->connectedProject(), connected);
    }
    // A file of the size in the test's folder, as a host's recording leaves it.
    QString recorded(const QString& name, int bytes, char fill)
    {
        const QString path = m_dir.filePath(name);
        // QFile makes no folders, so a folder in the name must exist already. The file is closed
        // when this object goes out of scope, so the bytes are on disk by the time the caller has
        // the path.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, fill));
        return path;
    }

    static constexpr int kPullFrames = 256;
    static constexpr int kFirstReads = 10;
    static constexpr int kEditorWidth = 1024;
    static constexpr int kEditorHeight = 730;
};

// Alice opens "First Song" into her saved host project with the editor
// open: closing is refused until the session is stored, and storing
// records where her host project lies, at the service too.
TEST_F(ScenarioTest, StoringTheHostProjectLinksItToTheCloudProject)
{
    SimHost::SimProject* song = openSavedProject(QStringLiteral("song"));
    ASSERT_EQ(initialize(), Tarvik::kResultOk);
    ASSERT_EQ(process()->attachedHostProject(), static_cast<IZuHostProject*>(mirror(song)))
        << "attached at initialise";
    startPulling();
    // The host shows the editor in a window of its own.
    QWidget hostWindow;
    hostWindow.resize(kEditorWidth, kEditorHeight);
    // The maker ignores the window and the size it is given and answers with the native handle of
    // hostWindow, which winId() creates if need be. It holds hostWindow by reference, so the
    // editor must be closed before that widget leaves the scope.
    m_host->windowService()->setParentMaker(
        [&hostWindow](SimHost::SimWindow*, int, int) { return reinterpret_cast<void*>(quintptr(hostWindow.winId())); });
    void* controller = nullptr;
    // A successful query hands out a reference of its own, which the test has to give back.
    ASSERT_EQ(static_cast<Tarvik::IPluginBase*>(m_instance)->queryInterface(Tarvik::IPlugController::iid, &controller),
              Tarvik::kResultOk);
    SimHost::SimWindow* editor = m_host->windowService()->openView(
        QStringLiteral("EditorCovaView"), static_cast<Tarvik::IPlugController*>(controller), kEditorWidth, kEditorHeight);
    // Given back before the assertions on the editor, so that a failing one cannot leave the
    // reference behind.
    static_cast<Tarvik::IPlugController*>(controller)->release();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isAttached());
    ASSERT_TRUE(logIn(QLatin1String(CloudSession::kAlice)));
    ASSERT_TRUE(seedDocument());

    ZuMediaProjectClient* cloud = client();
    ZuMediaProjectProperties* record = cloud->cloudProjectById(quint64(seededProjectId()));
    ASSERT_NE(record, nullptr);
    // The process is told the record's local file before the download starts; connectFirstSong()
    // goes without this step.
    ASSERT_TRUE(process()->prepareCloudConnection(cloud->localProjectFile(record)));
    ZuMediaProject* open = cloud->downloadProject(record, nullptr);
    ASSERT_NE(open, nullptr);
    ZuMediaProjectHandler::instance()->saveProject(true, false);
    ASSERT_EQ(process()->connectedProject(), open);
    EXPECT_TRUE(process()->isLinkChanged()) << "a link record for the saved host project";

    // The session is not in the saved host document yet: the user's Ok
    // keeps the project open.
    EXPECT_EQ(mirror(song)->projectSession(), quint64(seededProjectId()));
    // The answer is set up before the request, because a message box would hold up requestClose()
    // until someone answers it. The box is expected to turn the request down, hence the false.
    orvanta::test::answerNextBox(QMessageBox::Ok);
    EXPECT_FALSE(m_host->projectManager()->requestClose(song));

    // The path is worked out while the project is open. The wait below needs only this string and
    // not the project object.
    const QString remote = cloud->remoteProjectFile(open);
    ASSERT_TRUE(m_host->projectManager()->store(song));
    EXPECT_FALSE(process()->isLinkChanged());
    const QString hostFile = m_dir.filePath(QStringLiteral("song/song.prj"));
    // The upload may still be under way when store() returns, so the document is read again until
    // it holds the path. The search runs over the raw bytes: it shows that the path is in there,
    // not in which field.
    EXPECT_TRUE(orvanta::test::spinUntil([&] { return storedFile(remote).contains(hostFile.toUtf8()); }))
        << "the service's document holds the link";
    m_host->windowService()->close(editor);
    stopPulling();
    // The same request that was refused above now passes, with no answer set up for a box.
    EXPECT_TRUE(m_host->projectManager()->requestClose(song)) << "stored, it closes";
}

// Alice's host project carries the session of "First Song", whose local
// copy she has: logging in opens the cloud project into the host once,
// with bob's clip offline until the synchronisation brings its file.
TEST_F(ScenarioTest, LoggingInBringsTheCloudProjectIntoTheHost)
{
    // This id ties the seeded clip to the host's media: the document is seeded with it, and
    // findMedia() looks for it further down.
    constexpr qint64 kRiffId = 5150;
    const QString riff = QStringLiteral("audio/bob/riff.wav");
    // The saved host project carries the session id from the start, so the later login has
    // something to match the cloud project with.
    SimHost::SimProject* song = openSavedProject(QStringLiteral("song"), quint64(seededProjectId()));
    ASSERT_EQ(initialize(), Tarvik::kResultOk);
    startPulling();
    ASSERT_TRUE(logIn(QLatin1String(CloudSession::kAlice)));
    ASSERT_TRUE(seedDocument(riff, kRiffId));
    ASSERT_TRUE(writeLocalCopy());
    // The first login only seeds the service and writes the local copy. The scenario proper starts
    // from a logged-out client with no open project.
    client()->logout();
    // The project may close some time after logout() returns. Logging in again before that would
    // mix the closing with the opening under test.
    ASSERT_TRUE(orvanta::test::spinUntil([] { return !ZuMediaProjectHandler::instance()->currentProject(); }));
    ASSERT_EQ(mirror(song)->projectSession(), quint64(seededProjectId())) << "read from the saved host project";

    QStringList messages;
    // Connected only after the first login, so the counts below hold the messages of the second
    // login alone.
    QObject::connect(client(), &ZuMediaProjectClient::newUserMessage, process(),
                     [&messages](const QString& text, int) { messages << text; });
    ASSERT_TRUE(logIn(QLatin1String(CloudSession::kAlice)));
    // Exactly one start and one end: a project that was opened twice would give a count of 2 here.
    EXPECT_EQ(messages.count(QStringLiteral("Synchronizing project 'First Song'")), 1);
    EXPECT_EQ(messages.count(QStringLiteral("Synchronizing project 'First Song' done")), 1);
    ZuMediaProject* open = process()->connectedProject();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->projectId(), seededProjectId());
    EXPECT_EQ(mirror(song)->projectSession(), quint64(seededProjectId()));

    QStringList folders;
    for (IZuHostTrack* folder : mirror(song)->allTracks(IZuHostProject::kFolderTrack))
        folders << folder->name();
    // Only the presence of a folder track named after bob is asked for, so other folders do not
    // matter. The names found are printed on failure.
    EXPECT_TRUE(folders.contains(QLatin1String(CloudSession::kBob))) << folders.join(QLatin1Char(',')).toStdString();

    // bob's clip went into the host offline; the synchronisation's copy brings it.
    IZuHostMedia* placed = mirror(song)->findMedia(std::uint64_t(kRiffId));
    ASSERT_NE(placed, nullptr);
    // The path is read before the wait, and the existence check afterwards uses that same path.
    const QString hostFile = placed->filePath();
    ZuMox3HostMediaPool* pool = mirror(song)->hostMediaPool();
    // The placed media listens to the pool while it waits for its file. Its leaving the listener
    // list is the sign that the file has come, and only then is the file looked for on disk.
    EXPECT_TRUE(orvanta::test::spinUntil([&] { return !pool->mediaPoolListeners().contains(placed); }));
    EXPECT_TRUE(QFile::exists(hostFile));

    // Logged out, the project closes; logged in again, it opens again and
    // the host gains nothing.
    const int tracks = mirror(song)->allTracks(IZuHostProject::kAllTracks).size();
    // Both counts are taken after the synchronisation is through, so they are the full state that
    // the next login must leave unchanged.
    const int media = mirror(song)->allMedia().size();
    client()->logout();
    ASSERT_TRUE(orvanta::test::spinUntil([] { return !ZuMediaProjectHandler::instance()->currentProject(); }));
    // Without this the message from the second login would still be in the list, and the count
    // after the third would be 2 instead of 1.
    messages.clear();
    ASSERT_TRUE(logIn(QLatin1String(CloudSession::kAlice)));
    EXPECT_EQ(messages.count(QStringLiteral("Synchronizing project 'First Song' done")), 1);
    ASSERT_NE(process()->connectedProject(), nullptr);
    EXPECT_EQ(mirror(song)->allTracks(IZuHostProject::kAllTracks).size(), tracks);
    EXPECT_EQ(mirror(song)->allMedia().size(), media);
    stopPulling();
}

// A take alice records in the host and a MIDI part she plays become clips
// of the cloud project, and the next synchronisation brings their files to
// the service: the part exported below the host project's "midi" folder.
TEST_F(ScenarioTest, ARecordedTakeAndAPlayedPartReachTheService)
{
    SimHost::SimProject* song = nullptr;
    ZuMediaProject* open = nullptr;
    // The helper's assertions end only the helper. This macro turns a failure inside it into the
    // end of the scenario, before the two pointers are used.
    ASSERT_NO_FATAL_FAILURE(connectFirstSong(song, open));
    ZuMediaProjectClient* cloud = client();

    // The content is 2048 times the letter 't'. The last check compares the service's copy with
    // the same bytes, so both places must change together.
    const QString take = recorded(QStringLiteral("song/take1.wav"), 2048, 't');
    SimHost::SimTrack* vocals = m_host->addTrack(song->arrangement(), "audio", QStringLiteral("Vocals"));
    SimHost::SimTrack* keys = m_host->addTrack(song->arrangement(), "midi", QStringLiteral("Keys"));
    // The tracks are flushed by themselves first, then their contents in a second flush further
    // down.
    m_host->flush();
    SimHost::SimClip* clip = m_host->makeClip(QStringLiteral("take1"), take);
    m_host->addEvent(song->arrangement()->contextOf(vocals), QStringLiteral("take1"), clip, 0.0, 2.0);
    // The test gives up its own reference once the event is made, as it needs the clip no more.
    // The next scenario keeps its clip to the end, because several events are made from it.
    clip->release();
    SimHost::SimEvent* part = m_host->addPart(song->arrangement()->contextOf(keys), QStringLiteral("Lead"), 0.0, 4.0);
    m_host->addNote(part, 0, 60, 100, 0.5, 1.0);
    m_host->flush();
    QStringList files;
    // Every clip of every track is collected, so the count of two below also shows that the seeded
    // project brought no clips of its own.
    for (ZuMediaTrack* track : open->allTracks(ZuMediaTrack::kAllTypes)) {
        for (ZuMediaClip* mediaClip : track->clips())
            files << mediaClip->mediaFile();
    }
    const QString name = QStringLiteral("audio/alice/take1.wav");
    ASSERT_EQ(files.size(), 2);
    ASSERT_TRUE(files.contains(name));
    // With the take's name gone, the one entry left is the part's file. Its full name is not known
    // beforehand, so only the folder in front is checked.
    files.removeAll(name);
    const QString partName = files.first();
    ASSERT_TRUE(partName.startsWith(QStringLiteral("midi/alice/"))) << partName.toStdString();
    // Keeps what follows the last slash: "midi/alice/x.mid" becomes "song/midi/x.mid" below the
    // test's folder.
    const QString exported = m_dir.filePath(QStringLiteral("song/midi/")) + partName.mid(partName.lastIndexOf('/') + 1);

    const QString remote = cloud->remoteProjectFolder(open) + QLatin1Char('/') + name;
    const QString remotePart = cloud->remoteProjectFolder(open) + QLatin1Char('/') + partName;
    // The take is not at the service yet, so it is the synchronisation that brings it and not the
    // recording itself.
    EXPECT_TRUE(storedFile(remote).isEmpty());
    ASSERT_TRUE(cloud->syncProject(open, nullptr));
    // The part's content is not known to the test, so any bytes will do here. The take is compared
    // as a whole below, and a half-written copy would not pass.
    EXPECT_TRUE(orvanta::test::spinUntil([&] { return !storedFile(remotePart).isEmpty(); }))
        << "the part's file at the service";
    EXPECT_TRUE(QFile::exists(exported)) << exported.toStdString();
    EXPECT_TRUE(orvanta::test::spinUntil([&] { return storedFile(remote) == QByteArray(2048, 't'); }))
        << "the take's file at the service";
    stopPulling();
}

// Every arrangement edit alice makes in the host reaches the cloud project
// through the host's own reports, and the next synchronisation brings it to
// the service's document.
TEST_F(ScenarioTest, EachArrangementEditReachesTheCloudProjectAndItsDocument)
{
    SimHost::SimProject* song = nullptr;
    ZuMediaProject* open = nullptr;
    ASSERT_NO_FATAL_FAILURE(connectFirstSong(song, open));
    ZuMediaProjectClient* cloud = client();
    const QString remote = cloud->remoteProjectFile(open);

    const QString hit = recorded(QStringLiteral("song/hit.wav"), 1024, 'h');
    // One clip serves all the events of this scenario. The test holds its reference until the last
    // row is through.
    SimHost::SimClip* hostClip = m_host->makeClip(QStringLiteral("hit"), hit);

    SimHost::SimTrack* arrangement = song->arrangement();
    // These are filled in by the rows as they run, and later rows use what earlier ones made. The
    // rows must therefore keep their order, and none can be taken out without looking at those
    // after it.
    SimHost::SimTrack* drums = nullptr;
    SimHost::SimTrack* keys = nullptr;
    SimHost::SimTrack* group = nullptr;
    SimHost::SimEvent* event = nullptr;
    SimHost::SimEvent* part = nullptr;
    // The project is a parameter because the same search runs on the connected project and on one
    // loaded from the service's document. It returns a list, so that a check can tell a missing
    // track from a doubled one.
    auto tracksNamed = [](ZuMediaProject* project, const char* name) {
        QList<ZuMediaTrack*> found;
        for (ZuMediaTrack* track : project->allTracks(ZuMediaTrack::kAllTypes)) {
            if (track->nodeName() == QLatin1String(name))
                found << track;
        }
        return found;
    };
    // Gives an empty list when the name is missing or found twice, and not only when the track has
    // no clips. A row that expects no clips must therefore also ask for exactly one such track.
    auto clipsOf = [&](ZuMediaProject* project, const char* name) {
        const QList<ZuMediaTrack*> found = tracksNamed(project, name);
        return found.size() == 1 ? found.first()->clips() : QList<ZuMediaClip*>();
    };
    // The user sets a parameter of a track's channel in the host's mixer.
    auto setParameter = [&](SimHost::SimTrack* track, const QByteArray& name, double value) {
        // The channel is looked up at each call, so after a channel has been replaced the value
        // goes to the new one.
        SimHost::SimNode* parameter = track->mixerChannel()->parameterNode(name);
        // The node gets the value first, then the host is told of the change. The node stores a
        // float; 0.5 and 1.0 survive that exactly, which lets the rows compare with ==.
        parameter->setSingleValue(static_cast<float>(value));
        m_host->setParameter(parameter, value);
    };
    // A value of the channel of the one track "Beats"; -1 when there is none.
    auto beatsValue = [&](ZuMediaProject* project, const char* name) {
        const QList<ZuMediaTrack*> found = tracksNamed(project, "Beats");
        ZuAudioTrackChannel* channel = found.size() == 1 ? found.first()->audioTrackChannel() : nullptr;
        QGuiValue* value = channel ? channel->valueByName(QString::fromLatin1(name)) : nullptr;
        // The -1 covers a missing track, channel or value, and cannot be mistaken for the 0.5 and
        // 1.0 that the rows expect.
        return value ? value->value() : -1.0;
    };
    // One edit in the host and the state it must lead to. The check takes a project, as it is
    // asked twice: of the connected project and of the stored document.
    struct Row
    {
        const char* edit;
        std::function<void()> act;
        std::function<bool(ZuMediaProject*)> holds;
    };
    // The actions capture by reference, so they read the track and event pointers when they run.
    // While the table is being built those pointers are still null.
    const std::vector<Row> rows = {
        {"audio track added", [&] { drums = m_host->addTrack(arrangement, "audio", QStringLiteral("Drums")); },
         [&](ZuMediaProject* p) {
             const QList<ZuMediaTrack*> found = tracksNamed(p, "Drums");
             return found.size() == 1 && found.first()->mediaTrackType() == ZuMediaTrack::kAudio;
         }},
        {"MIDI track added", [&] { keys = m_host->addTrack(arrangement, "midi", QStringLiteral("Keys")); },
         [&](ZuMediaProject* p) { return tracksNamed(p, "Keys").size() == 1; }},
        {"track renamed", [&] { m_host->rename(drums, QStringLiteral("Beats")); },
         [&](ZuMediaProject* p) { return tracksNamed(p, "Beats").size() == 1 && tracksNamed(p, "Drums").isEmpty(); }},
        {"folder added", [&] { group = m_host->addTrack(arrangement, "folder", QStringLiteral("Group")); },
         [&](ZuMediaProject* p) {
             const QList<ZuMediaTrack*> found = tracksNamed(p, "Group");
             return found.size() == 1 && found.first()->mediaTrackType() == ZuMediaTrack::kFolder;
         }},
        {"track moved into the folder", [&] { m_host->moveTrack(arrangement, keys, group); },
         [&](ZuMediaProject* p) { return tracksNamed(p, "Keys").size() == 1; }},
        {"event added",
         [&] { event = m_host->addEvent(arrangement->contextOf(drums), QStringLiteral("hit"), hostClip, 1.0, 2.5); },
         [&](ZuMediaProject* p) {
             // The event lies from 1.0 to 2.5, so the clip must start at 1.0 and last 2.5 - 1.0 =
             // 1.5. These values are exact in binary, so == is enough.
             const QList<ZuMediaClip*> clips = clipsOf(p, "Beats");
             return clips.size() == 1 && clips.first()->time() == 1.0 && clips.first()->duration() == 1.5
                 && clips.first()->mediaFile().endsWith(QLatin1String("/hit.wav"));
         }},
        {"part added",
         [&] {
             part = m_host->addPart(arrangement->contextOf(keys), QStringLiteral("Riff"), 0.0, 2.0);
             // The note is added before the loop's flush, so the part and its note go out
             // together.
             m_host->addNote(part, 0, 64, 90, 0.0, 0.5);
         },
         [&](ZuMediaProject* p) {
             const QList<ZuMediaClip*> clips = clipsOf(p, "Keys");
             return clips.size() == 1 && clips.first()->mediaType() == ZuMediaFile::kMidi;
         }},
        {"event removed", [&] { m_host->removeEvent(arrangement->contextOf(drums), event); },
         [&](ZuMediaProject* p) { return tracksNamed(p, "Beats").size() == 1 && clipsOf(p, "Beats").isEmpty(); }},
        {"part removed", [&] { m_host->removeEvent(arrangement->contextOf(keys), part); },
         [&](ZuMediaProject* p) { return tracksNamed(p, "Keys").size() == 1 && clipsOf(p, "Keys").isEmpty(); }},
        {"channel replaced, then its volume set",
         [&] {
             // The replacement is flushed on its own, then the volume is set on the new channel.
             // This passes only if the cloud project follows the new channel and no longer the old
             // one.
             m_host->replaceChannel(drums);
             m_host->flush();
             setParameter(drums, "volume", 0.5);
         },
         [&](ZuMediaProject* p) { return beatsValue(p, "Volume") == 0.5; }},
        {"take undone in the cloud project, then a take and a mute",
         [&] {
             // This take is flushed alone, so that the cloud project has it and the undo has
             // something to take back.
             m_host->addEvent(arrangement->contextOf(drums), QStringLiteral("hit"), hostClip, 3.0, 4.0);
             m_host->flush();
             // The undo happens in the cloud project only; the host keeps its event at 3.0. The
             // take at 5.0 and the mute must get through all the same.
             process()->connectedProject()->undo();
             m_host->addEvent(arrangement->contextOf(drums), QStringLiteral("hit"), hostClip, 5.0, 6.0);
             setParameter(drums, "mute", 1.0);
         },
         [&](ZuMediaProject* p) {
             // The track may hold further clips, such as the one at 3.0, so the row looks for the
             // new take among them and sets no number.
             bool taken = false;
             for (ZuMediaClip* clip : clipsOf(p, "Beats"))
                 taken = taken || clip->time() == 5.0;
             return taken && beatsValue(p, "Mute") == 1.0;
         }},
        {"track added, then its making undone in the cloud project",
         [&] {
             ZuMediaProject* connected = process()->connectedProject();
             // The undo index before the track exists marks how far the loop below may go back.
             const int withoutPads = connected->undoIndex();
             m_host->addTrack(arrangement, "audio", QStringLiteral("Pads"));
             m_host->flush();
             // An assertion in an action ends only that action; the loop over the rows still goes
             // on to its checks.
             ASSERT_EQ(tracksNamed(connected, "Pads").size(), 1);
             // Back step by step to the step that takes the track away.
             int before = 0;
             // If the index was 7 before the track and 9 after it, the loop undoes 9 to 8 and 8 to
             // 7 and stops there. It also stops when an undo does not lower the index, so it
             // cannot run forever. The host still has the track, and the row expects it in the
             // cloud project again after the flush.
             do {
                 before = connected->undoIndex();
                 connected->undo();
             } while (connected->undoIndex() < before && connected->undoIndex() > withoutPads);
         },
         [&](ZuMediaProject* p) { return tracksNamed(p, "Pads").size() == 1; }},
        {"track removed", [&] { m_host->removeTrack(group, keys); },
         [&](ZuMediaProject* p) { return tracksNamed(p, "Keys").isEmpty(); }},
    };
    // Text for a failure message: name, type number and number of clips for each track, such as
    // "Beats", its type and 1 joined by colons.
    auto names = [](ZuMediaProject* project) {
        QStringList list;
        for (ZuMediaTrack* track : project->allTracks(ZuMediaTrack::kAllTypes))
            list << QStringLiteral("%1:%2:%3").arg(track->nodeName()).arg(track->mediaTrackType()).arg(track->clips().size());
        return list.join(QLatin1Char(' ')).toStdString();
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.edit);
        row.act();
        // The actions leave their last changes unflushed. This sends them out before the cloud
        // project is looked at.
        m_host->flush();
        // A synchronisation reloads the connected project: take the one of now.
        ZuMediaProject* connected = process()->connectedProject();
        ASSERT_NE(connected, nullptr);
        EXPECT_TRUE(row.holds(connected)) << "in the cloud project: " << names(connected);
        // A failed synchronisation ends the test, while a failed check lets the remaining rows
        // run. The check on the connected project comes first, so it shows the effect of the edit
        // before any reload.
        ASSERT_TRUE(cloud->syncProject(connected, nullptr));
        EXPECT_TRUE(orvanta::test::spinUntil([&] {
            // Each try parses the stored file anew, since the upload may not be there yet; a null
            // result just means another try.
            ZuMediaProject* stored = ZuMediaProject::loadFromData(storedFile(remote), nullptr);
            // The check walks the tracks of the loaded project, so its result is kept before the
            // project is released.
            const bool held = stored && row.holds(stored);
            if (stored)
                stored->release();
            return held;
        })) << "in the service's document";
    }
    hostClip->release();
    stopPulling();
}
