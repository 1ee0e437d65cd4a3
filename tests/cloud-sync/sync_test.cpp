// The media sync worker against the local cloud service: its passes in both
// directions, the compressed-format rules, removal of unused media, names
// the service stores in another form, quotas, stop, abort and replacement,
// and the announcement of downloaded files.
#include "cloud/zulocalpath.h"
#include "cloud/zunetfiles.h"
#include "cloudfaults.h"
#include "cloudrequestlog.h"
#include "cloudstore.h"
#include "audio/files/zumediafile.h"
#include "framework/zunodedocumentcheck.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediatrack.h"
#include "support/testwait.h"
#include "syncfixture.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>

using orvanta::test::spinUntil;

namespace {

constexpr int kFileBytes = 40 * 1024;
const QString kComplete = QLatin1String(kSyncComplete);

} // namespace

class SyncTest : public SyncFixture
{
};

// Alice's own recording goes up, Bob's comes down, both are offered to the
// host, and the synchronisation ends with its message.
TEST_F(SyncTest, MediaMovesBothWays)
{
    const QByteArray mine = pattern(kFileBytes, 1);
    const QByteArray his = pattern(kFileBytes, 2);
    ASSERT_TRUE(writeFile(localPath("audio/alice/take.wav"), mine));
    ASSERT_TRUE(storeRemote("audio/bob/riff.wav", his));

    ASSERT_TRUE(syncAndWait(songCopy({"audio/alice/take.wav"}, {"audio/bob/riff.wav"})));
    EXPECT_EQ(storedBytes("audio/alice/take.wav"), mine);
    EXPECT_EQ(readFile(localPath("audio/bob/riff.wav")), his);
    EXPECT_EQ(messageCount("1: take.wav uploaded successfully."), 1);
    EXPECT_EQ(logCount("mediauploaded"), 1);
    ASSERT_TRUE(spinUntil([&] { return m_received.contains(localPath("audio/bob/riff.wav")); }));
    EXPECT_TRUE(m_host.offered().contains(localPath("audio/alice/take.wav")));
    EXPECT_TRUE(m_host.offered().contains(localPath("audio/bob/riff.wav")));
    EXPECT_EQ(messageCount("1: Removing unused local media files..."), 1);
}

TEST_F(SyncTest, NothingToTransferCompletesAtOnce)
{
    ASSERT_TRUE(syncAndWait(songCopy({}, {})));
    EXPECT_EQ(logCount("uploadurl"), 0);
    EXPECT_EQ(logCount("downloadurl"), 0);
}

// The compressed form stands for an uncompressed file of the same name.
TEST_F(SyncTest, FlacStandsForWav)
{
    const QByteArray flac = pattern(kFileBytes, 3);
    ASSERT_TRUE(storeRemote("audio/bob/loop.flac", flac));
    ASSERT_TRUE(writeFile(localPath("audio/alice/vox.wav"), pattern(kFileBytes, 4)));
    ASSERT_TRUE(storeRemote("audio/alice/vox.flac", pattern(kFileBytes, 5)));
    ASSERT_TRUE(writeFile(localPath("audio/alice/pad.flac"), pattern(kFileBytes, 6)));

    ASSERT_TRUE(syncAndWait(songCopy({"audio/alice/vox.wav", "audio/alice/pad.wav"}, {"audio/bob/loop.wav"})));
    // Missing and not stored as named: the stored ".flac" comes down as such.
    EXPECT_EQ(readFile(localPath("audio/bob/loop.flac")), flac);
    // Not uploaded over its stored compressed form.
    EXPECT_FALSE(isStored("audio/alice/vox.wav"));
    EXPECT_TRUE(isStored("audio/alice/vox.flac"));
    // A used ".wav" keeps its ".flac" forms, stored and local.
    EXPECT_TRUE(QFile::exists(localPath("audio/alice/pad.flac")));
    EXPECT_EQ(logCount("deletefile"), 0);
}

