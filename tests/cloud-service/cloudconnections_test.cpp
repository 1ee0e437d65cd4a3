// What keeps slow clients from holding the listeners: a thread for every
// connection, a few requests of one address served at once (the others
// wait their turn), and bodies cut once they fall behind the pace. Over real
// connections to the real listeners, from chosen loopback addresses.
#include "cloudrawclient.h"
#include "cloudrequestcodes.h"
#include "cloudrequestlog.h"
#include "cloudtestclient.h"
#include "cloudtestservice.h"
#include "support/testwait.h"

#include <QElapsedTimer>
#include <QUrl>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace CloudRequestCodes;
using orvanta::test::spinUntil;

// Where the owner's requests come from while others are slow.
constexpr char kOtherAddress[] = "127.0.0.3";
// The one address of many slow connections.
constexpr char kSlowAddress[] = "127.0.3.1";
constexpr int kSlowConnections = 32;
// A slow client's pace: one byte of its body every 5 s.
constexpr int kSlowPaceMs = 5000;
constexpr int kSlowBodyBytes = 1000;
// Generous: many handshakes under the sanitizers on a busy machine.
constexpr int kWaitMs = 120000;
// A first period no test reaches, and a short one.
constexpr qint64 kLongGraceMs = 600000;
constexpr qint64 kShortGraceMs = 1000;
constexpr qint64 kBytesPerSecond = 16 * 1024;
const QString kPassword = QStringLiteral("secret");
constexpr char kCutOutcome[] = "body cut:";

// The source address of slow client number index, one address each.
QString manyAddress(int index)
{
    return QStringLiteral("127.0.0.%1").arg(10 + index);
}

// A client that sends its headers, then its body a piece at a time at a
// pace (by design: the pace is what is tested), until it has sent the
// pieces, the service answers or ends the connection, or the test stops it.
class PacedSender
{
public:
    struct Pace
    {
        QByteArray piece;
        int intervalMs = 0;
        // -1: until the service ends it.
        int pieces = -1;
    };

    // Connects and sends the head before it returns; the body follows on a
    // thread of its own.
    PacedSender(const QString& source, const QUrl& listener, const QByteArray& head, const Pace& pace)
    {
        QString error;
        if (!m_connection.open(source, listener.host(), listener.port(), &error) || !m_connection.write(head)) {
            ADD_FAILURE() << "a paced client from " << source.toStdString() << " got no connection: "
                          << error.toStdString();
            return;
        }
        m_thread = std::thread([this, pace] { run(pace); });
    }
    ~PacedSender() { stop(); }
    PacedSender(const PacedSender&) = delete;
    PacedSender& operator=(const PacedSender&) = delete;

    // Ends the connection from this side.
    void stop()
    {
        m_stopping = true;
        m_connection.shutdownNow();
        if (m_thread.joinable())
            m_thread.join();
    }
    // Whether the service answered or ended the connection.
    bool ended() const { return m_ended; }
    // The answer's status, 0 when none came.
    int status() const { return m_status; }

private:
    void run(const Pace& pace)
    {
        for (int sent = 0; pace.pieces < 0 || sent < pace.pieces; ++sent) {
            if (sent > 0 && m_connection.waitForPeer(pace.intervalMs))
                break;
            if (!m_connection.write(pace.piece))
                break;
        }
        const QByteArray answer = m_connection.readAll();
        const QList<QByteArray> statusLine = answer.left(answer.indexOf("\r\n")).split(' ');
        m_status = statusLine.size() >= 2 ? statusLine.at(1).toInt() : 0;
        m_ended = !m_stopping;
    }

    CloudRawConnection m_connection;
    std::atomic<bool> m_stopping {false};
    std::atomic<bool> m_ended {false};
    std::atomic<int> m_status {0};
    std::thread m_thread;
};

class CloudConnectionsTest : public ::testing::Test
{
protected:
    // A service whose bodies may take graceMs plus a second per 16 KiB,
    // with Ann and a file of hers.
    void start(qint64 graceMs)
    {
        m_service = std::make_unique<CloudTestService>([graceMs](CloudServiceConfig& config) {
            config.bodyGraceMs = graceMs;
            config.bodyBytesPerSecond = kBytesPerSecond;
        });
        ASSERT_TRUE(m_service->start());
        CloudTestClient client(service().serviceAddress());
        ASSERT_TRUE(client.registerUser(QStringLiteral("ann"), kPassword));
        m_session = client.login(QStringLiteral("ann"), kPassword, &m_ann);
        ASSERT_GT(m_session, 0);
        m_path = QStringLiteral("u%1_ann/take.wav").arg(m_ann);
        m_content = QByteArray("the take's bytes");
        ASSERT_TRUE(m_service->plantFile(m_path, m_ann, m_content));
    }

