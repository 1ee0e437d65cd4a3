// The file transfer thread and the storage transferer against the local
// cloud service: round trips, faults, size limits, abort and cancel.
#include "support/testenv.h"
#include "cloud/inetfileinformer.h"
#include "cloud/zuawss3.h"
#include "cloud/zumediaprojectbuddy.h"
#include "cloud/zunetfiles.h"
#include "cloud/zutransferjob.h"
#include "cloudclientfixture.h"
#include "cloudfaults.h"
#include "cloudrequestlog.h"
#include "cloudstore.h"
#include "framework/zuprogresshandler.h"
#include "support/testprint.h"
#include "support/testwait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <mutex>
#include <thread>

using orvanta::test::spinUntil;

namespace {

// Records every informer call as "up|message" or "down|message".
class RecordingInformer : public INetFileInformer
{
public:
    void fileTransferred(const QString&, const QString&, bool isUpload, const QString& message) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.append(QStringLiteral("%1|%2").arg(isUpload ? QStringLiteral("up") : QStringLiteral("down"), message));
    }
    QStringList calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    int count() const { return calls().size(); }

private:
    mutable std::mutex m_mutex;
    QStringList m_calls;
};

// The thread base class with a transfer that only records the job's kind.
class KindTransferer : public ZuNetFileTransferer
{
public:
    KindTransferer()
        : ZuNetFileTransferer(nullptr, QStringLiteral("test"))
    {
        setServerManaged(true);
    }
    ~KindTransferer() override
    {
        stopThread(kStopMs);
        waitForLoopEnd();
    }

protected:
    bool upload(ZuTransferJob* job) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_kinds.append(job->m_kind);
        return true;
    }

public:
    QStringList kinds() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_kinds;
    }

private:
    static constexpr unsigned kStopMs = 2000;
    mutable std::mutex m_mutex;
    QStringList m_kinds;
};

// A progress handler that holds the transfer thread up once, as a write to
// a busy disk would, when the download is under way.
class StallingProgress : public ZuProgressHandler
{
public:
    explicit StallingProgress(int ms)
        : m_ms(ms)
    {
    }
    bool progress(double fraction, const QString&) override
    {
        if (fraction > 0.0 && fraction < 1.0 && !m_stalled.exchange(true))
            QThread::msleep(unsigned(m_ms));
        return false;
    }
    bool handleProgressEvent(ZuProgressEvent*) override { return false; }
    bool stalled() const { return m_stalled; }

private:
    int m_ms;
    std::atomic<bool> m_stalled{false};
};

// What the user and an informer hear of transfers, in the order told, from
// any thread: "progress|text", "message|text" and "informer|message".
class TellingLog : public ZuProgressHandler, public INetFileInformer
{
public:
    bool progress(double, const QString& text) override
    {
        note(QStringLiteral("progress|") + text);
        return false;
    }
    bool handleProgressEvent(ZuProgressEvent*) override { return false; }
    void fileTransferred(const QString&, const QString&, bool, const QString& message) override
    {
        note(QStringLiteral("informer|") + message);
    }
    void note(const QString& entry)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.append(entry);
    }
    QStringList entries() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }
    int informed() const { return entries().filter(QStringLiteral("informer|")).size(); }

private:
    mutable std::mutex m_mutex;
    QStringList m_entries;
};

constexpr int kFileBytes = 300 * 1024;
constexpr int kTrickledBytes = 64 * 1024;
// Ending a transfer "at once", with room for a loaded machine and the
// sanitizers: the trickled transfer itself takes a minute.
constexpr int kPromptEndMs = 5000;
constexpr int kLogOutRounds = 5;
constexpr qint64 kStorageLimit = 1000000000;
// Tries of a transfer that the service breaks off.
constexpr int kTries = 3;

QByteArray pattern(int size, char seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 7);
    return bytes;
}

using orvanta::test::readFile;
using orvanta::test::writeFile;

// A sparse local file of the size.
bool sparseFile(const QString& path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

} // namespace

class TransferTest : public CloudClientFixture
{
protected:
    void SetUp() override
    {
        m_service.config().storageLimit = kStorageLimit;
        CloudClientFixture::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(registerAndLogIn(QStringLiteral("mover")));
        // Messages of the transfer thread reach the test's thread queued.
        QObject::disconnect(m_client.get(), &ZuMediaProjectClient::newUserMessage, nullptr, nullptr);
        QObject::connect(m_client.get(), &ZuMediaProjectClient::newUserMessage, &m_receiver,
                         [this](const QString& text, int type) {
                             m_messages.append(QStringLiteral("%1: %2").arg(type).arg(text));
                         });
        m_files = static_cast<QObject*>(m_client.get())->findChild<ZuNetFiles*>();
        ASSERT_NE(m_files, nullptr);
        m_storage = dynamic_cast<ZuAwsS3*>(m_files->transferer());
        ASSERT_NE(m_storage, nullptr);
        m_storage->setReplyTimeout(kNormalTimeoutMs);
    }