// What the project no longer uses: local files go to the project's trash,
// Alice's stored files are deleted, Bob's stay.
TEST_F(SyncTest, UnusedMediaLeave)
{
    ASSERT_TRUE(writeFile(localPath("audio/alice/keep.wav"), pattern(kFileBytes, 1)));
    ASSERT_TRUE(writeFile(localPath("audio/alice/unsynced.wav"), pattern(kFileBytes, 2)));
    ASSERT_TRUE(storeRemote("audio/alice/keep.wav", pattern(kFileBytes, 1)));
    ASSERT_TRUE(storeRemote("audio/alice/old.wav", pattern(kFileBytes, 3)));
    ASSERT_TRUE(storeRemote("audio/bob/his.wav", pattern(kFileBytes, 4)));

    ASSERT_TRUE(syncAndWait(songCopy({"audio/alice/keep.wav"}, {})));
    EXPECT_FALSE(QFile::exists(localPath("audio/alice/unsynced.wav")));
    const QString trashed = localPath(ZuMediaProjectClient::trashFolderName() + "/audio/alice/unsynced.wav");
    EXPECT_EQ(readFile(trashed), pattern(kFileBytes, 2));
    EXPECT_TRUE(QFile::exists(localPath("audio/alice/keep.wav")));
    EXPECT_TRUE(isStored("audio/alice/keep.wav"));
    EXPECT_FALSE(isStored("audio/alice/old.wav"));
    EXPECT_TRUE(isStored("audio/bob/his.wav"));

    // The trash is left out of later scans: nothing moves again.
    ASSERT_TRUE(syncAndWait(songCopy({"audio/alice/keep.wav"}, {})));
    EXPECT_TRUE(QFile::exists(trashed));
    EXPECT_FALSE(QFile::exists(trashed + ".1"));
}

// The service drops "<", ">" and "&" from names (clips clean only the file
// name itself, not its folders); such a file is uploaded once and kept,
// not deleted and uploaded again on every pass.
TEST_F(SyncTest, NamesCompareAsTheServiceStoresThem)
{
    ASSERT_TRUE(writeFile(localPath("audio/alice/r&b/take.wav"), pattern(kFileBytes, 7)));
    for (int round = 0; round < 2; ++round)
        ASSERT_TRUE(syncAndWait(songCopy({"audio/alice/r&b/take.wav"}, {}))) << round;
    EXPECT_TRUE(isStored("audio/alice/rb/take.wav"));
    EXPECT_EQ(logCount("uploadurl"), 1) << m_messages.join('\n').toStdString();
    EXPECT_EQ(logCount("deletefile"), 0);
}

// Names that would leave the project's media folders move nothing.
TEST_F(SyncTest, NamesStayInsideTheMediaFolders)
{
    const QString outside = QFileInfo(m_localFolder).absolutePath() + "/outside.wav";
    ASSERT_TRUE(writeFile(outside, pattern(kFileBytes, 8)));
    ASSERT_TRUE(writeFile(localPath("notes/x.wav"), pattern(kFileBytes, 9)));
    ASSERT_TRUE(storeRemote("audio/bob/ok.wav", pattern(kFileBytes, 1)));

    ASSERT_TRUE(syncAndWait(songCopy({"audio/../../outside.wav", "notes/x.wav"},
                                     {"../../escape.wav", "audio/bob/ok.wav"})));
    EXPECT_EQ(readFile(outside), pattern(kFileBytes, 8));
    EXPECT_TRUE(QFile::exists(localPath("notes/x.wav")));
    EXPECT_FALSE(QFile::exists(QFileInfo(m_localFolder).absolutePath() + "/escape.wav"));
    EXPECT_TRUE(QFile::exists(localPath("audio/bob/ok.wav")));
    EXPECT_EQ(logCount("uploadurl"), 0);
}

