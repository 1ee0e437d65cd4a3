// Injected faults as the client's network layer sees them, per request tag
// and per storage token, and the addresses that refuse or never answer.
#include "cloudfaults.h"
#include "cloudrequestcodes.h"
#include "cloudstore.h"
#include "cloudtestclient.h"
#include "cloudtestservice.h"
#include "support/testwait.h"

#include <QElapsedTimer>
#include <QSslSocket>
#include <QTcpSocket>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace CloudRequestCodes;

// Has to stay far below kStallMs: with 300 ms against 60000 ms it is the client's timeout that
// ends a stalled request, not the end of the stall.
constexpr int kShortTimeoutMs = 300;
constexpr int kStallMs = 60000;
constexpr int kTrickleIntervalMs = 50;

// A fault and what the client sees of it.
struct FaultCase
{
    const char* name;
    CloudFault fault;
    // Looks at the reply alone. Where the lambdas of a table capture by reference, the values they
    // compare with must be declared before the table and outlive it.
    std::function<void(const CloudTestReply&)> check;
};

// Starts from a default CloudFault and lets the caller change single members, so that a table row
// shows just what differs.
CloudFault fault(const std::function<void(CloudFault&)>& set)
{
    CloudFault f;
    set(f);
    return f;
}

// The least time a fault makes a whole body of that size take: the delay
// and the trickle's pauses between its pieces.
qint64 minimumMs(const CloudFault& fault, qint64 bodySize)
{
    qint64 ms = fault.delayMs;
    // The pieces are rounded up and there is one pause fewer than pieces: 256 KiB in pieces of 64
    // KiB make 4 pieces and 3 pauses, so 3 * 50 = 150 ms. A cut body is not sent whole, so its
    // pauses are left out. An empty body comes out one interval below the delay, which still holds
    // as a lower limit.
    if (fault.trickleBytes > 0 && fault.cutAfterBytes < 0)
        ms += (bodySize + fault.trickleBytes - 1) / fault.trickleBytes * fault.trickleIntervalMs - fault.trickleIntervalMs;
    return ms;
}

// Gives each test a running service, the account "ann" and a logged-in session. GoogleTest builds
// a new fixture object per test, so faults, clock changes and client timeouts do not carry over.
// The client is declared after the service and so destroyed before it, while the service still
// exists. A failed ASSERT in SetUp() keeps the test body from running.
class CloudFaultsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_service.start());
        m_client = std::make_unique<CloudTestClient>(m_service.service().serviceAddress());
        ASSERT_TRUE(m_client->registerUser(QStringLiteral("ann"), QStringLiteral("pw")));
        m_session = m_client->login(QStringLiteral("ann"), QStringLiteral("pw"), &m_user);
        ASSERT_GT(m_session, 0);
    }

    CloudTestReply location() { return m_client->call(kLocation, {}, m_session); }

    // A stored file and a one-use address to fetch it.
    QString storedFile(const QByteArray& content)
    {
        const QString path = QStringLiteral("u%1_ann/audio/take.wav").arg(m_user);
        // Two grants for one path: the first, with true and the size, takes the upload; the
        // second, with false, is for the fetch. Each call stores the content anew and returns a
        // new address, which a loop over faults needs because an address is used up by one
        // transfer.
        const QString url = m_service.service().grantStorage(m_user, m_user, path, true, content.size());
        EXPECT_EQ(m_client->put(url, content).error, QNetworkReply::NoError);
        return m_service.service().grantStorage(m_user, m_user, path, false, 0);
    }

    // The last part of a storage address. Faults for a transfer are set under this token, faults
    // for a request under its tag.
    static QString token(const QString& url) { return url.section(QLatin1Char('/'), -1); }

    CloudTestService m_service;
    std::unique_ptr<CloudTestClient> m_client;
    qint64 m_session = 0;
    qint64 m_user = 0;
};

} // namespace