    QString remote(const QString& name) const
    {
        return QStringLiteral("u%1_mover/%2").arg(m_client->userId()).arg(name);
    }
    QString local(const QString& name) const { return m_dir.filePath(name); }

    // Uploads bytes and waits for the informer; its one call.
    QString uploadBytes(const QString& name, const QByteArray& bytes)
    {
        RecordingInformer informer;
        if (!writeFile(local(name), bytes))
            return QStringLiteral("no local file");
        m_client->queueUpload(remote(name), local(name), &informer);
        if (!spinUntil([&] { return informer.count() >= 1; }))
            return QStringLiteral("no informer call");
        return informer.calls().join(QLatin1Char(';'));
    }

    // Stores a file; the next storage GET then answers late.
    bool storeWithSlowNextGet(const QString& name)
    {
        if (uploadBytes(name, pattern(kFileBytes, 1)) != QStringLiteral("up|"))
            return false;
        CloudFault slow;
        slow.delayMs = kNormalTimeoutMs;
        slow.remaining = 1;
        m_service.service().faults().set(QStringLiteral("GET"), slow);
        return true;
    }

    QTemporaryDir m_dir;
    QObject m_receiver;
    ZuNetFiles* m_files = nullptr;
    ZuAwsS3* m_storage = nullptr;
};

TEST_F(TransferTest, UploadAndDownloadRoundTripWithTrafficReports)
{
    const QByteArray bytes = pattern(kFileBytes, 3);
    EXPECT_EQ(uploadBytes(QStringLiteral("take.wav"), bytes), QStringLiteral("up|"));
    EXPECT_EQ(logCount(QStringLiteral("PUT")), 1);
    EXPECT_EQ(logCount(QStringLiteral("kind=upandweb")), 1);
    EXPECT_EQ(m_storage->fileSize(remote(QStringLiteral("take.wav"))), kFileBytes);

    RecordingInformer informer;
    m_client->queueDownload(remote(QStringLiteral("take.wav")), local(QStringLiteral("back.wav")), &informer);
    ASSERT_TRUE(spinUntil([&] { return informer.count() >= 1; }));
    EXPECT_EQ(informer.calls(), QStringList{QStringLiteral("down|")});
    EXPECT_EQ(readFile(local(QStringLiteral("back.wav"))), bytes);
    EXPECT_EQ(logCount(QStringLiteral("kind=downtraffic")), 1);
}

// Downloads move to the file in blocks: sizes around a block and past the
// network layer's read buffer arrive byte for byte, and a download cut after
// several blocks were written is tried again, or keeps the old file when
// every try is cut.
TEST_F(TransferTest, DownloadsArriveWholeAroundBlockSizesAndCutOnesKeepTheOldFile)
{
    constexpr int kBlock = 256 * 1024;
    constexpr int kPastReadBuffer = 2 * 1024 * 1024 + kBlock / 2 + 7;
    struct Case
    {
        const char* name;
        int size;
        int cutAfterBytes;
        int cuts;
    };
    const Case cases[] = {
        {"one byte", 1, -1, 0},
        {"a block less one", kBlock - 1, -1, 0},
        {"a block", kBlock, -1, 0},
        {"a block and one", kBlock + 1, -1, 0},
        {"past the read buffer", kPastReadBuffer, -1, 0},
        {"cut after several blocks once", kPastReadBuffer, 6 * kBlock, 1},
        {"cut after several blocks every time", kPastReadBuffer, 6 * kBlock, kTries},
    };
    const QByteArray old = QByteArrayLiteral("the previous take");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = pattern(c.size, char(c.size));
        ASSERT_EQ(uploadBytes(QStringLiteral("sized.wav"), bytes), QStringLiteral("up|"));
        ASSERT_TRUE(writeFile(local(QStringLiteral("back.wav")), old));
        if (c.cuts > 0) {
            CloudFault cut;
            cut.cutAfterBytes = c.cutAfterBytes;
            cut.remaining = c.cuts;
            m_service.service().faults().set(QStringLiteral("GET"), cut);
        }
        RecordingInformer informer;
        m_client->queueDownload(remote(QStringLiteral("sized.wav")), local(QStringLiteral("back.wav")), &informer);
        ASSERT_TRUE(spinUntil([&] { return informer.count() >= 1; }));
        m_service.service().faults().clearAll();
        const bool whole = c.cuts < kTries;
        EXPECT_EQ(informer.count(), 1);
        EXPECT_EQ(informer.calls().value(0) == QStringLiteral("down|"), whole);
        EXPECT_EQ(readFile(local(QStringLiteral("back.wav"))), whole ? bytes : old);
    }
}