// A file the process object holds is copied in before the upload check;
// replace swaps an existing local copy only once the new one is complete.
TEST_F(SyncTest, HostSuppliesAndTakesCopies)
{
    QTemporaryDir host;
    ASSERT_TRUE(host.isValid());
    ASSERT_TRUE(writeFile(host.filePath("fresh.wav"), pattern(kFileBytes, 1)));
    ASSERT_TRUE(writeFile(host.filePath("newer.wav"), pattern(kFileBytes, 2)));
    ASSERT_TRUE(writeFile(localPath("audio/alice/edited.wav"), pattern(kFileBytes, 3)));
    m_host.supply("audio/alice/fresh.wav", host.filePath("fresh.wav"), false);
    m_host.supply("audio/alice/edited.wav", host.filePath("newer.wav"), true);
    m_host.supply("audio/alice/lost.wav", host.filePath("missing.wav"), true);
    ASSERT_TRUE(writeFile(localPath("audio/alice/lost.wav"), pattern(kFileBytes, 4)));
    ASSERT_TRUE(storeRemote("audio/bob/b.wav", pattern(kFileBytes, 5)));
    QTemporaryDir copies;
    m_host.copyInto(copies.path());

    ASSERT_TRUE(syncAndWait(songCopy({"audio/alice/fresh.wav", "audio/alice/edited.wav", "audio/alice/lost.wav"},
                                     {"audio/bob/b.wav"})));
    EXPECT_EQ(storedBytes("audio/alice/fresh.wav"), pattern(kFileBytes, 1));
    EXPECT_EQ(storedBytes("audio/alice/edited.wav"), pattern(kFileBytes, 2));
    // A source that cannot be copied leaves the local file as it was.
    EXPECT_EQ(readFile(localPath("audio/alice/lost.wav")), pattern(kFileBytes, 4));
    EXPECT_EQ(readFile(copies.filePath("b.wav")), pattern(kFileBytes, 5));
    EXPECT_TRUE(m_host.copied().contains(copies.filePath("b.wav")));
}

namespace {

// Holds the synchronisation inside its question until the test has begun
// replacing the interface, then finishes the call.
class HoldingHost : public IMediaClipCopy
{
public:
    QString mediaSourceFile(const QString& mediaName, bool&) override { return mediaName; }
    QString hostTargetFile(const QString&) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_replacing; });
        m_finished = true;
        return QString();
    }
    void mediaFileCopied(const QString&) override {}

    bool waitUntilEntered()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(orvanta::test::kDefaultWaitMs),
                                  [this] { return m_entered; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_replacing = true;
        m_changed.notify_all();
    }
    bool finished() const { return m_finished; }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_replacing = false;
    std::atomic<bool> m_finished{false};
};

} // namespace

// The process object lets go of its interface while it is being destroyed:
// the client must not return while the synchronisation still runs a call.
TEST_F(SyncTest, ReplacingTheProcessInterfaceWaitsForTheCallInProgress)
{
    ASSERT_TRUE(writeFile(localPath("audio/alice/take.wav"), pattern(kFileBytes, 1)));
    HoldingHost holding;
    m_client->setProcessInterface(&holding);
    const int before = messageCount(kComplete);
    m_client->handOverSyncProject(songCopy({"audio/alice/take.wav"}, {}), nullptr);
    ASSERT_TRUE(holding.waitUntilEntered());
    holding.release();
    m_client->setProcessInterface(nullptr);
    EXPECT_TRUE(holding.finished());
    EXPECT_EQ(m_client->processInterface(), nullptr);
    EXPECT_TRUE(waitForMessage(kComplete, before + 1));
}