TEST_F(CloudFaultsTest, RequestFaults)
{
    const QString tag = CloudTestClient::tag(kLocation);
    // Fetched before a fault is set, as the bytes that undisturbed replies must equal.
    const QByteArray normal = location().body;
    ASSERT_FALSE(normal.isEmpty());
    const FaultCase cases[] = {
        {"close without reply", fault([](CloudFault& f) { f.closeWithoutReply = true; }),
         [](const CloudTestReply& r) {
             EXPECT_NE(r.error, QNetworkReply::NoError);
             EXPECT_EQ(r.status, 0);
             EXPECT_TRUE(r.body.isEmpty());
         }},
        {"truncated body", fault([](CloudFault& f) { f.cutAfterBytes = 40; }),
         [&](const CloudTestReply& r) {
             // An upper limit, not an exact size: how many of the 40 bytes the client gets to read
             // before the connection breaks is not fixed.
             EXPECT_NE(r.error, QNetworkReply::NoError);
             EXPECT_LE(r.body.size(), 40);
         }},
        {"HTTP status with the reply", fault([](CloudFault& f) { f.httpStatus = 500; }),
         [&](const CloudTestReply& r) {
             EXPECT_EQ(r.status, 500);
             EXPECT_NE(r.error, QNetworkReply::NoError);
             // The status alone is replaced here and the usual reply still follows as the body;
             // the next row sets a body of its own.
             EXPECT_TRUE(r.body.contains("<success>"));
         }},
        {"404", fault([](CloudFault& f) {
             f.httpStatus = 404;
             f.body = QByteArray("Not Found");
         }),
         [](const CloudTestReply& r) {
             EXPECT_EQ(r.status, 404);
             EXPECT_EQ(r.error, QNetworkReply::ContentNotFoundError);
         }},
        {"non-XML body", fault([](CloudFault& f) { f.body = QByteArray("601 Service not available"); }),
         [](const CloudTestReply& r) {
             EXPECT_EQ(r.status, 200);
             EXPECT_TRUE(r.body.startsWith("601"));
             EXPECT_TRUE(r.document().isNull());
         }},
        {"session id 0", fault([](CloudFault& f) { f.session = CloudFault::Session::Zero; }),
         [&](const CloudTestReply& r) {
             EXPECT_EQ(r.sessionId(), QStringLiteral("0"));
             // The fault touches the id and not the outcome: the reply remains a success with an
             // id of 0.
             EXPECT_TRUE(r.isSuccess(tag));
         }},
        {"session id missing", fault([](CloudFault& f) { f.session = CloudFault::Session::Missing; }),
         [&](const CloudTestReply& r) {
             EXPECT_FALSE(r.hasSessionId());
             EXPECT_TRUE(r.isSuccess(tag));
         }},
        {"session id text", fault([](CloudFault& f) { f.session = CloudFault::Session::Text; }),
         [&](const CloudTestReply& r) { EXPECT_EQ(r.sessionId(), QStringLiteral("abc")); }},
        {"error 530", fault([](CloudFault& f) { f.errorText = QStringLiteral("530 Unknown name or password."); }),
         [&](const CloudTestReply& r) {
             EXPECT_EQ(r.errorText(tag), QStringLiteral("530 Unknown name or password."));
             EXPECT_FALSE(r.isSuccess(tag));
         }},
        {"error 731", fault([](CloudFault& f) { f.errorText = QStringLiteral("731"); }),
         [&](const CloudTestReply& r) { EXPECT_EQ(r.errorText(tag), QStringLiteral("731")); }},
        {"neither success nor error", fault([](CloudFault& f) { f.neitherSuccessNorError = true; }),
         [&](const CloudTestReply& r) {
             // Checked first because a missing element has no child nodes either, and the next
             // check would then pass for the wrong reason.
             EXPECT_FALSE(r.tagElement(tag).isNull());
             EXPECT_FALSE(r.tagElement(tag).hasChildNodes());
             EXPECT_FALSE(r.sessionId().isEmpty());
         }},
        {"slow trickle", fault([](CloudFault& f) {
             f.trickleBytes = 64;
             f.trickleIntervalMs = kTrickleIntervalMs;
         }),
         [&](const CloudTestReply& r) {
             EXPECT_EQ(r.error, QNetworkReply::NoError);
             // The pieces must add up to the undisturbed body; the pauses between them show in the
             // time alone, which the loop measures.
             EXPECT_EQ(r.body, normal);
         }},
        {"delay", fault([](CloudFault& f) { f.delayMs = 200; }),
         [&](const CloudTestReply& r) { EXPECT_EQ(r.body, normal); }},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_service.service().faults().set(tag, c.fault);
        // Started before the request and read after its check, so it spans the whole reply. Other
        // work can only add to it, which is why a lower limit is all that is compared.
        QElapsedTimer timer;
        timer.start();
        c.check(location());
        EXPECT_GE(timer.elapsed(), minimumMs(c.fault, normal.size()));
        m_service.service().faults().clear(tag);
        // The next request is served as usual.
        EXPECT_EQ(location().body, normal);
    }
}