// A failed download leaves the previous local file as it was, tells the
// informer once and reports no download traffic.
TEST_F(TransferTest, FailedDownloadsKeepTheOldFile)
{
    ASSERT_EQ(uploadBytes(QStringLiteral("song.wav"), pattern(kFileBytes, 5)), QStringLiteral("up|"));
    const auto hexAddress = [](const QString& address) {
        return QStringLiteral("<url>%1</url>").arg(QString::fromLatin1(address.toUtf8().toHex()));
    };
    CloudFault notFound;
    notFound.httpStatus = 404;
    CloudFault cut;
    cut.cutAfterBytes = kFileBytes / 3;
    // More than the size query said, and more than the network layer buffers.
    CloudFault oversized;
    oversized.body = pattern(24 * 1024 * 1024, 2);
    struct Case
    {
        const char* name;
        const char* key;
        CloudFault fault;
        QString addressBody;
    };
    const Case cases[] = {
        {"not found", "GET", notFound, {}},
        {"cut", "GET", cut, {}},
        {"longer than its size", "GET", oversized, {}},
        {"plain http address", "downloadurl", {}, hexAddress(QStringLiteral("http://127.0.0.5/s/00"))},
        {"empty address", "downloadurl", {}, QStringLiteral("<url>zz</url>")},
    };
    const QByteArray old = QByteArrayLiteral("the previous take");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFile(local(QStringLiteral("song.wav")), old));
        m_service.service().log().clear();
        CloudFault fault = c.fault;
        // Each try of one that broke off meets it too.
        fault.remaining = kTries;
        if (!c.addressBody.isEmpty()) {
            fault.body = QStringLiteral("<xml><cova><sessionid>%1</sessionid><downloadurl><success>%2</success>"
                                        "</downloadurl></cova></xml>")
                             .arg(m_client->sessionId())
                             .arg(c.addressBody)
                             .toUtf8();
        }
        m_service.service().faults().set(QLatin1String(c.key), fault);
        RecordingInformer informer;
        m_client->queueDownload(remote(QStringLiteral("song.wav")), local(QStringLiteral("song.wav")), &informer);
        ASSERT_TRUE(spinUntil([&] { return informer.count() >= 1; }));
        m_service.service().faults().clearAll();
        EXPECT_EQ(informer.count(), 1);
        EXPECT_NE(informer.calls().value(0), QStringLiteral("down|"));
        EXPECT_EQ(readFile(local(QStringLiteral("song.wav"))), old);
        EXPECT_EQ(logCount(QStringLiteral("downtraffic")), 0);
    }
}