// Quotas stop the transfers of the synchronisation with a message that
// names whose quota ran out.
TEST_F(SyncTest, ExhaustedQuotasStopTransfers)
{
    m_service.service().store().addTraffic(qint64(m_aliceId), 0, 20000000000LL - 10);
    ASSERT_TRUE(storeRemote("audio/bob/b.wav", pattern(kFileBytes, 1)));
    ASSERT_TRUE(writeFile(localPath("audio/alice/a.wav"), pattern(kFileBytes, 2)));
    ASSERT_TRUE(syncUntilEnd(songCopy({"audio/alice/a.wav"}, {"audio/bob/b.wav"})));
    EXPECT_EQ(messageCount("0: Can not download media files, your download traffic quota has been exhausted."), 1)
        << m_messages.join('\n').toStdString();
    // Never "complete": the end names what stayed behind and why.
    EXPECT_EQ(messageCount("1: Sync Project incomplete: audio/bob/b.wav was not downloaded: the download traffic quota "
                           "has been exhausted"),
              1)
        << m_messages.join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(localPath("audio/bob/b.wav")));
    // The upload still went: only the download traffic ran out.
    EXPECT_TRUE(isStored("audio/alice/a.wav"));
}

// A file the document names that cannot be fetched (the service lacks it,
// or does not answer its size) ends the synchronisation incomplete, naming
// it like any file that could not be moved; the count is of files, however
// many clips name one.
TEST_F(SyncTest, FilesThatCannotBeFetchedEndIncomplete)
{
    ASSERT_TRUE(storeRemote("audio/bob/there.wav", pattern(kFileBytes, 1)));
    const QString why = QStringLiteral("was not downloaded: the service has no such file or did not tell its size");
    CloudFault unanswered;
    unanswered.errorText = QStringLiteral("550 The service could not carry out the request.");
    const struct
    {
        const char* name;
        QStringList bobFiles;
        bool sizesUnanswered;
        QString status;
    } cases[] = {
        {"a file the service lacks", {"audio/bob/gone.wav"}, false,
         QStringLiteral("1: Sync Project incomplete: audio/bob/gone.wav %1").arg(why)},
        {"a file whose size is not answered", {"audio/bob/there.wav"}, true,
         QStringLiteral("1: Sync Project incomplete: audio/bob/there.wav %1").arg(why)},
        {"two files lacking, one named by two clips", {"audio/bob/gone.wav", "audio/bob/gone.wav", "audio/bob/lost.wav"}, false,
         QStringLiteral("1: Sync Project incomplete: 2 files could not be moved; audio/bob/gone.wav %1").arg(why)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.sizesUnanswered)
            m_service.service().faults().set(QStringLiteral("filesize"), unanswered);
        ASSERT_TRUE(syncUntilEnd(songCopy({}, c.bobFiles)));
        m_service.service().faults().clearAll();
        EXPECT_EQ(messageCount(kComplete), 0) << m_messages.join('\n').toStdString();
        EXPECT_EQ(messageCount(c.status), 1) << m_messages.join('\n').toStdString();
        // The list's first line is the status line again, as the main view
        // shows a message's first line there.
        const QString list = QStringLiteral("0: %1\nThese files could not be moved:\n").arg(c.status.mid(3));
        EXPECT_TRUE(std::any_of(m_messages.cbegin(), m_messages.cend(),
                                [&](const QString& message) { return message.startsWith(list); }))
            << m_messages.join('\n').toStdString();
    }
}