// A stalled reply outlasts a client that gives up; the service stops at
// once all the same (the fixture's stop would otherwise hang).
TEST_F(CloudFaultsTest, StallOutlastsTheClient)
{
    CloudFault stall;
    stall.stallAfterBytes = 10;
    stall.stallMs = kStallMs;
    m_service.service().faults().set(CloudTestClient::tag(kLocation), stall);
    // Shortened only now, since the register and login of SetUp() should run with the client's
    // usual timeout.
    m_client->setTimeoutMs(kShortTimeoutMs);
    const CloudTestReply reply = location();
    EXPECT_TRUE(reply.timedOut);
    EXPECT_LE(reply.body.size(), 10);
}

TEST_F(CloudFaultsTest, FaultsCountTheirUses)
{
    const QString tag = CloudTestClient::tag(kLogin);
    CloudFault fault;
    fault.errorText = QStringLiteral("537 already logged in");
    // The fault is used up by two logins and never cleared: the first two get the 537 and return
    // 0, the third is served and returns a session id.
    fault.remaining = 2;
    m_service.service().faults().set(tag, fault);
    EXPECT_EQ(m_client->login(QStringLiteral("ann"), QStringLiteral("pw")), 0);
    EXPECT_EQ(m_client->login(QStringLiteral("ann"), QStringLiteral("pw")), 0);
    EXPECT_GT(m_client->login(QStringLiteral("ann"), QStringLiteral("pw")), 0);
}

TEST_F(CloudFaultsTest, StorageFaults)
{
    QByteArray content(256 * 1024, '\0');
    // The values repeat after 256 bytes, and as 31 is odd they run through all 256 byte values.
    // The body thus holds zeros and line ends too, so a transfer that treated it as text would
    // show.
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 31);
    const FaultCase cases[] = {
        {"cut after N bytes", fault([](CloudFault& f) { f.cutAfterBytes = 1000; }),
         [](const CloudTestReply& r) {
             EXPECT_NE(r.error, QNetworkReply::NoError);
             EXPECT_LE(r.body.size(), 1000);
         }},
        {"404", fault([](CloudFault& f) {
             f.httpStatus = 404;
             f.body = QByteArray();
         }),
         [](const CloudTestReply& r) { EXPECT_EQ(r.status, 404); }},
        {"close without reply", fault([](CloudFault& f) { f.closeWithoutReply = true; }),
         [](const CloudTestReply& r) {
             EXPECT_NE(r.error, QNetworkReply::NoError);
             EXPECT_TRUE(r.body.isEmpty());
         }},
        {"slow trickle", fault([](CloudFault& f) {
             f.trickleBytes = 64 * 1024;
             f.trickleIntervalMs = kTrickleIntervalMs;
         }),
         [&](const CloudTestReply& r) { EXPECT_EQ(r.body, content); }},
        {"no fault", CloudFault(), [&](const CloudTestReply& r) { EXPECT_EQ(r.body, content); }},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString url = storedFile(content);
        // Set after storedFile() has finished its upload, and under the token of the fetch
        // address, so the fault meets the download and not the upload.
        m_service.service().faults().set(token(url), c.fault);
        QElapsedTimer timer;
        timer.start();
        // A broken transfer uses up the address like a complete one: the second fetch below must
        // give 404 in each row, whatever the first one brought.
        c.check(m_client->get(url));
        EXPECT_GE(timer.elapsed(), minimumMs(c.fault, content.size()));
        // An address serves once.
        EXPECT_EQ(m_client->get(url).status, 404);
    }

    SCOPED_TRACE("transfer stall");
    const QString url = storedFile(content);
    CloudFault stall;
    stall.stallAfterBytes = 4096;
    stall.stallMs = kStallMs;
    m_service.service().faults().set(token(url), stall);
    // This lowers the timeout of the shared client for good, which is why the stall comes after
    // the loop and its larger transfers.
    m_client->setTimeoutMs(kShortTimeoutMs);
    const CloudTestReply stalled = m_client->get(url);
    EXPECT_TRUE(stalled.timedOut);
    EXPECT_LT(stalled.body.size(), content.size());
    // The stall is counted once, for tests that act while a body holds.
    EXPECT_TRUE(orvanta::test::spinUntil([&] { return m_service.service().faults().stallsBegun() >= 1; }));
    // The wait above ends as soon as the count reaches 1; this makes sure that it did not go
    // beyond.
    EXPECT_EQ(m_service.service().faults().stallsBegun(), 1);
}