    CloudService& service() { return m_service->service(); }
    QUrl serviceUrl() { return QUrl(service().serviceAddress()); }
    QUrl storageUrl() { return QUrl(service().storageAddress()); }

    // The headers of a form post of a body of the size, and of a storage
    // upload of that size to a fresh address for a file of Ann's.
    QByteArray postHead(qint64 size, const QByteArray& extra = QByteArray())
    {
        return "POST / HTTP/1.1\r\nHost: " + serviceUrl().host().toLatin1()
            + "\r\nContent-Type: application/x-www-form-urlencoded\r\n"
            + (size >= 0 ? "Content-Length: " + QByteArray::number(size) + "\r\n" : QByteArray()) + extra + "\r\n";
    }
    QByteArray putHead(qint64 size)
    {
        const QUrl granted(service().grantStorage(m_ann, m_ann, QStringLiteral("u%1_ann/slow.wav").arg(m_ann), true,
                                                  size, m_session));
        return "PUT " + granted.path().toLatin1() + " HTTP/1.1\r\nHost: " + storageUrl().host().toLatin1()
            + "\r\nContent-Length: " + QByteArray::number(size) + "\r\nConnection: close\r\n\r\n";
    }

    // A slow post to the service and a slow upload to storage from the address.
    void startSlow(const QString& source)
    {
        const PacedSender::Pace slow {"m", kSlowPaceMs, -1};
        m_slow.push_back(std::make_unique<PacedSender>(source, serviceUrl(), postHead(kSlowBodyBytes), slow));
        m_slow.push_back(std::make_unique<PacedSender>(source, storageUrl(), putHead(kSlowBodyBytes), slow));
    }

    bool loadIs(const QString& address, bool storage, int served, int waiting)
    {
        const CloudService::AddressLoad load = service().addressLoad(address, storage);
        return load.served == served && load.waiting == waiting;
    }

    int cuts()
    {
        int count = 0;
        for (const CloudRequestLog::Entry& entry : service().log().entries())
            count += entry.outcome.startsWith(QLatin1String(kCutOutcome)) ? 1 : 0;
        return count;
    }

    // Ann logs in from the address, polls, asks for a download address of
    // her file and downloads it: what failed, and each step's time.
    struct Steps
    {
        QStringList failed;
        QVector<qint64> ms;
    };
    Steps annIsServedFrom(const QString& address)
    {
        Steps steps;
        const CloudRawClient requests(address, serviceUrl().host(), serviceUrl().port());
        const CloudRawClient storage(address, storageUrl().host(), storageUrl().port());
        QElapsedTimer clock;
        const auto step = [&](const QString& name, bool ok) {
            steps.ms.append(clock.restart());
            if (!ok)
                steps.failed.append(name);
        };
        clock.start();
        const QString logIn = CloudTestClient::tag(kLogin);
        const CloudTestReply login = requests.post(
            logIn, CloudTestClient::payload(kLogin, {QStringLiteral("ann"), CloudTestClient::digest(kPassword)}));
        const qint64 session = login.successValue(logIn, QStringLiteral("sessionid")).toLongLong();
        step(QStringLiteral("log-in"), session > 0);
        step(QStringLiteral("poll"),
             requests.post(CloudTestClient::tag(kPoll), QStringLiteral("<ack>0</ack>"), session)
                 .isSuccess(CloudTestClient::tag(kPoll)));
        const QString download = CloudTestClient::tag(kDownloadAddress);
        const CloudTestReply granted
            = requests.post(download, CloudTestClient::payload(kDownloadAddress, {m_path}), session);
        const QUrl url(QString::fromUtf8(QByteArray::fromHex(granted.successValue(download, QStringLiteral("url")).toLatin1())));
        step(QStringLiteral("download address"), url.isValid() && !url.path().isEmpty());
        const CloudTestReply file = storage.get(url.path().toLatin1());
        step(QStringLiteral("download"), file.status == 200 && file.body == m_content);
        return steps;
    }