// A transfer the service breaks off in the middle (a cut body, a dropped
// connection, a stall past the time-out) is tried again with a new address;
// when every try breaks off, the receiving side keeps what it had and the
// message says what failed. The service's log tells each break.
TEST_F(TransferTest, BrokenTransfersAreTriedAgainOrSayWhatFailed)
{
    // A stall outlasts the reply time-out, which also covers setting up a
    // new TLS connection: with the sanitizers on a loaded machine that has
    // taken over a second. Cut and dropped transfers end at once and keep
    // the normal time-out.
    constexpr int kStallTimeoutMs = 3000;
    const QByteArray old = pattern(kFileBytes, 3);
    const QByteArray fresh = pattern(kFileBytes, 4);
    struct Case
    {
        const char* name;
        bool upload;
        void (*shape)(CloudFault&);
        int timeoutMs;
        int breaks;
        const char* failure; // how the message starts: the base text, then the detail
    };
    const Case cases[] = {
        {"download cut once", false, [](CloudFault& f) { f.cutAfterBytes = kFileBytes / 2; }, kNormalTimeoutMs, 1,
         nullptr},
        {"download cut every time", false, [](CloudFault& f) { f.cutAfterBytes = kFileBytes / 2; },
         kNormalTimeoutMs, kTries,
         "File transfer error: Server Communication error! (broken.wav: the connection broke off after"},
        {"download stalled once", false,
         [](CloudFault& f) {
             f.stallAfterBytes = kFileBytes / 2;
             f.stallMs = 3 * kStallTimeoutMs;
         },
         kStallTimeoutMs, 1, nullptr},
        {"download stalled every time", false,
         [](CloudFault& f) {
             f.stallAfterBytes = kFileBytes / 2;
             f.stallMs = 3 * kStallTimeoutMs;
         },
         kStallTimeoutMs, kTries, "File transfer error: No reply from Server! (broken.wav: nothing came for 3 s after"},
        {"upload dropped once", true, [](CloudFault& f) { f.closeWithoutReply = true; }, kNormalTimeoutMs, 1,
         nullptr},
        {"upload dropped every time", true, [](CloudFault& f) { f.closeWithoutReply = true; }, kNormalTimeoutMs,
         kTries, "File transfer error: Server Communication error! (broken.wav:"},
    };
    const QString name = QStringLiteral("broken.wav");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_storage->setReplyTimeout(kNormalTimeoutMs);
        ASSERT_EQ(uploadBytes(name, c.upload ? old : fresh), QStringLiteral("up|"));
        ASSERT_TRUE(writeFile(local(name), c.upload ? fresh : old));
        m_service.service().log().clear();
        m_messages.clear();
        CloudFault fault;
        c.shape(fault);
        // Every request when every try is to break: the network layer may
        // send a request twice.
        fault.remaining = c.breaks == kTries ? -1 : c.breaks;
        m_service.service().faults().set(c.upload ? QStringLiteral("PUT") : QStringLiteral("GET"), fault);
        m_storage->setReplyTimeout(c.timeoutMs);
        RecordingInformer informer;
        if (c.upload)
            m_client->queueUpload(remote(name), local(name), &informer);
        else
            m_client->queueDownload(remote(name), local(name), &informer);
        ASSERT_TRUE(spinUntil([&] { return informer.count() >= 1; }));
        m_service.service().faults().clearAll();

        QString blob;
        qint64 size = 0;
        const QByteArray received = c.upload
            ? (m_service.service().store().file(remote(name), &blob, &size) ? readFile(blob) : QByteArray())
            : readFile(local(name));
        const QString side = c.upload ? QStringLiteral("up|") : QStringLiteral("down|");
        ASSERT_EQ(informer.count(), 1);
        if (!c.failure) {
            EXPECT_EQ(informer.calls().value(0).toStdString(), side.toStdString());
            EXPECT_EQ(received, fresh);
            EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(QLatin1Char('\n')).toStdString();
        } else {
            const QString message = informer.calls().value(0).mid(side.size());
            EXPECT_TRUE(message.startsWith(QLatin1String(c.failure))) << message.toStdString();
            EXPECT_TRUE(message.endsWith(QStringLiteral("tried %1 times)").arg(kTries))) << message.toStdString();
            EXPECT_EQ(received, old);
            EXPECT_TRUE(spinUntil([&] { return m_messages.contains(QStringLiteral("1: ") + message); }));
        }
        if (!c.upload) {
            // The service saw each break (a stalled one when it went on).
            EXPECT_TRUE(spinUntil([&] { return logCount(QStringLiteral("broken off after")) == c.breaks; }))
                << m_service.service().log().text().toStdString();
        }
    }
}

// Time the transfer thread itself is held up (a slow disk, a loaded
// machine) is no silence of the storage: a download whose thread was held
// past the time-out while the storage went on sending goes through in one
// try.
TEST_F(TransferTest, AThreadHeldUpOnItsOwnSideDoesNotGiveUp)
{
    constexpr int kShortTimeoutMs = 300;
    // Sent slowly, so the download is under way when the thread is held and
    // the storage goes on sending meanwhile.
    const QByteArray fresh = pattern(2 * 1024 * 1024, 6);
    ASSERT_EQ(uploadBytes(QStringLiteral("held.wav"), fresh), QStringLiteral("up|"));
    CloudFault slow;
    slow.trickleBytes = 64 * 1024;
    slow.trickleIntervalMs = 25;
    slow.remaining = 1;
    m_service.service().faults().set(QStringLiteral("GET"), slow);
    m_storage->setReplyTimeout(kShortTimeoutMs);
    StallingProgress progress(4 * kShortTimeoutMs);
    m_client->setProgressHandler(&progress);
    m_service.service().log().clear();
    RecordingInformer informer;
    m_client->queueDownload(remote(QStringLiteral("held.wav")), local(QStringLiteral("held.wav")), &informer);
    ASSERT_TRUE(spinUntil([&] { return informer.count() >= 1; }));
    m_client->setProgressHandler(nullptr);
    EXPECT_TRUE(progress.stalled());
    EXPECT_EQ(informer.calls(), QStringList{QStringLiteral("down|")});
    EXPECT_EQ(readFile(local(QStringLiteral("held.wav"))), fresh);
    EXPECT_EQ(logCount(QStringLiteral("storage GET")), 1) << m_service.service().log().text().toStdString();
}

