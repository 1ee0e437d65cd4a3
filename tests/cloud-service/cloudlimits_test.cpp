// What keeps one client from wearing the service down: bodies capped while
// they stream in, guessed passwords slowed, storage addresses bounded.
#include "clouderrors.h"
#include "cloudloginattack.h"
#include "cloudloginthrottle.h"
#include "cloudrawclient.h"
#include "cloudrequestcodes.h"
#include "cloudrequestlog.h"
#include "cloudstore.h"
#include "cloudtestclient.h"
#include "cloudtestservice.h"

#include <QSslCertificate>
#include <QSslSocket>
#include <QUrl>
#include <QVector>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

// Many clients connecting at one moment (a burst far beyond the server
// library's own backlog of 5) are all taken at once: none has to send its
// first packet again (which costs the client a second).
TEST_F(CloudLimitsTest, ABurstOfConnectionsIsTakenAtOnce)
{
    constexpr int kConnections = 100;
    constexpr int kConnectWaitMs = 60000;
    const QUrl url(m_service.service().serviceAddress());
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(quint16(url.port()));
    ASSERT_EQ(inet_pton(AF_INET, url.host().toLatin1().constData(), &to.sin_addr), 1);
    std::vector<pollfd> sockets;
    for (int i = 0; i < kConnections; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        sockets.push_back({fd, POLLOUT, 0});
        const int started = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
        ASSERT_TRUE(started == 0 || errno == EINPROGRESS) << strerror(errno);
    }
    // Each connection is made once the service's side has answered it.
    QElapsedTimer waited;
    waited.start();
    int connected = 0;
    while (connected < kConnections && waited.elapsed() < kConnectWaitMs) {
        connected = 0;
        for (pollfd& s : sockets)
            s.revents = 0;
        poll(sockets.data(), sockets.size(), 100);
        for (const pollfd& s : sockets)
            connected += (s.revents & POLLOUT) ? 1 : 0;
    }
    EXPECT_EQ(connected, kConnections);
    int resent = 0;
    for (const pollfd& s : sockets) {
        tcp_info info {};
        socklen_t size = sizeof info;
        if (getsockopt(s.fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && info.tcpi_total_retrans > 0)
            ++resent;
        close(s.fd);
    }
    EXPECT_EQ(resent, 0) << "connections that sent their first packet again";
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

// Failures of an account at an address hold that address's next attempt
// for the account; a held attempt is refused and changes nothing; beyond the
// free failures the attempts are checked one at a time; other accounts from
// the address go on until failures spread over many accounts; an account
// failing from many addresses makes each of them hold from its first
// failure, but not a new one; success and time forgive.
TEST(CloudLoginThrottleTest, HoldsTheAccountAtTheAddressAndSprays)
{
    qint64 now = 1000000;
    CloudLoginThrottle throttle([&now] { return now; });
    const QString ann = QStringLiteral("ann");
    const QString carl = QStringLiteral("carl");
    const QString dora = QStringLiteral("dora");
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
    // What becomes of an attempt that is checked.
    enum class Then { Fails, Succeeds, StaysChecked };
    struct Step
    {
        const char* name;
        std::function<void()> before;
        QString account;
        QString address;
        qint64 hold;
        Then then = Then::Fails;
    };
    const Step steps[] = {
        {"the account is held at that address", [] {}, ann, here, 500},
        {"a held attempt changes nothing", [&] { now += 200; }, ann, here, 300},
        {"another account from the address is not held", [] {}, QStringLiteral("bob"), here, 0, Then::Succeeds},
        {"the account from another address is not held", [] {}, ann, there, 0, Then::Succeeds},
        {"once the hold has passed the attempt is checked", [&] { now += 300; }, ann, here, 0},
        {"the next hold is twice as long", [] {}, ann, here, 1000},
        {"the right password typed during the hold is refused", [&] { now += 999; }, ann, here, 1},
        {"and accepted once the hold has passed", [&] { now += 1; }, ann, here, 0, Then::Succeeds},
        {"success forgives the account at the address", [] {}, ann, here, 0},
        {"beyond the free failures one attempt is checked",
         [&] {
             for (int i = 0; i < CloudLoginThrottle::kFreeFailures; ++i)
                 throttle.failed(carl, here);
         },
         carl, here, 0, Then::StaysChecked},
        {"while it is checked the next is held", [] {}, carl, here, 500},
        {"its failure starts the hold", [&] { throttle.failed(carl, here); }, carl, here, 500},
        {"a burst of attempts at once, once the address failed for the account, is cut after the free failures",
         [&] {
             EXPECT_EQ(throttle.admit(dora, here), 0);
             throttle.failed(dora, here);
             for (int i = 1; i <= CloudLoginThrottle::kFreeFailures; ++i)
                 EXPECT_EQ(throttle.admit(dora, here), 0) << i;
         },
         dora, here, 500},
        {"whose failures hold as one after another",
         [&] {
             for (int i = 1; i <= CloudLoginThrottle::kFreeFailures; ++i)
                 throttle.failed(dora, here);
         },
         dora, here, 500},
        {"other accounts still log in from there", [] {}, QStringLiteral("erin"), here, 0, Then::Succeeds},
        {"a spray over many accounts holds the address for all", [&] { spread(QString(), there); },
         QStringLiteral("dave"), there, 500},
        {"an account failing from many addresses is not held at a new one",
         [&] { spread(QStringLiteral("erin"), QString()); }, QStringLiteral("erin"), QStringLiteral("192.0.2.1"), 0},
        {"but an address's first failure for it holds", [] {}, QStringLiteral("erin"), QStringLiteral("192.0.2.1"), 500},
        {"failures are forgotten", [&] { now += CloudLoginThrottle::kForgetMs + 1; }, QStringLiteral("dave"), there, 0,
         Then::Succeeds},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.before();
        EXPECT_EQ(throttle.holdNow(step.account, step.address), step.hold);
        EXPECT_EQ(throttle.admit(step.account, step.address), step.hold);
        if (step.hold > 0)
            continue;
        if (step.then == Then::Fails)
            throttle.failed(step.account, step.address);
        else if (step.then == Then::Succeeds)
            throttle.succeeded(step.account, step.address);
    }
}

// Attempts of an address that has not failed for an account are checked
// however many come at once, even while the account loses its free
// failures to a spread attack; only more than the free spread of one
// address's attempts at once hold it.
TEST(CloudLoginThrottleTest, CleanAddressesAreNotHeldForAttemptsAtOnce)
{
    qint64 now = 1000000;
    CloudLoginThrottle throttle([&now] { return now; });
    const QString ann = QStringLiteral("ann");
    const QString clean = QStringLiteral("127.0.0.1");
    for (int i = 0; i <= CloudLoginThrottle::kFreeSpread + 2; ++i)
        throttle.failed(ann, QStringLiteral("10.0.0.%1").arg(i));
    ASSERT_GT(throttle.holdNow(ann, QStringLiteral("10.0.0.1")), 0);
    for (int i = 0; i <= CloudLoginThrottle::kFreeSpread; ++i)
        EXPECT_EQ(throttle.admit(ann, clean), 0) << i;
    EXPECT_GT(throttle.admit(ann, clean), 0) << "more than the free spread at once";
    for (int i = 0; i <= CloudLoginThrottle::kFreeSpread; ++i)
        throttle.succeeded(ann, clean);
    EXPECT_EQ(throttle.holdNow(ann, clean), 0);
}

// A table filled by failures of many addresses and names still counts: a
// fresh address guessing afterwards is held as it would be with room, by
// its address alone; its failures are forgotten in time like the others.
TEST(CloudLoginThrottleTest, AFullTableStillHoldsAFreshAddress)
{
    constexpr int kKeys = 60;
    qint64 now = 1000000;
    CloudLoginThrottle throttle([&now] { return now; }, kKeys);
    for (int i = 0; i < kKeys; ++i)
        throttle.failed(QStringLiteral("made-up%1").arg(i), QStringLiteral("10.1.%1.%2").arg(i / 250).arg(i % 250));
    const QString ann = QStringLiteral("ann");
    const QString fresh = QStringLiteral("192.0.2.77");
    for (int i = 0; i <= CloudLoginThrottle::kFreeFailures; ++i) {
        ASSERT_EQ(throttle.admit(ann, fresh), 0) << i;
        throttle.failed(ann, fresh);
    }
    EXPECT_EQ(throttle.holdNow(ann, fresh), CloudLoginThrottle::kFirstDelayMs);
    EXPECT_EQ(throttle.holdNow(QStringLiteral("bob"), fresh), CloudLoginThrottle::kFirstDelayMs)
        << "counted by address alone";
    now += CloudLoginThrottle::kFirstDelayMs;
    ASSERT_EQ(throttle.admit(ann, fresh), 0);
    throttle.failed(ann, fresh);
    EXPECT_EQ(throttle.holdNow(ann, fresh), 2 * CloudLoginThrottle::kFirstDelayMs);
    now += CloudLoginThrottle::kForgetMs + 1;
    EXPECT_EQ(throttle.holdNow(ann, fresh), 0);
}

// Many addresses guessing one account's password (20 addresses at two
// attempts a second for a minute, on an injected clock): the owner's right
// password from an address that has not failed is checked at once every
// second, while the guesses of each attacking address are checked at least
// as far apart as the rule of that account and address alone makes them
// (the delay after that many failures).
TEST(CloudLoginThrottleTest, ManyAddressesDoNotLockTheOwnerOut)
{
    constexpr int kAddresses = 20;
    constexpr qint64 kTickMs = 500;
    constexpr int kSeconds = 60;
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
    int ownerChecked = 0;
    int guessesChecked = 0;
    for (int tick = 0; tick < kSeconds * 1000 / kTickMs; ++tick) {
        now += kTickMs;
        for (Attacker& attacker : attackers) {
            // A held guess is refused and counts nothing; a checked one fails.
            if (throttle.admit(ann, attacker.address) > 0)
                continue;
            if (attacker.failures > 0) {
                EXPECT_GE(now - attacker.lastCheckMs, CloudLoginThrottle::delayAfter(attacker.failures))
                    << attacker.address.toStdString() << " after " << attacker.failures;
            }
            throttle.failed(ann, attacker.address);
            attacker.lastCheckMs = now;
            ++attacker.failures;
            ++guessesChecked;
        }
        if (tick % 2 == 1) {
            const QString fresh = QStringLiteral("203.0.113.%1").arg(tick);
            const qint64 hold = throttle.admit(ann, fresh);
            EXPECT_EQ(hold, 0) << "second " << tick / 2;
            if (hold == 0) {
                ++ownerChecked;
                throttle.succeeded(ann, fresh);
            }
        }
    }
    EXPECT_EQ(ownerChecked, kSeconds);
    // The attack was slowed: far fewer guesses were checked than were sent.
    EXPECT_LT(guessesChecked, kAddresses * kSeconds);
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

namespace {

// The most attempts of one account that one address can have checked in
// that long: the free ones and the one after each hold has passed.
int mostChecks(qint64 ms)
{
    int checks = CloudLoginThrottle::kFreeFailures + 1;
    for (qint64 spent = CloudLoginThrottle::delayAfter(checks); spent <= ms;
         spent += CloudLoginThrottle::delayAfter(checks))
        ++checks;
    return checks;
}

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Log-ins over real connections to a service whose throttle runs on the
// real clock, or on one the test stops and moves. Ann's password is the one
// many addresses guess; Bob is another user.
class CloudLoginTest : public ::testing::Test
{
protected:
    static constexpr int kAttackAddresses = 20;
    // Forty held attempts at once, each over a connection of its own.
    static constexpr int kAttemptsPerAddress = 2;

    CloudLoginTest()
        : m_clockMs(std::make_shared<std::atomic<qint64>>(0))
        , m_service([clock = m_clockMs](CloudServiceConfig& config) {
            config.loginClockMs = [clock] {
                const qint64 stopped = clock->load();
                return stopped ? stopped : steadyMs();
            };
        })
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_service.start());
        m_ann = std::make_unique<CloudTestClient>(m_service.service().serviceAddress());
        m_bob = std::make_unique<CloudTestClient>(m_service.service().serviceAddress());
        ASSERT_TRUE(m_ann->registerUser(QStringLiteral("ann"), kAnnPassword));
        ASSERT_TRUE(m_bob->registerUser(QStringLiteral("bob"), kBobPassword));
    }

    // Stops the throttle's clock; it moves only by advance().
    void stopClock() { m_clockMs->store(steadyMs()); }
    void advance(qint64 ms) { *m_clockMs += ms; }

    CloudLoginThrottle& throttle() { return m_service.service().loginThrottle(); }
    QUrl serviceUrl() { return QUrl(m_service.service().serviceAddress()); }
    static QString logInTag() { return CloudTestClient::tag(kLogin); }
    static QString annPayload(const QString& password)
    {
        return CloudTestClient::payload(kLogin, {QStringLiteral("ann"), CloudTestClient::digest(password)});
    }
    // Ann's log-in from the address over a connection of its own: the
    // error text, empty on success.
    QString annFrom(const QString& address, const QString& password)
    {
        const CloudRawClient client(address, serviceUrl().host(), serviceUrl().port());
        const CloudTestReply reply = client.post(logInTag(), annPayload(password));
        if (reply.status == 0)
            return QStringLiteral("no answer: ") + reply.errorString;
        return reply.isSuccess(logInTag()) ? QString() : reply.errorText(logInTag());
    }
    // Bob logs in and polls; true when both succeed.
    bool bobLogsInAndPolls()
    {
        const qint64 session = m_bob->login(QStringLiteral("bob"), kBobPassword);
        return session > 0 && m_bob->poll(session, QStringLiteral("0")).isSuccess(CloudTestClient::tag(kPoll));
    }

    const QString kAnnPassword = QStringLiteral("right");
    const QString kBobPassword = QStringLiteral("bobs");
    const QString kWrong = QStringLiteral("guess");
    std::shared_ptr<std::atomic<qint64>> m_clockMs;
    CloudTestService m_service;
    // Clients from 127.0.0.1, an address that does not guess.
    std::unique_ptr<CloudTestClient> m_ann;
    std::unique_ptr<CloudTestClient> m_bob;
};

} // namespace

// Wrong passwords hold the account at that address only: another address
// and another account log in at once. The right password typed during the
// hold is refused without a check and changes nothing; once the hold has
// passed it logs in and forgives.
TEST_F(CloudLoginTest, FailedLogInsHoldTheAccountAtTheAddressOnly)
{
    stopClock();
    const QString here = QStringLiteral("127.0.0.1");
    const QString ann = QStringLiteral("ann");
    for (int i = 0; i <= CloudLoginThrottle::kFreeFailures; ++i) {
        EXPECT_EQ(throttle().holdNow(ann, here), 0) << i;
        EXPECT_TRUE(m_ann->call(kLogin, {ann, CloudTestClient::digest(kWrong)}).errorText(logInTag()).startsWith(QLatin1String("530")));
    }
    const qint64 hold = throttle().holdNow(ann, here);
    EXPECT_EQ(hold, CloudLoginThrottle::kFirstDelayMs);
    EXPECT_EQ(throttle().holdNow(ann, CloudLoginAttack::address(0)), 0);
    EXPECT_EQ(throttle().holdNow(QStringLiteral("bob"), here), 0);
    EXPECT_TRUE(bobLogsInAndPolls());

    const CloudTestReply held = m_ann->call(kLogin, {ann, CloudTestClient::digest(kAnnPassword)});
    EXPECT_EQ(held.errorText(logInTag()).toStdString(), CloudErrors::kTooManyLogins);
    EXPECT_EQ(throttle().holdNow(ann, here), hold);
    advance(hold);
    EXPECT_GT(m_ann->login(ann, kAnnPassword), 0);
    EXPECT_EQ(throttle().holdNow(ann, here), 0);
}

// Under a spread attack (one wrong password from each of thirteen
// addresses, so the account loses its free failures), the owner's right
// password from an address that has not failed is checked while another of
// its attempts is being checked: two log-ins at once both succeed.
TEST_F(CloudLoginTest, CleanLogInsAtOnceSucceedUnderASpreadAttack)
{
    stopClock();
    const QString ann = QStringLiteral("ann");
    constexpr int kSpread = CloudLoginThrottle::kFreeSpread + 3;
    for (int a = 0; a < kSpread; ++a)
        EXPECT_TRUE(annFrom(CloudLoginAttack::address(a), kWrong).startsWith(QLatin1String("530"))) << a;
    ASSERT_GT(throttle().holdNow(ann, CloudLoginAttack::address(0)), 0);
    const QString clean = QStringLiteral("127.0.2.1");
    // One attempt of the clean address being checked while another comes.
    ASSERT_EQ(throttle().admit(ann, clean), 0);
    EXPECT_EQ(annFrom(clean, kAnnPassword), QString());
    throttle().succeeded(ann, clean);
    // And two sent together.
    QString answers[2];
    std::thread other([&] { answers[1] = annFrom(clean, kAnnPassword); });
    answers[0] = annFrom(clean, kAnnPassword);
    other.join();
    EXPECT_EQ(answers[0], QString());
    EXPECT_EQ(answers[1], QString());
}

namespace {

// Keys of a small throttle table, filled by a few failures.
constexpr int kSmallThrottleKeys = 30;

class CloudSmallThrottleTest : public CloudLoginTest
{
protected:
    CloudSmallThrottleTest() { m_service.config().loginThrottleKeys = kSmallThrottleKeys; }
};

} // namespace

// Failures from many addresses under made-up names fill the throttle's
// table; a fresh address guessing afterwards is still held after its free
// failures; once the hold has passed the right password logs in.
TEST_F(CloudSmallThrottleTest, AFullTableStillHoldsAFreshAddress)
{
    stopClock();
    for (int a = 0; a < kSmallThrottleKeys / 3 + 2; ++a) {
        const CloudRawClient client(CloudLoginAttack::address(a), serviceUrl().host(), serviceUrl().port());
        const QString payload = CloudTestClient::payload(
            kLogin, {QStringLiteral("made-up%1").arg(a), CloudTestClient::digest(kWrong)});
        EXPECT_TRUE(client.post(logInTag(), payload).errorText(logInTag()).startsWith(QLatin1String("530"))) << a;
    }
    const QString fresh = QStringLiteral("127.0.2.9");
    for (int i = 0; i <= CloudLoginThrottle::kFreeFailures; ++i)
        EXPECT_TRUE(annFrom(fresh, kWrong).startsWith(QLatin1String("530"))) << i;
    EXPECT_EQ(annFrom(fresh, kWrong).toStdString(), CloudErrors::kTooManyLogins);
    EXPECT_EQ(annFrom(fresh, kAnnPassword).toStdString(), CloudErrors::kTooManyLogins);
    advance(CloudLoginThrottle::kFirstDelayMs);
    EXPECT_EQ(annFrom(fresh, kAnnPassword), QString());
}

// Twenty guessing addresses, each held, send forty attempts at once over
// connections of their own: every one
// is refused at once with "536" (a held attempt that waited in a request
// thread would be checked once the hold passed, and the stopped clock never
// lets it pass), and meanwhile the owner logs in from another address and
// Bob logs in and polls. A held address's right password logs in once the
// hold has passed.
TEST_F(CloudLoginTest, HeldAttemptsAreAnsweredAtOnceOverManyConnections)
{
    stopClock();
    const QString ann = QStringLiteral("ann");
    for (int a = 0; a < kAttackAddresses; ++a) {
        for (int i = 0; i <= CloudLoginThrottle::kFreeFailures; ++i)
            throttle().failed(ann, CloudLoginAttack::address(a));
    }
    QHash<QString, qint64> holds;
    for (int a = 0; a < kAttackAddresses; ++a) {
        const QString address = CloudLoginAttack::address(a);
        holds.insert(address, throttle().holdNow(ann, address));
        ASSERT_GT(holds.value(address), 0);
    }
    std::vector<QString> answers(kAttackAddresses * kAttemptsPerAddress);
    std::vector<std::thread> senders;
    for (int i = 0; i < int(answers.size()); ++i)
        senders.emplace_back([&, i] { answers[i] = annFrom(CloudLoginAttack::address(i / kAttemptsPerAddress), kWrong); });
    EXPECT_GT(m_ann->login(ann, kAnnPassword), 0);
    EXPECT_TRUE(bobLogsInAndPolls());
    for (std::thread& sender : senders)
        sender.join();
    for (int i = 0; i < int(answers.size()); ++i)
        EXPECT_EQ(answers.at(i).toStdString(), CloudErrors::kTooManyLogins) << i;
    // Refused attempts changed nothing.
    for (auto it = holds.constBegin(); it != holds.constEnd(); ++it)
        EXPECT_EQ(throttle().holdNow(ann, it.key()), it.value()) << it.key().toStdString();

    const QString first = CloudLoginAttack::address(0);
    EXPECT_EQ(annFrom(first, kAnnPassword).toStdString(), CloudErrors::kTooManyLogins);
    advance(holds.value(first));
    EXPECT_EQ(annFrom(first, kAnnPassword), QString());
    EXPECT_EQ(throttle().holdNow(ann, first), 0);
}

// The attack of twenty addresses at two attempts a second, on the real
// clock over real connections (the benchmark runs it for a minute and times
// the answers): every attempt is answered, as checked and wrong or as held,
// no address gets more guesses checked than the holds allow in that time,
// and all along the owner logs in from another address and Bob logs in and
// polls.
TEST_F(CloudLoginTest, AnAttackFromManyAddressesLeavesTheServiceOpen)
{
    constexpr qint64 kAttackMs = 4000;
    CloudLoginAttack::Options options;
    options.host = serviceUrl().host();
    options.port = serviceUrl().port();
    options.tag = logInTag();
    options.payload = annPayload(kWrong);
    options.addresses = kAttackAddresses;
    options.unansweredPerAddress = kAttemptsPerAddress;
    CloudLoginAttack attack(options);
    QElapsedTimer elapsed;
    elapsed.start();
    attack.start();
    int rounds = 0;
    qint64 slowestOwnerMs = 0;
    qint64 slowestBobMs = 0;
    while (elapsed.elapsed() < kAttackMs) {
        QElapsedTimer round;
        round.start();
        EXPECT_GT(m_ann->login(QStringLiteral("ann"), kAnnPassword), 0) << "round " << rounds;
        slowestOwnerMs = qMax(slowestOwnerMs, round.restart());
        EXPECT_TRUE(bobLogsInAndPolls()) << "round " << rounds;
        slowestBobMs = qMax(slowestBobMs, round.elapsed());
        ++rounds;
    }
    attack.stop();
    const qint64 attackMs = elapsed.elapsed();
    EXPECT_GT(rounds, 0);
    int checked = 0;
    int held = 0;
    for (const CloudLoginAttack::Tally& tally : attack.tallies()) {
        SCOPED_TRACE(tally.address.toStdString());
        EXPECT_TRUE(tally.other.isEmpty()) << tally.other.join(QLatin1Char('\n')).toStdString();
        EXPECT_LE(tally.checked, mostChecks(attackMs));
        checked += tally.checked;
        held += tally.held;
    }
    std::printf("%d rounds in %lld ms: owner's log-in at most %lld ms, Bob's log-in and poll at most %lld ms; "
                "%d guesses checked, %d held\n",
                rounds, qint64(attackMs), slowestOwnerMs, slowestBobMs, checked, held);
    RecordProperty("slowestOwnerMs", int(slowestOwnerMs));
    RecordProperty("slowestBobMs", int(slowestBobMs));
}