    std::unique_ptr<CloudTestService> m_service;
    qint64 m_ann = 0;
    qint64 m_session = 0;
    QString m_path;
    QByteArray m_content;
    std::vector<std::unique_ptr<PacedSender>> m_slow;
};

} // namespace

// Thirty-two slow posts and thirty-two slow uploads from one address:
// sixteen of each listener are served, sixteen wait their turn, and
// meanwhile Ann logs in, polls and downloads from another address, each
// answered while all sixty-four stay held. A stop of the
// service ends them all at once.
TEST_F(CloudConnectionsTest, SlowConnectionsOfOneAddressLeaveOtherAddressesServed)
{
    start(kLongGraceMs);
    for (int i = 0; i < kSlowConnections; ++i)
        startSlow(QLatin1String(kSlowAddress));
    const int half = kSlowConnections / 2;
    ASSERT_EQ(half, CloudService::kRequestsPerAddress);
    ASSERT_TRUE(spinUntil([&] { return loadIs(kSlowAddress, false, half, half) && loadIs(kSlowAddress, true, half, half); },
                          kWaitMs));

    const Steps steps = annIsServedFrom(QLatin1String(kOtherAddress));
    EXPECT_TRUE(steps.failed.isEmpty()) << steps.failed.join(QStringLiteral(", ")).toStdString();
    // Answered at all proves it: behind the slow ones a step would time out.
    QStringList times;
    for (qint64 ms : steps.ms)
        times.append(QString::number(ms));
    RecordProperty("step_ms", times.join(QLatin1Char(' ')).toStdString());
    EXPECT_TRUE(loadIs(kSlowAddress, false, half, half));
    EXPECT_TRUE(loadIs(kSlowAddress, true, half, half));
    for (const auto& slow : m_slow)
        EXPECT_FALSE(slow->ended());

    m_service->stop();
    EXPECT_TRUE(spinUntil([&] {
        for (const auto& slow : m_slow) {
            if (!slow->ended())
                return false;
        }
        return true;
    }, kWaitMs));
}

// A slow post and a slow upload from each of thirty-two addresses, with a
// first period of 1 s: each is cut once its deadline has passed (logged,
// the connection ended), and then Ann is served from another address and
// from one of theirs.
TEST_F(CloudConnectionsTest, SlowConnectionsOfManyAddressesAreCutAtTheirDeadline)
{
    start(kShortGraceMs);
    for (int i = 0; i < kSlowConnections; ++i)
        startSlow(manyAddress(i));
    ASSERT_TRUE(spinUntil([&] { return cuts() == 2 * kSlowConnections; }, kWaitMs)) << cuts();
    EXPECT_TRUE(spinUntil([&] {
        for (const auto& slow : m_slow) {
            if (!slow->ended())
                return false;
        }
        return true;
    }, kWaitMs));
    // Their turns are given back.
    EXPECT_TRUE(spinUntil([&] {
        for (int i = 0; i < kSlowConnections; ++i) {
            if (!loadIs(manyAddress(i), false, 0, 0) || !loadIs(manyAddress(i), true, 0, 0))
                return false;
        }
        return true;
    }, kWaitMs));
    for (const QString& address : {QString::fromLatin1(kOtherAddress), manyAddress(0)}) {
        const Steps steps = annIsServedFrom(address);
        EXPECT_TRUE(steps.failed.isEmpty()) << address.toStdString() << ": "
                                            << steps.failed.join(QStringLiteral(", ")).toStdString();
    }
}

