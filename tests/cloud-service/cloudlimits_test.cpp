// What keeps one client from wearing the service down: bodies capped while
// they stream in, guessed passwords slowed, storage addresses bounded.
#include "cloudloginthrottle.h"
#include "cloudrequestcodes.h"
#include "cloudrequestlog.h"
#include "cloudstore.h"
#include "cloudtestclient.h"
#include "cloudtestservice.h"

#include <QSslCertificate>
#include <QSslSocket>
#include <QUrl>
#include <QVector>
#include <gtest/gtest.h>

namespace {

using namespace CloudRequestCodes;

constexpr qint64 kBodyCap = 256 * 1024;
constexpr int kChunkBytes = 64 * 1024;
// What a chunked sender offers: far beyond the cap and beyond what the
// loopback's socket buffers hold, so a service that reads it all is told
// from one that stops at the cap.
constexpr qint64 kOfferedBytes = 64 * 1024 * 1024;
constexpr qint64 kStopsWellBefore = 24 * 1024 * 1024;
constexpr int kSocketWaitMs = 60000;
constexpr char kServiceName[] = "cloud.orvanta.test";
constexpr int kGrantsPerSession = 8;

// How a chunked post ended: the bytes the service let in, and its status
// line when one came back.
struct ChunkedOutcome
{
    qint64 sent = 0;
    bool connected = false;
    QByteArray statusLine;
};

// Posts a body in chunks without a length, as long as the service reads.
ChunkedOutcome chunkedPost(const QString& address, const QByteArray& contentType, const QByteArray& start)
{
    ChunkedOutcome outcome;
    const QUrl url(address);
    QSslSocket socket;
    QSslConfiguration ssl = socket.sslConfiguration();
    ssl.setCaCertificates(QSslCertificate::fromPath(CloudTestService::certificateFile(QStringLiteral("ca.pem"))));
    socket.setSslConfiguration(ssl);
    socket.setPeerVerifyName(QLatin1String(kServiceName));
    socket.connectToHostEncrypted(url.host(), quint16(url.port()));
    if (!socket.waitForEncrypted(kSocketWaitMs))
        return outcome;
    outcome.connected = true;
    socket.write("POST / HTTP/1.1\r\nHost: " + url.host().toLatin1() + "\r\nContent-Type: " + contentType
                 + "\r\nTransfer-Encoding: chunked\r\n\r\n");
    const auto chunk = [](const QByteArray& bytes) {
        return QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n";
    };
    socket.write(chunk(start));
    const QByteArray filler(kChunkBytes, 'm');
    while (outcome.sent < kOfferedBytes && socket.state() == QAbstractSocket::ConnectedState
           && socket.bytesAvailable() == 0) {
        socket.write(chunk(filler));
        if (!socket.waitForBytesWritten(kSocketWaitMs))
            break;
        outcome.sent += kChunkBytes;
    }
    if (socket.bytesAvailable() > 0 || socket.waitForReadyRead(kSocketWaitMs))
        outcome.statusLine = socket.readLine().trimmed();
    return outcome;
}

class CloudLimitsTest : public ::testing::Test
{
protected:
    CloudLimitsTest()
        : m_service([](CloudServiceConfig& config) {
            config.maxBodyBytes = kBodyCap;
            config.maxGrantsPerSession = kGrantsPerSession;
        })
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_service.start());
        m_client = std::make_unique<CloudTestClient>(m_service.service().serviceAddress());
    }

    int refusals()
    {
        int count = 0;
        const QVector<CloudRequestLog::Entry> entries = m_service.service().log().entries();
        for (const CloudRequestLog::Entry& entry : entries) {
            if (entry.httpStatus == 413 && entry.outcome.startsWith(QLatin1String("body refused")))
                ++count;
        }
        return count;
    }

    CloudTestService m_service;
    std::unique_ptr<CloudTestClient> m_client;
};

} // namespace