// An upload counts only when the storage took it with a 2xx status.
TEST_F(TransferTest, RefusedOrCutUploadsSendNoTrafficReport)
{
    struct Case
    {
        const char* name;
        const char* key;
        void (*shape)(CloudFault&);
    };
    const Case cases[] = {
        {"status 500", "PUT", [](CloudFault& f) { f.httpStatus = 500; }},
        {"connection dropped", "PUT", [](CloudFault& f) { f.closeWithoutReply = true; }},
        {"no upload address", "uploadurl", [](CloudFault& f) { f.errorText = QStringLiteral("541 Access denied."); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_service.service().log().clear();
        CloudFault fault;
        c.shape(fault);
        // Every request: each try of one that broke off meets it too, and
        // the network layer may send a request twice.
        fault.remaining = -1;
        m_service.service().faults().set(QLatin1String(c.key), fault);
        const QString outcome = uploadBytes(QStringLiteral("refused.wav"), pattern(kFileBytes, 9));
        m_service.service().faults().clearAll();
        EXPECT_TRUE(outcome.startsWith(QStringLiteral("up|"))) << outcome.toStdString();
        EXPECT_NE(outcome, QStringLiteral("up|"));
        EXPECT_FALSE(outcome.contains(QLatin1Char(';'))) << "one informer call";
        EXPECT_EQ(logCount(QStringLiteral("traffic")), 0);
    }
}

// The largest accepted size is queued; one byte more is refused at once.
TEST_F(TransferTest, SizeLimitsPerTransfererClass)
{
    // The thread base class: the job's kind shows it was queued.
    {
        KindTransferer transferer;
        RecordingInformer informer;
        ASSERT_TRUE(sparseFile(local(QStringLiteral("base.bin")), ZuNetFileTransferer::kDefaultMaxFileSize));
        ASSERT_TRUE(sparseFile(local(QStringLiteral("base1.bin")), ZuNetFileTransferer::kDefaultMaxFileSize + 1));
        transferer.put(QStringLiteral("u1_x/base.bin"), local(QStringLiteral("base.bin")), &informer, nullptr);
        transferer.put(QStringLiteral("u1_x/base1.bin"), local(QStringLiteral("base1.bin")), &informer, nullptr);
        ASSERT_TRUE(spinUntil([&] { return informer.count() >= 2; }));
        EXPECT_EQ(transferer.kinds(), QStringList{QStringLiteral("put")});
        EXPECT_TRUE(informer.calls().contains(QStringLiteral("up|Upload file error: File too large.")));
        EXPECT_TRUE(informer.calls().contains(QStringLiteral("up|")));
    }
    // The storage: the largest size is queued, and the service refuses it
    // (above the account's space); nothing is transferred.
    const struct
    {
        qint64 size;
        bool refusedAtOnce;
    } rows[] = {{ZuAwsS3::kMaxFileSize, false}, {ZuAwsS3::kMaxFileSize + 1, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.size);
        m_service.service().log().clear();
        const QString path = local(QStringLiteral("big.bin"));
        ASSERT_TRUE(sparseFile(path, row.size));
        RecordingInformer informer;
        m_client->queueUpload(remote(QStringLiteral("big.bin")), path, &informer);
        if (row.refusedAtOnce) {
            EXPECT_EQ(informer.calls(), QStringList{QStringLiteral("up|Upload file error: File too large.")});
        }
        ASSERT_TRUE(spinUntil([&] { return informer.count() >= 1; }));
        EXPECT_EQ(informer.count(), 1);
        EXPECT_NE(informer.calls().value(0), QStringLiteral("up|"));
        EXPECT_EQ(logCount(QStringLiteral("PUT")), 0);
        EXPECT_EQ(logCount(QStringLiteral("uploadurl")), row.refusedAtOnce ? 0 : 1);
        QFile::remove(path);
    }
}

// An abort ends the running transfer only; the next one goes through.
TEST_F(TransferTest, AbortEndsOneTransferAndALaterOneSucceeds)
{
    ASSERT_TRUE(storeWithSlowNextGet(QStringLiteral("slow.wav")));
    RecordingInformer first;
    m_client->queueDownload(remote(QStringLiteral("slow.wav")), local(QStringLiteral("a.wav")), &first);
    ASSERT_TRUE(spinUntil([&] { return logCount(QStringLiteral("storage GET")) == 1; }));
    m_storage->abort();
    ASSERT_TRUE(spinUntil([&] { return first.count() >= 1; }));
    EXPECT_EQ(first.calls(), QStringList{QStringLiteral("down|Transfer aborted.")});

    RecordingInformer second;
    m_client->queueDownload(remote(QStringLiteral("slow.wav")), local(QStringLiteral("b.wav")), &second);
    ASSERT_TRUE(spinUntil([&] { return second.count() >= 1; }));
    EXPECT_EQ(second.calls(), QStringList{QStringLiteral("down|")});
    EXPECT_EQ(readFile(local(QStringLiteral("b.wav"))).size(), kFileBytes);
}

// An abort while the body flows (the service has moved part of it and
// holds) ends that transfer only: the informer hears of it once, the side
// that receives keeps its old take whole, no partial file stays beside the
// local one, and the next transfer goes through.
TEST_F(TransferTest, AbortWhileTheBodyFlowsEndsThatTransferOnly)
{
    constexpr int kBlock = 256 * 1024;
    constexpr int kTakeBytes = 4 * kBlock;
    // Past two download blocks, so part of the body has reached the file.
    constexpr qint64 kStallAfterBytes = 2 * kBlock + 3;
    // Outlasts the reply time-out: the abort, not the service, ends it. The
    // fixture's stop ends the stall.
    constexpr int kHeldStallMs = 2 * kNormalTimeoutMs;
    const QByteArray old = pattern(kTakeBytes, 8);
    const QByteArray fresh = pattern(kTakeBytes, 9);
    struct Case
    {
        const char* name;
        bool upload;
    };
    const Case cases[] = {{"mid-download", false}, {"mid-upload", true}};
    CloudFaults& faults = m_service.service().faults();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("%1.wav").arg(QLatin1String(c.name));
        const QString side = c.upload ? QStringLiteral("up") : QStringLiteral("down");
        // The receiving side holds the old take, the sending side the fresh one.
        ASSERT_EQ(uploadBytes(name, c.upload ? old : fresh), QStringLiteral("up|"));
        ASSERT_TRUE(writeFile(local(name), c.upload ? fresh : old));
        const auto received = [&] {
            if (!c.upload)
                return readFile(local(name));
            QString blob;
            qint64 size = 0;
            return m_service.service().store().file(remote(name), &blob, &size) ? readFile(blob) : QByteArray();
        };
        const auto transfer = [&](RecordingInformer* informer) {
            if (c.upload)
                m_client->queueUpload(remote(name), local(name), informer);
            else
                m_client->queueDownload(remote(name), local(name), informer);
        };
        const QStringList localFiles = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);

        CloudFault stall;
        stall.stallAfterBytes = kStallAfterBytes;
        stall.stallMs = kHeldStallMs;
        stall.remaining = 1;
        faults.set(c.upload ? QStringLiteral("PUT") : QStringLiteral("GET"), stall);
        const int stallsBefore = faults.stallsBegun();
        RecordingInformer aborted;
        transfer(&aborted);
        ASSERT_TRUE(spinUntil([&] { return faults.stallsBegun() > stallsBefore; }));
        m_storage->abort();
        ASSERT_TRUE(spinUntil([&] { return aborted.count() >= 1; }));
        EXPECT_EQ(aborted.calls(), QStringList{side + QStringLiteral("|Transfer aborted.")});
        EXPECT_EQ(received(), old);

        RecordingInformer later;
        transfer(&later);
        ASSERT_TRUE(spinUntil([&] { return later.count() >= 1; }));
        EXPECT_EQ(later.calls(), QStringList{side + QLatin1Char('|')});
        EXPECT_EQ(received(), fresh);
        // The aborted job ended before the later one ran.
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), localFiles);
        EXPECT_EQ(aborted.count(), 1);
    }
}

