// The component in the simulated host, logged in to the local service as
// alice: the host project and the cloud project "First Song" kept in step.
#include "host/processfixture.h"

#include "cloud/zumediaprojectclient.h"
#include "cloudservice.h"
#include "cloudstore.h"
#include "cova/shell/covaprocessextension.h"
#include "framework/qguivalue.h"
#include "plugins/zupluginuserinterface.h"
#include "host/izuhostmedia.h"
#include "host/izuhosttrack.h"
#include "host/zumox3hostmediapool.h"
#include "host/zumox3hostproject.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "audio/zutransport.h"
#include "media/zumediaprojectextension.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediatrack.h"
#include "simhost/simaudiostreamservice.h"
#include "simhost/simclip.h"
#include "simhost/simevent.h"
#include "simhost/simhost.h"
#include "simhost/simproject.h"
#include "simhost/simprojectmanager.h"
#include "simhost/simtrack.h"
#include "support/cloudsession.h"
#include "support/testboxes.h"
#include "support/testwait.h"

#include <QFile>
#include <QMessageBox>
#include <QWidget>

#include <memory>

using orvanta::test::CloudSession;

namespace {

// A file as the service stores it now; empty when it has none.
QByteArray storedFile(const QString& remotePath)
{
    QString blob;
    qint64 size = 0;
    if (!CloudSession::instance()->service().store().file(remotePath, &blob, &size))
        return QByteArray();
    QFile file(blob);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The host's pull thread reads the module's audio throughout a scenario.
class ScenarioTest : public ProcessFixture
{
protected:
    void startPulling()
    {
        ZuTransport::instance()->start(0);
        SimHost::SimAudioStreamService* service = m_host->audioStreamService();
        ASSERT_TRUE(service->startThread(kPullFrames));
        ASSERT_TRUE(orvanta::test::spinUntil([service] { return service->threadReads() >= kFirstReads; }));
    }
    void stopPulling()
    {
        ZuTransport::instance()->stop();
        EXPECT_FALSE(m_host->audioStreamService()->isThreadRunning());
        EXPECT_EQ(m_host->audioStreamService()->threadFailures(), 0);
    }

    static constexpr int kPullFrames = 256;
    static constexpr int kFirstReads = 10;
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
    std::unique_ptr<QWidget> editor;
    if (ZuPluginUserInterface* view = process()->createViewByName(QStringLiteral("EditorCovaView")))
        editor.reset(view->widget());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(logIn(QLatin1String(CloudSession::kAlice)));
    ASSERT_TRUE(seedDocument());

    ZuMediaProjectClient* cloud = client();
    ZuMediaProjectProperties* record = cloud->cloudProjectById(quint64(seededProjectId()));
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(process()->prepareCloudConnection(cloud->localProjectFile(record)));
    ZuMediaProject* open = cloud->downloadProject(record, nullptr);
    ASSERT_NE(open, nullptr);
    ZuMediaProjectHandler::instance()->saveProject(true, false);
    ASSERT_EQ(process()->connectedProject(), open);
    EXPECT_TRUE(process()->isLinkChanged()) << "a link record for the saved host project";

    // The session is not in the host document yet.
    mirror(song)->setProjectSession(quint64(seededProjectId()));
    orvanta::test::answerNextBox(QMessageBox::Ok);
    EXPECT_FALSE(process()->canCloseHostProject(mirror(song), 0, 0));

    const QString remote = cloud->remoteProjectFile(open);
    ASSERT_TRUE(m_host->projectManager()->store(song));
    EXPECT_FALSE(process()->isLinkChanged());
    EXPECT_TRUE(process()->canCloseHostProject(mirror(song), 0, 0));
    const QString hostFile = m_dir.filePath(QStringLiteral("song/song.prj"));
    EXPECT_TRUE(orvanta::test::spinUntil([&] { return storedFile(remote).contains(hostFile.toUtf8()); }))
        << "the service's document holds the link";
    stopPulling();
}

// Alice's host project carries the session of "First Song", whose local
// copy she has: logging in opens the cloud project into the host once,
// with bob's clip offline until the synchronisation brings its file.
TEST_F(ScenarioTest, LoggingInBringsTheCloudProjectIntoTheHost)
{
    constexpr qint64 kRiffId = 5150;
    const QString riff = QStringLiteral("audio/bob/riff.wav");
    SimHost::SimProject* song = openSavedProject(QStringLiteral("song"));
    ASSERT_EQ(initialize(), Tarvik::kResultOk);
    startPulling();
    ASSERT_TRUE(logIn(QLatin1String(CloudSession::kAlice)));
    ASSERT_TRUE(seedDocument(riff, kRiffId));
    ASSERT_TRUE(writeLocalCopy());
    client()->logout();
    ASSERT_TRUE(orvanta::test::spinUntil([] { return !ZuMediaProjectHandler::instance()->currentProject(); }));
    mirror(song)->setProjectSession(quint64(seededProjectId()));

    QStringList messages;
    QObject::connect(client(), &ZuMediaProjectClient::newUserMessage, process(),
                     [&messages](const QString& text, int) { messages << text; });
    ASSERT_TRUE(logIn(QLatin1String(CloudSession::kAlice)));
    EXPECT_EQ(messages.count(QStringLiteral("Synchronizing project 'First Song'")), 1);
    EXPECT_EQ(messages.count(QStringLiteral("Synchronizing project 'First Song' done")), 1);
    ZuMediaProject* open = process()->connectedProject();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->projectId(), seededProjectId());
    EXPECT_EQ(mirror(song)->projectSession(), quint64(seededProjectId()));

    QStringList folders;
    for (IZuHostTrack* folder : mirror(song)->allTracks(IZuHostProject::kFolderTrack))
        folders << folder->name();
    EXPECT_TRUE(folders.contains(QLatin1String(CloudSession::kBob))) << folders.join(QLatin1Char(',')).toStdString();

    // bob's clip went into the host offline; the synchronisation's copy brings it.
    IZuHostMedia* placed = mirror(song)->findMedia(std::uint64_t(kRiffId));
    ASSERT_NE(placed, nullptr);
    const QString hostFile = placed->filePath();
    ZuMox3HostMediaPool* pool = mirror(song)->hostMediaPool();
    EXPECT_TRUE(orvanta::test::spinUntil([&] { return !pool->mediaPoolListeners().contains(placed); }));
    EXPECT_TRUE(QFile::exists(hostFile));

    // Logged out, the project closes; logged in again, it opens again and
    // the host gains nothing.
    const int tracks = mirror(song)->allTracks(IZuHostProject::kAllTracks).size();
    const int media = mirror(song)->allMedia().size();
    client()->logout();
    ASSERT_TRUE(orvanta::test::spinUntil([] { return !ZuMediaProjectHandler::instance()->currentProject(); }));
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
    SimHost::SimProject* song = openSavedProject(QStringLiteral("song"));
    ASSERT_EQ(initialize(), Tarvik::kResultOk);
    startPulling();
    ASSERT_TRUE(logIn(QLatin1String(CloudSession::kAlice)));
    ASSERT_TRUE(seedDocument());
    ZuMediaProjectClient* cloud = client();
    ZuMediaProject* open = cloud->downloadProject(cloud->cloudProjectById(quint64(seededProjectId())), nullptr);
    ASSERT_NE(open, nullptr);
    ASSERT_EQ(process()->connectedProject(), open);

    const QString take = m_dir.filePath(QStringLiteral("song/take1.wav"));
    QFile file(take);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2048, 't'));
    file.close();
    SimHost::SimTrack* vocals = m_host->addTrack(song->arrangement(), "audio", QStringLiteral("Vocals"));
    SimHost::SimTrack* keys = m_host->addTrack(song->arrangement(), "midi", QStringLiteral("Keys"));
    m_host->flush();
    mirror(song)->rebuildTracks();
    m_host->flush();
    SimHost::SimClip* clip = m_host->makeClip(QStringLiteral("take1"), take);
    m_host->addEvent(song->arrangement()->contextOf(vocals), QStringLiteral("take1"), clip, 0.0, 2.0);
    clip->release();
    SimHost::SimEvent* part = m_host->addPart(song->arrangement()->contextOf(keys), QStringLiteral("Lead"), 0.0, 4.0);
    m_host->addNote(part, 0, 60, 100, 0.5, 1.0);
    for (IZuHostTrack* track : mirror(song)->allTracks(IZuHostProject::kAllTracks))
        track->updateFromHost();
    m_host->flush();
    QStringList files;
    for (ZuMediaTrack* track : open->allTracks(ZuMediaTrack::kAllTypes)) {
        for (ZuMediaClip* mediaClip : track->clips())
            files << mediaClip->mediaFile();
    }
    const QString name = QStringLiteral("audio/alice/take1.wav");
    ASSERT_EQ(files.size(), 2);
    ASSERT_TRUE(files.contains(name));
    files.removeAll(name);
    const QString partName = files.first();
    ASSERT_TRUE(partName.startsWith(QStringLiteral("midi/alice/"))) << partName.toStdString();
    const QString exported = m_dir.filePath(QStringLiteral("song/midi/")) + partName.mid(partName.lastIndexOf('/') + 1);

    const QString remote = cloud->remoteProjectFolder(open) + QLatin1Char('/') + name;
    const QString remotePart = cloud->remoteProjectFolder(open) + QLatin1Char('/') + partName;
    EXPECT_TRUE(storedFile(remote).isEmpty());
    ASSERT_TRUE(cloud->syncProject(open, nullptr));
    EXPECT_TRUE(orvanta::test::spinUntil([&] { return !storedFile(remotePart).isEmpty(); }))
        << "the part's file at the service";
    EXPECT_TRUE(QFile::exists(exported)) << exported.toStdString();
    EXPECT_TRUE(orvanta::test::spinUntil([&] { return storedFile(remote) == QByteArray(2048, 't'); }))
        << "the take's file at the service";
    stopPulling();
}