// A body without a length is cut off at the cap, form or multipart: the
// service stops reading, so what it holds stays bounded by the cap.
TEST_F(CloudLimitsTest, ChunkedBodiesStopAtTheCap)
{
    const struct
    {
        const char* name;
        QByteArray type;
        QByteArray start;
    } cases[] = {
        {"form", "application/x-www-form-urlencoded", "cova="},
        {"multipart", "multipart/form-data; boundary=cut",
         "--cut\r\nContent-Disposition: form-data; name=\"covafile\"; filename=\"covafile\"\r\n"
         "Content-Type: application/octet-stream\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = refusals();
        const ChunkedOutcome outcome = chunkedPost(m_service.service().serviceAddress(), c.type, c.start);
        ASSERT_TRUE(outcome.connected);
        EXPECT_LT(outcome.sent, kStopsWellBefore);
        EXPECT_EQ(refusals(), before + 1);
        if (!outcome.statusLine.isEmpty()) {
            EXPECT_TRUE(outcome.statusLine.contains(" 413")) << outcome.statusLine.toStdString();
        }
    }
    // The service goes on answering.
    EXPECT_TRUE(m_client->call(kLocation).isSuccess(CloudTestClient::tag(kLocation)));
}

TEST(CloudLoginThrottleTest, DelaysGrowAfterAFewFailures)
{
    const struct
    {
        int failures;
        qint64 delayMs;
    } rows[] = {{0, 0}, {3, 0}, {4, 500}, {5, 1000}, {6, 2000}, {7, 4000}, {8, 8000}, {9, 8000}, {100, 8000}};
    for (const auto& row : rows)
        EXPECT_EQ(CloudLoginThrottle::delayAfter(row.failures), row.delayMs) << row.failures;
}

// Failures of an account at an address make that address's attempts for
// the account queue behind each other; other accounts from the address go
// on until failures spread over many accounts; an account failing from
// many addresses makes each of them wait from its first failure, but not a
// new one; an attempt that would wait too long is refused; success and
// time forgive.
TEST(CloudLoginThrottleTest, ThrottlesTheAccountAtTheAddressAndSprays)
{
    qint64 now = 1000000;
    CloudLoginThrottle throttle([&now] { return now; });
    const QString ann = QStringLiteral("ann");
    const QString here = QStringLiteral("127.0.0.1");
    const QString there = QStringLiteral("127.0.0.9");
    for (int i = 0; i < CloudLoginThrottle::kFreeFailures; ++i) {
        EXPECT_EQ(throttle.admit(ann, here), 0) << i;
        throttle.failed(ann, here);
    }
    EXPECT_EQ(throttle.admit(ann, here), 0);
    throttle.failed(ann, here);

    // Accounts failing from the address, or addresses the account fails from.
    const auto spread = [&](const QString& account, const QString& address) {
        for (int i = 0; i <= CloudLoginThrottle::kFreeSpread; ++i) {
            if (account.isEmpty())
                throttle.failed(QStringLiteral("user%1").arg(i), address);
            else
                throttle.failed(account, QStringLiteral("10.0.0.%1").arg(i));
        }
    };
    struct Step
    {
        const char* name;
        std::function<void()> before;
        QString account;
        QString address;
        qint64 wait;
    };
    const Step steps[] = {
        {"the account waits at that address", [] {}, ann, here, 500},
        {"the next attempt queues behind it", [] {}, ann, here, 1000},
        {"another account from the address does not wait", [] {}, QStringLiteral("bob"), here, 0},
        {"the account from another address does not wait", [] {}, ann, there, 0},
        {"a wait beyond the longest is refused",
         [&] {
             for (int i = 0; i < 6; ++i)
                 throttle.failed(ann, here);
             throttle.admit(ann, here);
         },
         ann, here, -1},
        {"other accounts still log in from there", [] {}, QStringLiteral("carl"), here, 0},
        {"success forgives the account at the address", [&] { throttle.succeeded(ann, here); }, ann, here, 0},
        {"a spray over many accounts slows the address for all", [&] { spread(QString(), there); },
         QStringLiteral("dave"), there, 500},
        {"an account failing from many addresses does not wait at a new one",
         [&] { spread(QStringLiteral("erin"), QString()); }, QStringLiteral("erin"), QStringLiteral("192.0.2.1"), 0},
        {"but an address's first failure for it costs", [&] { throttle.failed(QStringLiteral("erin"), QStringLiteral("192.0.2.1")); },
         QStringLiteral("erin"), QStringLiteral("192.0.2.1"), 500},
        {"failures are forgotten", [&] { now += CloudLoginThrottle::kForgetMs + 1; }, QStringLiteral("dave"), there, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.before();
        EXPECT_EQ(throttle.admit(step.account, step.address), step.wait);
    }
}

// Many addresses guessing one account's password (20 addresses at two
// attempts a second for a minute, on an injected clock): the owner's right
// password from an address that has not failed is answered within 2 s every
// second, while the guesses of each attacking address are checked at least
// as far apart as the rule of that account and address alone makes them
// (the delay after that many failures).
TEST(CloudLoginThrottleTest, ManyAddressesDoNotLockTheOwnerOut)
{
    constexpr int kAddresses = 20;
    constexpr qint64 kTickMs = 500;
    constexpr int kSeconds = 60;
    constexpr qint64 kOwnerAnsweredMs = 2000;
    qint64 now = 1000000;
    CloudLoginThrottle throttle([&now] { return now; });
    const QString ann = QStringLiteral("ann");
    struct Attacker
    {
        QString address;
        int failures = 0;
        qint64 lastCheckMs = 0;
    };
    QVector<Attacker> attackers(kAddresses);
    for (int i = 0; i < kAddresses; ++i)
        attackers[i].address = QStringLiteral("198.51.100.%1").arg(i + 1);
    int ownerAnswered = 0;
    int guessesChecked = 0;
    for (int tick = 0; tick < kSeconds * 1000 / kTickMs; ++tick) {
        now += kTickMs;
        for (Attacker& attacker : attackers) {
            const qint64 wait = throttle.admit(ann, attacker.address);
            if (wait < 0)
                continue;
            // The guess is checked once it has waited, and fails then.
            const qint64 checkMs = now + wait;
            if (attacker.failures > 0) {
                EXPECT_GE(checkMs - attacker.lastCheckMs, CloudLoginThrottle::delayAfter(attacker.failures))
                    << attacker.address.toStdString() << " after " << attacker.failures;
            }
            const qint64 tickMs = now;
            now = checkMs;
            throttle.failed(ann, attacker.address);
            now = tickMs;
            attacker.lastCheckMs = checkMs;
            ++attacker.failures;
            ++guessesChecked;
        }
        if (tick % 2 == 1) {
            const QString fresh = QStringLiteral("203.0.113.%1").arg(tick);
            const qint64 wait = throttle.admit(ann, fresh);
            EXPECT_TRUE(wait >= 0 && wait <= kOwnerAnsweredMs) << "second " << tick / 2 << ": " << wait;
            if (wait >= 0 && wait <= kOwnerAnsweredMs)
                ++ownerAnswered;
            throttle.succeeded(ann, fresh);
        }
    }
    EXPECT_EQ(ownerAnswered, kSeconds);
    // The attack was slowed: far fewer guesses were checked than were sent.
    EXPECT_LT(guessesChecked, kAddresses * kSeconds);
}

// Wrong passwords through the service throttle the account at that address
// only: another account logs in from there at once, and the right password
// still logs in and forgives.
TEST_F(CloudLimitsTest, FailedLogInsThrottle)
{
    ASSERT_TRUE(m_client->registerUser(QStringLiteral("ann"), QStringLiteral("secret")));
    ASSERT_TRUE(m_client->registerUser(QStringLiteral("bob"), QStringLiteral("secret")));
    CloudLoginThrottle& throttle = m_service.service().loginThrottle();
    const QString tag = CloudTestClient::tag(kLogin);
    const QString wrong = CloudTestClient::digest(QStringLiteral("guess"));
    const QString here = QStringLiteral("127.0.0.1");
    for (int i = 0; i <= CloudLoginThrottle::kFreeFailures; ++i) {
        EXPECT_EQ(throttle.waitNow(QStringLiteral("ann"), here), 0) << i;
        EXPECT_TRUE(m_client->call(kLogin, {QStringLiteral("ann"), wrong}).errorText(tag).startsWith(QLatin1String("530")));
    }
    EXPECT_GT(throttle.waitNow(QStringLiteral("ann"), here), 0);
    EXPECT_EQ(throttle.waitNow(QStringLiteral("ann"), QStringLiteral("192.0.2.1")), 0);
    EXPECT_EQ(throttle.waitNow(QStringLiteral("bob"), here), 0);
    EXPECT_GT(m_client->login(QStringLiteral("bob"), QStringLiteral("secret")), 0);

    EXPECT_GT(m_client->login(QStringLiteral("ann"), QStringLiteral("secret")), 0);
    EXPECT_EQ(throttle.waitNow(QStringLiteral("ann"), here), 0);
}

// A session holds a bounded number of unused storage addresses, the newest
// ones; expired ones go when the next is handed out.
TEST_F(CloudLimitsTest, StorageGrantsAreBounded)
{
    ASSERT_TRUE(m_client->registerUser(QStringLiteral("ann"), QStringLiteral("secret")));
    qint64 ann = 0;
    const qint64 session = m_client->login(QStringLiteral("ann"), QStringLiteral("secret"), &ann);
    ASSERT_GT(session, 0);
    const QString path = QStringLiteral("u%1_ann/take.wav").arg(ann);
    const QString tag = CloudTestClient::tag(kUploadAddress);
    const auto grant = [&] {
        const CloudTestReply reply = m_client->call(kUploadAddress, {path, QStringLiteral("4")}, session);
        return QString::fromUtf8(QByteArray::fromHex(reply.successValue(tag, QStringLiteral("url")).toLatin1()));
    };
    CloudService& service = m_service.service();
    QStringList addresses;
    for (int i = 0; i < 3 * kGrantsPerSession; ++i)
        addresses.append(grant());
    EXPECT_EQ(service.grantCount(), kGrantsPerSession);
    // Another session's grants are its own.
    for (int i = 0; i < 2; ++i)
        service.grantStorage(ann, ann, path, true, 4, session + 1);
    EXPECT_EQ(service.grantCount(), kGrantsPerSession + 2);

    // The oldest were dropped; the newest still take the file.
    EXPECT_EQ(m_client->put(addresses.first(), "take").status, 404);
    EXPECT_EQ(m_client->put(addresses.last(), "take").status, 200);
    EXPECT_EQ(service.grantCount(), kGrantsPerSession + 1);

    m_service.advanceClock(m_service.config().storageGrantSeconds + 1);
    const qint64 later = m_client->login(QStringLiteral("ann"), QStringLiteral("secret"));
    ASSERT_GT(later, 0);
    EXPECT_TRUE(m_client->call(kUploadAddress, {path, QStringLiteral("4")}, later).isSuccess(tag));
    EXPECT_EQ(service.grantCount(), 1) << "only the new one is left";
}