// Cancelling drops the queued jobs at once (each informer told) and waits
// for the running one.
TEST_F(TransferTest, CancelAllDropsTheQueueAndWaitsForTheRunningJob)
{
    ASSERT_TRUE(storeWithSlowNextGet(QStringLiteral("slow.wav")));
    RecordingInformer running;
    RecordingInformer queued;
    m_client->queueDownload(remote(QStringLiteral("slow.wav")), local(QStringLiteral("r.wav")), &running);
    m_client->queueDownload(remote(QStringLiteral("slow.wav")), local(QStringLiteral("q1.wav")), &queued);
    m_client->queueDownload(remote(QStringLiteral("slow.wav")), local(QStringLiteral("q2.wav")), &queued);
    ASSERT_TRUE(spinUntil([&] { return logCount(QStringLiteral("storage GET")) == 1; }));

    std::atomic<bool> returned{false};
    std::thread canceller([&] {
        m_files->cancelTransfers();
        returned = true;
    });
    ASSERT_TRUE(spinUntil([&] { return queued.count() == 2; }));
    EXPECT_EQ(queued.calls(), (QStringList{QStringLiteral("down|Transfer aborted."), QStringLiteral("down|Transfer aborted.")}));
    EXPECT_FALSE(returned.load()) << "the running job has not ended";
    m_storage->abort();
    ASSERT_TRUE(spinUntil([&] { return returned.load(); }));
    canceller.join();
    EXPECT_EQ(running.count(), 1);
    EXPECT_EQ(logCount(QStringLiteral("storage GET")), 1);
}