// An address's requests beyond its turns wait, and are not refused: with
// sixteen slow posts of the address being served, its log-in waits until
// one of them ends, then logs in.
TEST_F(CloudConnectionsTest, FurtherRequestsOfAnAddressWaitTheirTurn)
{
    start(kLongGraceMs);
    const PacedSender::Pace slow {"m", kSlowPaceMs, -1};
    for (int i = 0; i < CloudService::kRequestsPerAddress; ++i)
        m_slow.push_back(std::make_unique<PacedSender>(QLatin1String(kSlowAddress), serviceUrl(),
                                                       postHead(kSlowBodyBytes), slow));
    ASSERT_TRUE(spinUntil([&] { return loadIs(kSlowAddress, false, CloudService::kRequestsPerAddress, 0); }, kWaitMs));

    std::atomic<bool> answered {false};
    qint64 session = 0;
    std::thread login([&] {
        const CloudRawClient client(QLatin1String(kSlowAddress), serviceUrl().host(), serviceUrl().port());
        const QString tag = CloudTestClient::tag(kLogin);
        session = client.post(tag, CloudTestClient::payload(kLogin, {QStringLiteral("ann"), CloudTestClient::digest(kPassword)}))
                      .successValue(tag, QStringLiteral("sessionid"))
                      .toLongLong();
        answered = true;
    });
    EXPECT_TRUE(spinUntil([&] { return loadIs(kSlowAddress, false, CloudService::kRequestsPerAddress, 1); }, kWaitMs));
    EXPECT_FALSE(answered);
    m_slow.front()->stop();
    EXPECT_TRUE(spinUntil([&] { return bool(answered); }, kWaitMs));
    login.join();
    EXPECT_GT(session, 0);
}

// The pace of a body over the wire, with a first period of 1 s and 16 KiB/s
// after it: a body that keeps ahead is taken however long it takes; one
// that falls behind is cut at its deadline though nothing more arrives,
// and so is one whose chunk header never ends.
TEST_F(CloudConnectionsTest, BodiesAreCutOnlyWhenTheyFallBehindThePace)
{
    start(kShortGraceMs);
    constexpr int kPiece = 32 * 1024;
    struct Case
    {
        const char* name;
        bool storage;
        // The body's declared size (-1: chunked, the head says so).
        qint64 size;
        PacedSender::Pace pace;
        bool cut;
    };
    const Case cases[] = {
        // 32 KiB a second: two seconds of credit for each.
        {"keeps ahead", true, 4 * kPiece, {QByteArray(kPiece, 'k'), 1000, 4}, false},
        // 16 KiB, then silence: the deadline is 2 s, before the read timeout.
        {"falls behind", true, 4 * kPiece, {QByteArray(16 * 1024, 'f'), 0, 1}, true},
        // A chunk size line that never ends brings no body bytes.
        {"chunk header trickles", false, -1, {"a", 200, -1}, true},
    };
    int expectedCuts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray head = c.storage ? putHead(c.size)
                                          : postHead(-1, "Transfer-Encoding: chunked\r\nConnection: close\r\n") + "1;";
        PacedSender sender(QLatin1String(kOtherAddress), c.storage ? storageUrl() : serviceUrl(), head, c.pace);
        EXPECT_TRUE(spinUntil([&] { return sender.ended(); }, kWaitMs));
        expectedCuts += c.cut ? 1 : 0;
        EXPECT_EQ(cuts(), expectedCuts);
        if (!c.cut) {
            EXPECT_EQ(sender.status(), 200);
        }
    }
    QString blob;
    qint64 size = 0;
    EXPECT_TRUE(service().store().file(QStringLiteral("u%1_ann/slow.wav").arg(m_ann), &blob, &size));
    EXPECT_EQ(size, 4 * kPiece);
}

// Requests a listener does not serve are refused at once, their bodies
// unread: the library would otherwise read them whole, at any pace.
TEST_F(CloudConnectionsTest, UnservedRequestsAreRefusedWithoutTheirBody)
{
    start(kLongGraceMs);
    struct Case
    {
        const char* head;
        bool storage;
    };
    const Case cases[] = {
        {"PUT / HTTP/1.1", false},
        {"DELETE /s/00 HTTP/1.1", false},
        {"POST /s/00 HTTP/1.1", true},
        {"PUT /other HTTP/1.1", true},
        {"PATCH /s/00 HTTP/1.1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        const QUrl listener = c.storage ? storageUrl() : serviceUrl();
        const QByteArray head = QByteArray(c.head) + "\r\nHost: " + listener.host().toLatin1()
            + "\r\nContent-Length: " + QByteArray::number(kSlowBodyBytes) + "\r\nConnection: close\r\n\r\n";
        PacedSender sender(QLatin1String(kOtherAddress), listener, head, {QByteArray(), 0, 0});
        EXPECT_TRUE(spinUntil([&] { return sender.ended(); }, kWaitMs));
        EXPECT_EQ(sender.status(), 404);
    }
}