// A stop cancels the synchronisation and closes the open project unless it
// holds unsaved edits; a new hand-over replaces a running one without a
// message.
TEST_F(SyncTest, StopAndReplace)
{
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    ASSERT_NE(handler, nullptr);
    // The first four for the replaced synchronisation, the last for the stopped one.
    QStringList files;
    for (int i = 0; i < 5; ++i) {
        files << QStringLiteral("audio/bob/b%1.wav").arg(i);
        ASSERT_TRUE(storeRemote(files.last(), pattern(kFileBytes, char(i))));
    }
    const QString stoppedFile = files.takeLast();

    // Replacement: the first never completes on its own.
    m_client->handOverSyncProject(songCopy({}, files), nullptr);
    ASSERT_TRUE(syncAndWait(songCopy({}, {})));
    orvanta::test::spinFor(50);
    EXPECT_EQ(messageCount(kComplete), 1);
    // The first one's transfers end here: their records would otherwise
    // count for the next synchronisation, and their requests for its own.
    static_cast<QObject*>(m_client.get())->findChild<ZuNetFiles*>()->cancelTransfers();
    m_service.service().log().clear();

    // Stop with an open project that holds unsaved edits: it stays open
    // with them (whoever leaves a project saves it first).
    ZuMediaProject* edited = songCopy({}, {});
    handler->setProject(edited);
    edited->setModified(true);
    m_client->stopSync();
    // The stop's close comes to this thread before the next end does.
    ASSERT_TRUE(syncAndWait(songCopy({}, {})));
    EXPECT_EQ(handler->currentProject(), edited);
    edited->setModified(false);
    m_service.service().log().clear();

    // Stop with a saved open project: it is closed, nothing completes.
    CloudFault slow;
    slow.delayMs = 2000;
    m_service.service().faults().set(QStringLiteral("GET"), slow);
    m_client->handOverSyncProject(songCopy({}, {stoppedFile}), nullptr);
    ASSERT_TRUE(spinUntil([&] { return logCount("downloadurl") >= 1; }));
    m_client->stopSync();
    ASSERT_TRUE(spinUntil([&] { return handler->currentProject() == nullptr; }));
    m_service.service().faults().clearAll();
    EXPECT_EQ(messageCount(kComplete), 2);
    // Usable again afterwards.
    ASSERT_TRUE(syncAndWait(songCopy({}, {})));
}

// A downloaded file reloads the clips of the open project that use it.
TEST_F(SyncTest, DownloadedFilesReloadOpenClips)
{
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    ASSERT_NE(handler, nullptr);
    ZuMediaProject* open = songCopy({}, {"audio/bob/b.wav"});
    handler->setProject(open);
    ASSERT_TRUE(storeRemote("audio/bob/b.wav", pattern(kFileBytes, 1)));
    ASSERT_TRUE(syncAndWait(songCopy({}, {"audio/bob/b.wav"})));
    ASSERT_TRUE(spinUntil([&] { return m_loaded.contains(localPath("audio/bob/b.wav")); }));
    handler->closeProject();
}