// An abort that comes between two transfers ends the next one to start,
// and only that one.
TEST_F(TransferTest, AbortBetweenTransfersEndsTheNextOne)
{
    ASSERT_EQ(uploadBytes(QStringLiteral("take.wav"), pattern(kFileBytes, 4)), QStringLiteral("up|"));
    m_storage->abort();
    for (const char* expected : {"down|Transfer aborted.", "down|"}) {
        RecordingInformer informer;
        m_client->queueDownload(remote(QStringLiteral("take.wav")), local(QStringLiteral("take.wav")), &informer);
        ASSERT_TRUE(spinUntil([&] { return informer.count() >= 1; }));
        EXPECT_EQ(informer.calls(), QStringList{QLatin1String(expected)});
    }
}

// Logging out or destroying the client while a download trickles in ends
// the transfer at once; neither waits for it, however long it keeps coming.
TEST_F(TransferTest, LogOutAndDestructionEndATricklingTransferAtOnce)
{
    // The download would take about a minute, and its progress keeps every
    // wait that follows progress going that long.
    CloudFault trickle;
    trickle.trickleBytes = 1024;
    trickle.trickleIntervalMs = 1000;
    const auto startTrickle = [&](RecordingInformer& informer) {
        if (uploadBytes(QStringLiteral("slow.wav"), pattern(kTrickledBytes, 6)) != QStringLiteral("up|"))
            return false;
        m_service.service().log().clear();
        m_service.service().faults().set(QStringLiteral("GET"), trickle);
        m_client->queueDownload(remote(QStringLiteral("slow.wav")), local(QStringLiteral("back.wav")), &informer);
        return spinUntil([&] { return logCount(QStringLiteral("storage GET")) == 1; });
    };
    QElapsedTimer clock;
    {
        RecordingInformer informer;
        ASSERT_TRUE(startTrickle(informer));
        clock.start();
        m_client->logout();
        EXPECT_TRUE(spinUntil([&] { return informer.count() >= 1; }, kPromptEndMs));
        EXPECT_LT(clock.elapsed(), kPromptEndMs) << "log-out";
        EXPECT_EQ(informer.calls(), QStringList{QStringLiteral("down|Transfer aborted.")});
        EXPECT_FALSE(QFile::exists(local(QStringLiteral("back.wav"))));
    }
    m_service.service().faults().clearAll();
    ASSERT_TRUE(m_client->login(QStringLiteral("mover"), QStringLiteral("secret1")));
    {
        RecordingInformer informer;
        ASSERT_TRUE(startTrickle(informer));
        clock.start();
        m_client.reset();
        EXPECT_LT(clock.elapsed(), kPromptEndMs) << "destruction";
    }
}

// The transfer thread's traffic report leaves the user records to the GUI
// thread, which adds to them and deletes them at log-out.
TEST_F(TransferTest, TrafficReportsOfOtherThreadsReachTheRecordsOnTheGuiThread)
{
    ZuMediaProjectBuddy* own = m_client->quota(m_client->userId());
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(own->m_quota.loaded);
    std::thread transfer([&] { m_client->reportTraffic(1, remote(QStringLiteral("x.wav")), 10); });
    transfer.join();
    EXPECT_TRUE(own->m_quota.loaded);
    EXPECT_TRUE(spinUntil([&] { return !own->m_quota.loaded; }));
    EXPECT_EQ(logCount(QStringLiteral("kind=downtraffic")), 1);
}

// Transfers that end while the user logs out (for the thread sanitizer).
TEST_F(TransferTest, TransfersEndingDuringLogOut)
{
    ASSERT_EQ(uploadBytes(QStringLiteral("take.wav"), pattern(kFileBytes, 8)), QStringLiteral("up|"));
    for (int i = 0; i < kLogOutRounds; ++i) {
        SCOPED_TRACE(i);
        RecordingInformer informer;
        m_client->quota(m_client->userId());
        m_client->queueDownload(remote(QStringLiteral("take.wav")), local(QStringLiteral("back.wav")), &informer);
        ASSERT_TRUE(spinUntil([&] { return logCount(QStringLiteral("downloadurl")) > i; }));
        m_client->logout();
        ASSERT_TRUE(spinUntil([&] { return informer.count() >= 1; }));
        ASSERT_TRUE(m_client->login(QStringLiteral("mover"), QStringLiteral("secret1")));
    }
}

// A remote file of stored size 0 is never fetched; the informer still hears.
TEST_F(TransferTest, MissingRemoteFileEndsWithOneInformerCall)
{
    RecordingInformer informer;
    m_client->queueDownload(remote(QStringLiteral("none.wav")), local(QStringLiteral("none.wav")), &informer);
    ASSERT_TRUE(spinUntil([&] { return informer.count() >= 1; }));
    EXPECT_EQ(informer.calls(), QStringList{QStringLiteral("down|File transfer error: No content!")});
    EXPECT_EQ(logCount(QStringLiteral("downloadurl")), 0);
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("none.wav"))));
}