TEST_F(CloudFaultsTest, UploadsBringTheGrantedSize)
{
    const QString path = QStringLiteral("u%1_ann/audio/take.wav").arg(m_user);
    CloudService& service = m_service.service();
    // One byte more than granted is a bad request (400). An address granted for reading does not
    // exist for an upload (404), although the size fits. Neither attempt may leave a file under
    // the path.
    EXPECT_EQ(m_client->put(service.grantStorage(m_user, m_user, path, true, 10), QByteArray(11, 'x')).status, 400);
    EXPECT_EQ(m_client->put(service.grantStorage(m_user, m_user, path, false, 10), QByteArray(10, 'x')).status, 404);
    QString blob;
    qint64 size = 0;
    EXPECT_FALSE(service.store().file(path, &blob, &size));

    const QString expiring = service.grantStorage(m_user, m_user, path, true, 10);
    // The service's clock is moved on by a day between the grant and its use, so the test need not
    // wait for the address to expire.
    m_service.advanceClock(24 * 3600);
    EXPECT_EQ(m_client->put(expiring, QByteArray(10, 'x')).status, 404);
    EXPECT_FALSE(service.store().file(path, &blob, &size));

    // An upload cut short leaves the stored file as it was.
    ASSERT_EQ(m_client->put(service.grantStorage(m_user, m_user, path, true, 3), "old").error, QNetworkReply::NoError);
    const QString cut = service.grantStorage(m_user, m_user, path, true, 100000);
    CloudFault fault;
    // Of 100000 bytes 1000 are let through. The size must still be 3, the length of "old": an
    // upload written straight over the stored file would have changed it.
    fault.cutAfterBytes = 1000;
    service.faults().set(token(cut), fault);
    EXPECT_NE(m_client->put(cut, QByteArray(100000, 'n')).error, QNetworkReply::NoError);
    ASSERT_TRUE(service.store().file(path, &blob, &size));
    EXPECT_EQ(size, 3);
}

TEST_F(CloudFaultsTest, RefusedAndBlackHoledAddresses)
{
    const QUrl service(m_service.service().serviceAddress());
    const QUrl refused(m_service.service().refusedAddress());
    const QUrl blackHole(m_service.service().blackHoleAddress());
    // The three addresses share a port and differ in the host alone.
    EXPECT_EQ(refused.port(), service.port());
    EXPECT_EQ(blackHole.port(), service.port());
    EXPECT_NE(refused.host(), service.host());
    EXPECT_NE(blackHole.host(), service.host());

    CloudTestClient refusedClient(refused.toString());
    // The refusal comes from the TCP connection itself, before TLS begins.
    EXPECT_EQ(refusedClient.call(kLocation).error, QNetworkReply::ConnectionRefusedError);

    // The black hole takes the connection and never answers the handshake.
    QSslSocket socket;
    // With verification off, a certificate that does not match cannot be the reason why the
    // handshake fails to finish.
    socket.setPeerVerifyMode(QSslSocket::VerifyNone);
    socket.connectToHostEncrypted(blackHole.host(), quint16(blackHole.port()));
    // ConnectedState is reached with the TCP connection, before encryption, so it shows that the
    // address accepts.
    EXPECT_TRUE(orvanta::test::spinUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
    // Leaves time for a handshake to finish, were it answered. The socket must then be unencrypted
    // but still connected: silence, not a closed connection.
    orvanta::test::spinFor(kShortTimeoutMs);
    EXPECT_FALSE(socket.isEncrypted());
    EXPECT_EQ(socket.state(), QAbstractSocket::ConnectedState);

    CloudTestClient blackHoleClient(blackHole.toString());
    blackHoleClient.setTimeoutMs(kShortTimeoutMs);
    // For the client the silence ends in its own timeout, unlike the refused address, where an
    // error comes from the network.
    EXPECT_TRUE(blackHoleClient.call(kLocation).timedOut);
}