// Two users of one project, each in a process of their own (the project
// handler is process-wide): the member runs this binary again as a peer.
namespace {

constexpr char kPeerVariable[] = "ORVANTA_SYNC_PEER";
constexpr char kPeerTest[] = "SyncPeer.SecondUserSynchronises";
constexpr int kPeerWaitMs = 120000;

// What the parent tells the peer: "address port projectId aliceId bobId".
QStringList peerArguments()
{
    return QString::fromLocal8Bit(qgetenv(kPeerVariable)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QByteArray digestOf(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

} // namespace

// The peer: Bob logs in, records his own file and synchronises the song;
// it prints its user messages and what it received.
TEST(SyncPeer, SecondUserSynchronises)
{
    const QStringList arguments = peerArguments();
    if (arguments.size() != 5)
        GTEST_SKIP() << "runs only as the peer of a two-user test";
    ZuMediaProjectClient client(nullptr, {arguments.at(0)}, arguments.at(1).toInt(), QStringLiteral("cova"));
    client.setTimeout(60000);
    QObject receiver;
    QStringList messages;
    QObject::connect(&client, &ZuMediaProjectClient::newUserMessage, &receiver,
                     [&](const QString& text, int type) { messages.append(QStringLiteral("%1: %2").arg(type).arg(text)); });
    ASSERT_TRUE(client.login(QStringLiteral("bob"), QStringLiteral("secret1")));
    const qint64 projectId = arguments.at(2).toLongLong();
    const quint64 aliceId = arguments.at(3).toULongLong();
    const quint64 bobId = arguments.at(4).toULongLong();
    auto copy = [&] {
        return makeProjectCopy(projectId, aliceId,
                               {{QStringLiteral("alice"), aliceId, {QStringLiteral("audio/alice/a.wav")}},
                                {QStringLiteral("bob"), bobId, {QStringLiteral("audio/bob/b.wav")}}});
    };
    ZuMediaProject* first = copy();
    const QString folder = client.localProjectFolder(first);
    ASSERT_TRUE(SyncFixture::writeFileAt(folder + "/audio/bob/b.wav", SyncFixture::patternOf(kFileBytes, 2)));
    client.handOverSyncProject(first, nullptr);
    ASSERT_TRUE(spinUntil([&] { return SyncFixture::syncEnded(messages); }, kPeerWaitMs));
    for (const QString& message : qAsConst(messages))
        std::printf("MSG %s\n", qPrintable(message));
    std::printf("GOT %s\n", digestOf(SyncFixture::readFileAt(folder + "/audio/alice/a.wav")).constData());
    std::fflush(stdout);
}

class TwoUserTest : public SyncFixture
{
protected:
    // Runs the peer; its output lines.
    QStringList runPeer()
    {
        QProcess peer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kPeerVariable),
                           QStringLiteral("%1 %2 %3 %4 %5")
                               .arg(m_service.service().serviceAddress())
                               .arg(m_service.service().port())
                               .arg(m_projectId)
                               .arg(m_aliceId)
                               .arg(m_bobId));
        peer.setProcessEnvironment(environment);
        peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        peer.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=%1").arg(QLatin1String(kPeerTest))});
        // The service answers on its own threads while this one waits.
        if (!peer.waitForFinished(kPeerWaitMs) || peer.exitCode() != 0)
            return {QStringLiteral("peer failed: %1").arg(QString::fromLocal8Bit(peer.readAllStandardOutput()))};
        return QString::fromLocal8Bit(peer.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

TEST_F(TwoUserTest, MediaMovesBetweenMembers)
{
    const QByteArray mine = pattern(kFileBytes, 1);
    ASSERT_TRUE(writeFile(localPath("audio/alice/a.wav"), mine));
    // Bob has not uploaded his file yet: the synchronisation says so.
    ASSERT_TRUE(syncUntilEnd(songCopy({"audio/alice/a.wav"}, {"audio/bob/b.wav"})));
    EXPECT_EQ(messageCount("1: Sync Project incomplete: audio/bob/b.wav was not downloaded: the service has no such "
                           "file or did not tell its size"),
              1)
        << m_messages.join('\n').toStdString();

    const QStringList lines = runPeer();
    EXPECT_TRUE(lines.contains("MSG 1: b.wav uploaded successfully.")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("GOT " + QString::fromLatin1(digestOf(mine)))) << lines.join('\n').toStdString();
    EXPECT_EQ(storedBytes("audio/bob/b.wav"), pattern(kFileBytes, 2));

    ASSERT_TRUE(syncAndWait(songCopy({"audio/alice/a.wav"}, {"audio/bob/b.wav"})));
    EXPECT_EQ(readFile(localPath("audio/bob/b.wav")), pattern(kFileBytes, 2));
    // Neither side deleted the other's files.
    EXPECT_TRUE(isStored("audio/alice/a.wav"));
    EXPECT_EQ(logCount("deletefile"), 0);
}

// The member's transfers count against the owner's quotas; the messages
// name the owner.
TEST_F(TwoUserTest, OwnersQuotaNamesTheOwner)
{
    ASSERT_TRUE(writeFile(localPath("audio/alice/a.wav"), pattern(kFileBytes, 1)));
    ASSERT_TRUE(syncAndWait(songCopy({"audio/alice/a.wav"}, {})));
    m_service.service().store().addTraffic(qint64(m_aliceId), 20000000000LL - 10, 20000000000LL - 10);

    const QStringList lines = runPeer();
    const QString joined = lines.join('\n');
    EXPECT_TRUE(joined.contains("'s download traffic quota has been exhausted.")) << joined.toStdString();
    EXPECT_TRUE(joined.contains("'s webspace quota has been exhausted.")) << joined.toStdString();
    EXPECT_FALSE(joined.contains("your")) << joined.toStdString();
    EXPECT_FALSE(isStored("audio/bob/b.wav"));
}

// "Sync Project" on the open project: the document goes up with its
// request, the service's version comes back, and the media follow.
TEST_F(SyncTest, SyncProjectUploadsDocumentAndMedia)
{
    ZuMediaProject* project = m_client->createProject(QStringLiteral("tune"));
    ASSERT_NE(project, nullptr);
    ZuMediaTrack* folder = project->findMemberFolder(QStringLiteral("alice"), m_aliceId);
    ASSERT_NE(folder, nullptr);
    folder->createSubTrack(ZuMediaTrack::kAudio, nullptr, 0)
        ->createClip(ZuMediaFile::kAudio)
        ->setMediaFile(QStringLiteral("audio/alice/t.wav"));
    const QString remote = m_client->remoteProjectFolder(project) + "/audio/alice/t.wav";
    const QString remoteFile = m_client->remoteProjectFile(project);
    ASSERT_TRUE(writeFile(m_client->localProjectFolder(project) + "/audio/alice/t.wav", pattern(kFileBytes, 1)));
    QSignalSpy aboutToUpload(m_client.get(), &ZuMediaProjectClient::projectAboutToBeUploaded);

    ASSERT_TRUE(m_client->syncProject(project, nullptr));
    EXPECT_EQ(aboutToUpload.count(), 1);
    EXPECT_EQ(logCount("syncproject"), 1);
    ASSERT_TRUE(waitForMessage(kComplete));
    QString blob;
    qint64 size = 0;
    EXPECT_TRUE(m_service.service().store().file(remote, &blob, &size));
    EXPECT_TRUE(m_service.service().store().file(remoteFile, &blob, &size));
    EXPECT_TRUE(readFile(blob).contains("audio/alice/t.wav"));
}

// A stored version written before the attribute cap, an element of the
// owner's folder over it: the client's reader refuses that document as it
// refuses any unreadable one, and the owner's "Sync Project" of her open
// project replaces it with one every client reads.
TEST_F(SyncTest, SyncProjectReplacesAStoredDocumentOverTheAttributeCap)
{
    ZuMediaProject* project = m_client->createProject(QStringLiteral("tune"));
    ASSERT_NE(project, nullptr);
    ZuMediaTrack* folder = project->findMemberFolder(QStringLiteral("alice"), m_aliceId);
    ASSERT_NE(folder, nullptr);
    folder->createSubTrack(ZuMediaTrack::kAudio, nullptr, 0)->setName(QStringLiteral("A1"));
    const QString remoteFile = m_client->remoteProjectFile(project);
    ASSERT_TRUE(m_client->syncProject(project, nullptr));
    ASSERT_TRUE(waitForMessage(kComplete));
    CloudStore& store = m_service.service().store();
    QString blob;
    qint64 size = 0;
    ASSERT_TRUE(store.file(remoteFile, &blob, &size));
    QByteArray wide = readFile(blob);
    const QByteArray name = "name=\"A1\"";
    ASSERT_TRUE(wide.contains(name));
    QByteArray attributes;
    for (int i = 0; i < 4 * kMaxAttributes; ++i)
        attributes += " wide" + QByteArray::number(i) + "=\"1\"";
    wide.replace(name, name + attributes);
    ASSERT_TRUE(m_service.plantFile(remoteFile, qint64(m_aliceId), wide));
    EXPECT_EQ(ZuMediaProject::loadFromData(wide, nullptr), nullptr);

    // The synchronisation opened the service's version.
    project = ZuMediaProjectHandler::instance()->currentProject();
    ASSERT_NE(project, nullptr);
    folder = project->findMemberFolder(QStringLiteral("alice"), m_aliceId);
    ASSERT_NE(folder, nullptr);
    folder->createSubTrack(ZuMediaTrack::kAudio, nullptr, 0)->setName(QStringLiteral("A2"));
    ASSERT_TRUE(m_client->syncProject(project, nullptr));
    ASSERT_TRUE(waitForMessage(kComplete, 2));
    ASSERT_TRUE(store.file(remoteFile, &blob, &size));
    const QByteArray stored = readFile(blob);
    EXPECT_TRUE(ZuNodeDocumentCheck::scanText(stored, nullptr));
    ZuMediaProject* read = ZuMediaProject::loadFromData(stored, nullptr);
    ASSERT_NE(read, nullptr);
    ZuMediaTrack* readFolder = read->findMemberFolder(QStringLiteral("alice"), m_aliceId);
    ASSERT_NE(readFolder, nullptr);
    QStringList names;
    for (ZuMediaTrack* track : readFolder->subTracks(ZuMediaTrack::kAllTypes))
        names.append(track->nodeName());
    EXPECT_EQ(names, QStringList({QStringLiteral("A1"), QStringLiteral("A2")}));
    read->release();
}

// Each failure of the document's upload ends with its message and leaves
// the open project as it was.
TEST_F(SyncTest, SyncProjectFailuresAreReported)
{
    ZuMediaProject* project = m_client->createProject(QStringLiteral("tune"));
    ASSERT_NE(project, nullptr);
    const QString name = project->nodeName();
    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        QString message;
    };
    const QByteArray frame = QStringLiteral("<xml><cova><sessionid>%1</sessionid><syncproject>%2</syncproject></cova></xml>")
                                 .arg(m_client->sessionId())
                                 .arg("%1")
                                 .toUtf8();
    const QList<Case> cases = {
        {"service error",
         [&] {
             CloudFault fault;
             fault.errorText = QStringLiteral("550 Broken.");
             fault.remaining = 1;
             m_service.service().faults().set(QStringLiteral("syncproject"), fault);
         },
         QStringLiteral("0: The project %1 can not be synchronised. Server error: 550 Broken.").arg(name)},
        {"empty answer",
         [&] {
             CloudFault fault;
             fault.body = QString::fromUtf8(frame).arg("<success></success>").toUtf8();
             fault.remaining = 1;
             m_service.service().faults().set(QStringLiteral("syncproject"), fault);
         },
         QStringLiteral("0: The project %1 can not be synchronised, no download.").arg(name)},
        {"answer that does not decode",
         [&] {
             CloudFault fault;
             fault.body = QString::fromUtf8(frame).arg("<success>zz</success>").toUtf8();
             fault.remaining = 1;
             m_service.service().faults().set(QStringLiteral("syncproject"), fault);
         },
         QStringLiteral("0: The project %1 can not be synchronised, no conversion.").arg(name)},
    };
    for (const Case& c : cases) {
        c.arrange();
        EXPECT_FALSE(m_client->syncProject(project, nullptr)) << c.what;
        EXPECT_TRUE(spinUntil([&] { return m_messages.contains(c.message); })) << c.what << "\n"
                                                                              << m_messages.join('\n').toStdString();
        EXPECT_EQ(ZuMediaProjectHandler::instance()->currentProject(), project) << c.what;
    }
    ZuMediaProject* stranger = songCopy({}, {});
    stranger->setProjectId(m_projectId + 100);
    EXPECT_FALSE(m_client->syncProject(stranger, nullptr));
    EXPECT_TRUE(m_messages.contains(
        QStringLiteral("0: The project %1 can not be synchronised because it is not known in the cloud.")
            .arg(stranger->nodeName())));
    stranger->release();
}