// The storage transfers name the local file after the label and its own
// blank: two blanks, as the transfer text is spelled.
TEST_F(TransferTest, StorageProgressNamesTheFileAfterTwoBlanks)
{
    TellingLog log;
    m_client->setProgressHandler(&log);
    ASSERT_TRUE(writeFile(local(QStringLiteral("take.wav")), pattern(kFileBytes, 5)));
    m_client->queueUpload(remote(QStringLiteral("take.wav")), local(QStringLiteral("take.wav")), &log);
    ASSERT_TRUE(spinUntil([&] { return log.informed() >= 1; }));
    m_client->queueDownload(remote(QStringLiteral("take.wav")), local(QStringLiteral("back.wav")), &log);
    ASSERT_TRUE(spinUntil([&] { return log.informed() >= 2; }));
    m_client->setProgressHandler(nullptr);
    QStringList texts = log.entries().filter(QStringLiteral("progress|"));
    texts.removeDuplicates();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("progress|Uploading  take.wav"),
                                  QStringLiteral("progress|Downloading  back.wav")}));
}

// A failed transfer is told to the user before its informer hears of it:
// the informer's record can end the synchronisation, whose last message
// must come after the failure's texts.
TEST_F(TransferTest, AFailureIsToldBeforeItsInformerHearsOfIt)
{
    TellingLog log;
    QObject context;
    QObject::connect(
        m_client.get(), &ZuMediaProjectClient::newUserMessage, &context,
        [&log](const QString& text, int) { log.note(QStringLiteral("message|") + text); }, Qt::DirectConnection);
    m_client->setProgressHandler(&log);
    // No local file: the storage has nothing to read.
    m_client->queueUpload(remote(QStringLiteral("gone.wav")), local(QStringLiteral("gone.wav")), &log);
    ASSERT_TRUE(spinUntil([&] { return log.entries().size() >= 3; }));
    m_client->setProgressHandler(nullptr);
    const QString failure = QStringLiteral("Upload error: can't open local file for read!");
    EXPECT_EQ(log.entries(), (QStringList{QStringLiteral("message|") + failure, QStringLiteral("progress|") + failure,
                                          QStringLiteral("informer|") + failure}));
}

// Without a transferer the informer hears at once, on the caller's thread.
TEST_F(TransferTest, NoTransfererTellsTheInformerAtOnce)
{
    ZuNetfileTransfer* storage = m_files->transferer();
    m_files->setTransferer(nullptr);
    RecordingInformer informer;
    m_files->download(remote(QStringLiteral("a.wav")), local(QStringLiteral("a.wav")), &informer);
    m_files->upload(remote(QStringLiteral("a.wav")), local(QStringLiteral("a.wav")), &informer);
    EXPECT_EQ(informer.count(), 2);
    m_files->setTransferer(storage);
}

// A storage that presents the service's own certificate, whose name is
// not the storage's: the one mismatch tolerated for the service is not
// tolerated for storage.
class StorageTrustTest : public TransferTest
{
protected:
    void SetUp() override
    {
        m_service.config().storageCertificate = QStringLiteral("service");
        m_service.config().checkStorageName = false;
        TransferTest::SetUp();
    }
};

TEST_F(StorageTrustTest, StorageTransfersTolerateNoTlsError)
{
    const QString outcome = uploadBytes(QStringLiteral("take.wav"), pattern(kFileBytes, 2));
    EXPECT_TRUE(outcome.startsWith(QStringLiteral("up|"))) << outcome.toStdString();
    EXPECT_NE(outcome, QStringLiteral("up|"));
    QString blob;
    qint64 size = 0;
    EXPECT_FALSE(m_service.service().store().file(remote(QStringLiteral("take.wav")), &blob, &size));

    // A file stored through the service cannot be fetched from that storage either.
    ASSERT_TRUE(m_client->uploadFile(remote(QStringLiteral("doc.xml")), pattern(kFileBytes, 3)));
    RecordingInformer informer;
    m_client->queueDownload(remote(QStringLiteral("doc.xml")), local(QStringLiteral("doc.xml")), &informer);
    ASSERT_TRUE(spinUntil([&] { return informer.count() >= 1; }));
    EXPECT_NE(informer.calls().value(0), QStringLiteral("down|"));
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("doc.xml"))));
}

TEST(StorageAddressTest, DecodesHexUpToTheFirstZeroByte)
{
    const struct
    {
        const char* text;
        const char* address;
    } cases[] = {
        {"68747470733a2f2f61", "https://a"},
        {"6874 7470-7333", "https3"},
        {"616200626364", "ab"},
        {"", ""},
        {"zz", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZuAwsS3::decodeAddress(QLatin1String(c.text)), QLatin1String(c.address)) << c.text;
}
