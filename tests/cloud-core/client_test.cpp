// The cloud client against the local service: the wire as the service
// logs it, trust, the engine's waits, log-in over two addresses, the
// account operations, the poll and destruction.
#include "cloud/zumediaprojectbuddy.h"
#include "cloud/zucloudprotocol.h"
#include "cloud/zunetmessage.h"
#include "cloud/zunetmessages.h"
#include "cloudclientfixture.h"
#include "cloudfaults.h"
#include "cloudloginthrottle.h"
#include "cloudrequestlog.h"
#include "cloudstore.h"
#include "framework/qguivalue.h"
#include "framework/zusettingsstore.h"
#include "support/testfilesizelimit.h"
#include "support/testwait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSettings>
#include <QTimerEvent>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// Request index for call(); the service logs it, and takes faults for it, under the tag
// "location". It is answered without a log-in, so the tests of the request engine can use it
// alone.
constexpr int kLocation = 0;

// The service's log entries of one request tag.
QVector<CloudRequestLog::Entry> entriesOf(CloudTestService& service, const QString& tag)
{
    QVector<CloudRequestLog::Entry> found;
    for (const CloudRequestLog::Entry& entry : service.service().log().entries()) {
        if (entry.request == tag)
            found.append(entry);
    }
    return found;
}

} // namespace

using CloudClient = CloudClientFixture;

TEST_F(CloudClient, ValuesInOrderWithTheAccountButtonsDisabled)
{
    const char* names[] = {"CreateProject", "DeleteProject", "DownloadProject", "UploadProject", "SaveProject",
                           "LoadProject", "LocalCloudProject", "BuddyState", "ChatBuddies", "SearchBuddies",
                           "VideoBuddies", "AudioBuddies", "CallBuddy", "CamBuddies", "VConBuddies", "InviteBuddy",
                           "Buddies", "Me", "Login", "Logout", "ForgetUserPassword", "CreateUser", "DeleteUser",
                           "Busy", "ProjectRemoveBuddy"};
    // Position and id are different things: CallBuddy stands at position 12 with id 23, and
    // CamBuddies after it at position 13 with id 12.
    const int ids[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 23, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24};
    const QList<QGuiValue*>& values = m_client->values();
    // An ASSERT, because the loop uses the list's positions to index both arrays; a longer list
    // would read past their ends.
    ASSERT_EQ(values.size(), 25);
    for (int i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values.at(i)->name(), QLatin1String(names[i]));
        EXPECT_EQ(values.at(i)->id(), ids[i]);
        // These ids belong to Login, Logout, CreateUser and DeleteUser. ForgetUserPassword, id 19,
        // lies between them and stays enabled.
        const bool disabled = ids[i] == 17 || ids[i] == 18 || ids[i] == 20 || ids[i] == 21;
        EXPECT_EQ(values.at(i)->isEnabled(), !disabled) << names[i];
    }
    EXPECT_EQ(m_client->objectName(), QStringLiteral("ZuMediaProjectClient"));
    // Request indexes are numbered apart from the value ids: 14 is the register request here, but
    // the id of InviteBuddy above.
    EXPECT_EQ(m_client->requestTag(17), QStringLiteral("login"));
    EXPECT_EQ(m_client->requestTag(14), QStringLiteral("register"));
}

TEST_F(CloudClient, PayloadsReachTheServiceAsTyped)
{
    ASSERT_TRUE(registerAndLogIn(QStringLiteral("wire")));
    struct Case
    {
        const char* typed;
        const char* logged;
    };
    // Percent and plus signs have to arrive as typed, so "50%41" must not turn into "50A". The
    // characters &, < and > do not arrive at all: "x&y" is logged as "xy". The "%1 stays" row
    // shows that a place marker inside the text is not filled in on the way.
    const Case cases[] = {
        {"a+b", "a+b"},           {"x&y", "xy"},         {"100%", "100%"},       {"50%41", "50%41"},
        {"a<b>c", "abc"},         {"two words", "two words"}, {"%1 stays", "%1 stays"}, {"1 + 1 = 2", "1 + 1 = 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Cleared for each row, so the single entry expected below belongs to this row's text.
        m_service.service().log().clear();
        EXPECT_TRUE(m_client->setUserMeta(QString::fromUtf8(c.typed)));
        const QVector<CloudRequestLog::Entry> entries = entriesOf(m_service, QStringLiteral("setmeta"));
        ASSERT_EQ(entries.size(), 1);
        // One arg() call does not search the text it has just inserted, so the row with its own %1
        // is compared unchanged.
        EXPECT_EQ(entries.first().fields, QStringList{QStringLiteral("meta=%1").arg(QString::fromUtf8(c.logged))});
        EXPECT_EQ(entries.first().outcome, QStringLiteral("success"));
    }
}

TEST_F(CloudClient, TrustsOnlyThePinnedServiceCertificate)
{
    struct Case
    {
        const char* certificate;
        bool passes;
    };
    const Case cases[] = {{"service", true}, {"rogue", false}, {"expired", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.certificate);
        // Each row brings a service and a client of its own, so the fixture's client is dropped.
        // From the second row on there is nothing left to drop.
        m_client.reset();
        CloudTestService service([&](CloudServiceConfig& config) { config.certificate = QLatin1String(c.certificate); });
        ASSERT_TRUE(service.start());
        ZuMediaProjectClient client(nullptr, {service.service().serviceAddress()}, service.service().port(),
                                    QStringLiteral("cova"));
        client.setTimeout(kNormalTimeoutMs);
        QStringList messages;
        QObject::connect(&client, &ZuMediaProjectClient::newUserMessage,
                         [&](const QString& text, int) { messages.append(text); });
        QString country;
        QString city;
        client.location(country, city);
        // The country is filled in only from a reply, so an empty one means that the exchange
        // failed.
        EXPECT_EQ(!country.isEmpty(), c.passes);
        if (!c.passes) {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Network error: Server Communication error:")));
            // The refusal has to come before the request is handed over: the service must not have
            // logged it, not even as a failure.
            EXPECT_TRUE(entriesOf(service, QStringLiteral("location")).isEmpty());
        }
    }
}

TEST_F(CloudClient, TimeOutAndProgressThatMovesTheDeadline)
{
    m_client->setTimeout(kShortTimeoutMs);
    QString country;
    QString city;
    // Warm the connection: the handshake is no part of what is timed here.
    m_client->setTimeout(kNormalTimeoutMs);
    m_client->location(country, city);
    ASSERT_FALSE(country.isEmpty());
    m_client->setTimeout(kShortTimeoutMs);

    CloudFault silent;
    // Three time-outs of silence make sure that the deadline passes first. With remaining at 1 the
    // fault is used up by this request, and the next one gets a normal reply.
    silent.delayMs = 3 * kShortTimeoutMs;
    silent.remaining = 1;
    m_service.service().faults().set(QStringLiteral("location"), silent);
    m_messages.clear();
    EXPECT_TRUE(m_client->call(kLocation, QString(), false).isNull());
    EXPECT_EQ(m_messages, QStringList{QStringLiteral(
                              "0: No reply from Server. Please make sure that you are connected to the Internet.")});
    // The time-out counts as one error; the successful call that follows brings the count back to
    // 0.
    EXPECT_EQ(m_client->errorCount(), 1);

    // The timed-out request took its connection with it: warm a new one.
    m_client->setTimeout(kNormalTimeoutMs);
    country.clear();
    m_client->location(country, city);
    ASSERT_FALSE(country.isEmpty());
    m_client->setTimeout(kShortTimeoutMs);
    EXPECT_EQ(m_client->errorCount(), 0);

    // A body that trickles in for longer than the time-out, with gaps well
    // inside it (a tenth, so a loaded machine keeps a wide margin).
    CloudFault trickle;
    trickle.trickleBytes = 8;
    // At 8 bytes per step, a tenth of the time-out apart, the body needs more than ten steps, so
    // more than about 80 bytes, to outlast the time-out.
    trickle.trickleIntervalMs = kShortTimeoutMs / 10;
    trickle.remaining = 1;
    m_service.service().faults().set(QStringLiteral("location"), trickle);
    m_messages.clear();
    QElapsedTimer trickled;
    trickled.start();
    const QDomElement result = m_client->call(kLocation, QString(), false);
    EXPECT_FALSE(result.isNull()) << m_messages.join(QLatin1Char('\n')).toStdString();
    // The body outlasted the time-out: only the progress kept the request alive.
    EXPECT_GT(trickled.elapsed(), kShortTimeoutMs);
    EXPECT_EQ(m_client->errorCount(), 0);
    EXPECT_FALSE(m_client->isBusy());
}

TEST_F(CloudClient, BusyRefusesWithoutQueueingAndAbortEndsTheRequest)
{
    QString country;
    QString city;
    m_client->location(country, city);
    ASSERT_FALSE(country.isEmpty());

    // A reply that trickles in: its progress keeps it alive past the
    // time-out, while a second caller's wait for the gate does not move.
    m_client->setTimeout(kShortTimeoutMs);
    CloudFault slow;
    slow.trickleBytes = 8;
    slow.trickleIntervalMs = kShortTimeoutMs / 5;
    slow.remaining = 1;
    m_service.service().faults().set(QStringLiteral("location"), slow);
    m_service.service().log().clear();
    std::atomic<bool> done{false};
    QDomElement slowResult;
    // The first request runs on its own thread, which leaves the test's thread free to be the
    // second caller.
    std::thread caller([&] {
        slowResult = m_client->call(kLocation, QString(), false);
        done = true;
    });
    // The wait also ends on done, so a first call that is over early cannot keep the test here
    // until the wait gives up.
    ASSERT_TRUE(orvanta::test::spinUntil([&] { return m_client->isBusy() || done; }));
    m_messages.clear();
    // The refused call returns null and shows no message. It is not kept for later either: after
    // the join the log holds one location request, the first caller's.
    EXPECT_TRUE(m_client->call(kLocation, QString(), false).isNull());
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(QLatin1Char('\n')).toStdString();
    // slowResult is a plain variable written by the other thread, so it may be read only after the
    // join.
    caller.join();
    EXPECT_FALSE(slowResult.isNull());
    EXPECT_EQ(entriesOf(m_service, QStringLiteral("location")).size(), 1);
    // Value 22 is Busy. Its return to 0 is waited for, as it need not come at the same moment as
    // the end of the call.
    EXPECT_TRUE(orvanta::test::spinUntil([&] { return m_client->valueById(22)->value() == 0; }));

    // Abort: asked again until the request on the wire takes it.
    m_client->setTimeout(kNormalTimeoutMs);
    CloudFault stalled;
    // The reply is held back for 20 seconds, which leaves the abort plenty of time to meet the
    // request while it is open.
    stalled.delayMs = 20000;
    stalled.remaining = 1;
    m_service.service().faults().set(QStringLiteral("location"), stalled);
    done = false;
    QDomElement aborted;
    std::thread second([&] {
        aborted = m_client->call(kLocation, QString(), false);
        done = true;
    });
    ASSERT_TRUE(orvanta::test::spinUntil([&] {
        m_client->abortRequest();
        return done.load();
    }));
    second.join();
    m_service.service().faults().clearAll();
    EXPECT_TRUE(aborted.isNull());
    EXPECT_TRUE(m_messages.contains(QStringLiteral("1: Aborted.")));
    // An abort is not counted as an error, whereas the time-out in the test before raised the
    // count to 1.
    EXPECT_EQ(m_client->errorCount(), 0);
}

TEST_F(CloudClient, LogInFallsBackOnlyWhenTheFirstAddressGivesNoReply)
{
    ASSERT_TRUE(m_client->registerUser(registration(QStringLiteral("roamer"))));
    const QString good = m_service.service().serviceAddress();
    struct Case
    {
        const char* name;
        QString first;
        const char* password;
        bool loggedIn;
        const char* firstMessage;
    };
    // In the first two rows the first address gives no reply, so the client goes on to the second.
    // In the last row the service does reply, with a refusal, and that ends the attempt. Both
    // addresses are the good one there, so a needless second try would show up as two login
    // entries.
    const Case cases[] = {
        {"refused", m_service.service().refusedAddress(), "secret1", true, "1: Network error: Server Communication error:"},
        {"black hole", m_service.service().blackHoleAddress(), "secret1", true, "0: No reply from Server."},
        {"530", good, "wrong", false,
         "0: Login: unknown name or password. Check your name and password, or register first."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeClient({c.first, good});
        // The black hole answers nothing: a short wait, yet room for a handshake with the second.
        m_client->setTimeout(5000);
        m_service.service().log().clear();
        m_messages.clear();
        EXPECT_EQ(m_client->login(QStringLiteral("roamer"), QLatin1String(c.password)), c.loggedIn);
        EXPECT_EQ(m_client->isLoggedIn(), c.loggedIn);
        // Keeps the messages that begin with 0 and those that mention the network. The second part
        // is needed because the refused connection is reported with a leading 1, like the status
        // texts.
        const QStringList failures = m_messages.filter(QRegularExpression(QStringLiteral("^0|Network")));
        ASSERT_FALSE(failures.isEmpty());
        EXPECT_TRUE(failures.first().startsWith(QLatin1String(c.firstMessage))) << failures.first().toStdString();
        // Only the good address keeps a log here, so the one entry is the fallback's in the first
        // two rows and the refused attempt's in the last.
        EXPECT_EQ(entriesOf(m_service, QStringLiteral("login")).size(), 1);
        if (c.loggedIn) {
            EXPECT_EQ(m_client->currentBaseAddress(), good);
            EXPECT_TRUE(m_messages.contains(QStringLiteral("1: Logged in successfully.")));
        } else {
            EXPECT_EQ(m_client->currentBaseAddress(), good);
            // The status line does not stay at "Logging in...".
            const QStringList statuses = m_messages.filter(QRegularExpression(QStringLiteral("^1: ")));
            ASSERT_FALSE(statuses.isEmpty());
            EXPECT_EQ(statuses.last(), QStringLiteral("1: Login failed."));
        }
        // Ends the session before the next row replaces the client. In the last row nobody is
        // logged in at this point.
        m_client->logout();
    }
}

TEST_F(CloudClient, Registration)
{
    struct Case
    {
        const char* name;
        const char* password;
        QString email;
        const char* service;
        bool registered;
        const char* message;
        // Whether the row gets as far as the service. The client turns the others down by itself
        // and must send nothing.
        bool sent;
    };
    // The rows share one service, so their order matters: "Anna" has to be registered before the
    // two rows that collide with her. She is stored as "anna", which the next row finds taken, and
    // "bert" fails on her email address. The long address has 31 + 10 = 41 characters, one above
    // the limit of 40.
    const Case cases[] = {
        {"", "secret1", "a@example.org", "AWS", false, "0: Register user: You must specify a user name.", false},
        {"ab", "secret1", "a@example.org", "AWS", false,
         "0: Register user: The user name must be 3 to 30 characters long.", false},
        {"anna", "", "a@example.org", "AWS", false, "0: Register user: You must specify a valid password.", false},
        {"anna", "abc", "a@example.org", "AWS", false, "0: Register user: The password must be 4 to 30 characters long.",
         false},
        {"anna", "secret1", "", "AWS", false, "0: Register user: You must specify a valid email address.", false},
        {"anna", "secret1", QString(31, QLatin1Char('a')) + QStringLiteral("@example.o"), "AWS", false,
         "0: Register user: The email address must be 6 to 40 characters long.", false},
        {"anna", "secret1", "example.org", "AWS", false, "0: Register user: Please pass a valid email address.", false},
        {"anna", "secret1", "a@example.org", "FTP", false, "0: Register user: No valid cloud storage.", false},
        {"Anna", "secret1", "a@example.org", "AWS", true, "", true},
        {"anna", "secret1", "b@example.org", "AWS", false, "0: Register user fails: the name is already taken.", true},
        {"bert", "secret1", "a@example.org", "AWS", false,
         "0: Register user fails: a user with that email address is already registered.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        m_service.service().log().clear();
        m_messages.clear();
        ZuMediaProjectClient::RegisterInfo info;
        info.userName = QLatin1String(c.name);
        info.password = QLatin1String(c.password);
        info.email = c.email;
        info.cloudService = QLatin1String(c.service);
        EXPECT_EQ(m_client->registerUser(info), c.registered);
        EXPECT_EQ(entriesOf(m_service, QStringLiteral("register")).size(), c.sent ? 1 : 0);
        if (c.registered) {
            EXPECT_TRUE(m_messages.last().startsWith(QStringLiteral("1: Congratulations, anna has been registered with")));
        } else {
            EXPECT_EQ(m_messages.last(), QLatin1String(c.message));
        }
        // Registering does not log the user in, not even when it succeeds.
        EXPECT_FALSE(m_client->isLoggedIn());
    }
}

// After failed log-ins the service holds the account's next attempt: the
// right password typed then is refused in a box that says to wait, and logs
// in once the hold has passed.
TEST_F(CloudClient, AHeldLogInSaysToWaitAndTheRightPasswordWorksAfterIt)
{
    // The service reads this counter as its log-in clock, so the test ends the hold by adding to
    // it and need not sleep. It is shared because the function stored in the configuration keeps
    // its own reference, which may last longer than this test's variables.
    auto clockMs = std::make_shared<std::atomic<qint64>>(1000000);
    // The clock is put in place while the service is stopped, so the started service uses it from
    // its first log-in on.
    m_service.stop();
    m_service.config().loginClockMs = [clockMs] { return clockMs->load(); };
    ASSERT_TRUE(m_service.start());
    makeClient();
    ASSERT_TRUE(m_client->registerUser(registration(QStringLiteral("held"))));
    // The loop runs kFreeFailures + 1 times: the free failures, and one more that starts the hold.
    for (int i = 0; i <= CloudLoginThrottle::kFreeFailures; ++i)
        EXPECT_FALSE(m_client->login(QStringLiteral("held"), QStringLiteral("wrong1")));
    m_messages.clear();
    EXPECT_FALSE(m_client->login(QStringLiteral("held"), QStringLiteral("secret1")));
    EXPECT_FALSE(m_client->isLoggedIn());
    EXPECT_TRUE(m_messages.contains(QStringLiteral(
        "0: Login: Server error: 536 Too many failed log-ins. Please wait a few seconds and try again.")))
        << m_messages.join(QLatin1Char('\n')).toStdString();
    *clockMs += CloudLoginThrottle::kFirstDelayMs;
    // The clock has moved by exactly kFirstDelayMs, so the hold must be over at that very
    // millisecond and not one later.
    EXPECT_TRUE(m_client->login(QStringLiteral("held"), QStringLiteral("secret1")));
}

TEST_F(CloudClient, SessionAndAccount)
{
    ASSERT_TRUE(m_client->registerUser(registration(QStringLiteral("carla"))));
    m_messages.clear();
    EXPECT_FALSE(m_client->login(QStringLiteral("carla"), QString()));
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("0: You must supply a user name and a password to log in.")});
    // The name is typed with a capital, but the account is "carla": case makes no difference at
    // log-in, and userName gives the stored form.
    ASSERT_TRUE(m_client->login(QStringLiteral("Carla"), QStringLiteral("secret1")));
    EXPECT_GT(m_client->userId(), 0u);
    EXPECT_GT(m_client->sessionId(), 0);
    EXPECT_EQ(m_client->userName(), QStringLiteral("carla"));
    EXPECT_FALSE(m_client->account().isEmpty());
    EXPECT_TRUE(m_client->isPublic());
    const quint64 id = m_client->userId();
    // The own record stands for the own id; 0 names nobody.
    ASSERT_NE(m_client->buddyById(id), nullptr);
    EXPECT_EQ(m_client->buddyById(id)->m_name, QStringLiteral("carla"));
    EXPECT_EQ(m_client->buddyById(0), nullptr);

    // Public flag: changed only by a request the service carried out.
    EXPECT_TRUE(m_client->setPublic(false));
    EXPECT_FALSE(m_client->isPublic());
    CloudFault refused;
    refused.errorText = QStringLiteral("545 Invalid value.");
    refused.remaining = 1;
    m_service.service().faults().set(QStringLiteral("setpublic"), refused);
    EXPECT_FALSE(m_client->setPublic(true));
    EXPECT_FALSE(m_client->isPublic());

    // Profile text: 1000 characters go, 1001 do not.
    m_service.service().log().clear();
    EXPECT_TRUE(m_client->setUserMeta(QString(1000, QLatin1Char('m'))));
    EXPECT_FALSE(m_client->setUserMeta(QString(1001, QLatin1Char('m'))));
    // Two calls, one entry: the text of 1001 characters is turned down before anything is sent.
    EXPECT_EQ(entriesOf(m_service, QStringLiteral("setmeta")).size(), 1);
    // Here 0 stands for the own account, unlike in buddyById above, where it finds nobody.
    EXPECT_EQ(m_client->userMeta(0), QString(1000, QLatin1Char('m')));
    EXPECT_EQ(m_client->vendor(0), QStringLiteral("AWS"));
    EXPECT_TRUE(m_client->changeCloudService(QStringLiteral("AWS"), QString()));

    // Quota: the service leaves out the seconds.
    ZuMediaProjectBuddy* own = m_client->quota(id);
    ASSERT_NE(own, nullptr);
    // A copy, because reporting traffic changes the record that own points to, and the later
    // comparisons need the values from before.
    const ZuMediaProjectBuddy::Quota quota = own->m_quota;
    EXPECT_TRUE(quota.loaded);
    EXPECT_EQ(quota.storage, quint64(m_service.config().storageLimit));
    EXPECT_EQ(quota.upstream, quint64(m_service.config().upstreamLimit));
    // The client puts in this value when the reply has no seconds; secondsGiven tells it apart
    // from one the service sent.
    EXPECT_EQ(quota.seconds, 63072000u);
    EXPECT_FALSE(quota.secondsGiven);
    struct QuotaCase
    {
        quint64 bytes;
        bool up;
        bool down;
    };
    // The second row goes one byte over the remaining storage, which stops an upload but still
    // fits the downstream. That holds only while the service's storage limit is the smaller of the
    // two. The third row goes one byte over the downstream and so fails both ways.
    const QuotaCase quotaCases[] = {{1000, true, true}, {quota.remainStorage + 1, false, true},
                                    {quota.remainDownstream + 1, false, false}};
    for (const QuotaCase& c : quotaCases) {
        EXPECT_EQ(m_client->canUpload(id, c.bytes), c.up) << c.bytes;
        EXPECT_EQ(m_client->canDownload(id, c.bytes), c.down) << c.bytes;
    }
    // Traffic marks the quota for a new look and names its owner.
    m_service.service().log().clear();
    const QString folder = QStringLiteral("u%1_carla/projects").arg(id);
    // Kind 1 is logged as "downtraffic". The owner's id is taken from the folder name, from the
    // digits between the "u" and the underscore.
    m_client->reportTraffic(1, folder, 5000);
    EXPECT_FALSE(own->m_quota.loaded);
    const QVector<CloudRequestLog::Entry> traffic = entriesOf(m_service, QStringLiteral("traffic"));
    ASSERT_EQ(traffic.size(), 1);
    EXPECT_TRUE(traffic.first().fields.contains(QStringLiteral("kind=downtraffic")));
    EXPECT_TRUE(traffic.first().fields.contains(QStringLiteral("ownerid=%1").arg(id)));
    // Neither an unknown kind nor a folder that names no owner is sent, so the count stays at the
    // one entry from before.
    m_client->reportTraffic(7, folder, 1);
    m_client->reportTraffic(0, QStringLiteral("x/y"), 1);
    EXPECT_EQ(entriesOf(m_service, QStringLiteral("traffic")).size(), 1);
    ASSERT_NE(m_client->quota(id), nullptr);
    // The cleared flag made quota ask the service again, and the fresh figure is lower by the 5000
    // bytes reported above.
    EXPECT_EQ(m_client->quota(id)->m_quota.remainDownstream, quota.remainDownstream - 5000);

    struct FolderCase
    {
        QString name;
        quint64 id;
    };
    // A valid name is "u", a number above zero and an underscore before the rest. Each bad row
    // breaks one part: no digits, another first letter, the number 0, letters in place of digits,
    // no underscore. All of them give 0.
    const FolderCase folders[] = {{folder, id}, {QStringLiteral("u_carla"), 0}, {QStringLiteral("x12_a"), 0},
                                  {QStringLiteral("u0_a"), 0},  {QStringLiteral("uab_a"), 0}, {QStringLiteral("u12"), 0}};
    for (const FolderCase& c : folders)
        EXPECT_EQ(m_client->userIdFromFolderName(c.name), c.id) << c.name.toStdString();

    // Log-out sends the session it ends, then forgets it.
    m_service.service().log().clear();
    m_client->logout();
    EXPECT_FALSE(m_client->isLoggedIn());
    EXPECT_EQ(m_client->sessionId(), 0);
    EXPECT_EQ(m_client->userId(), 0u);
    const QVector<CloudRequestLog::Entry> logouts = entriesOf(m_service, QStringLiteral("logout"));
    ASSERT_EQ(logouts.size(), 1);
    EXPECT_EQ(logouts.first().session, QStringLiteral("valid user %1").arg(id));
    // The same folder gave the user's id while the session lasted; after the log-out it gives 0.
    EXPECT_EQ(m_client->userIdFromFolderName(folder), 0u);

    // Unregistration.
    m_messages.clear();
    EXPECT_FALSE(m_client->unregisterUser());
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("0: You must be logged in to unregister.")});
    ASSERT_TRUE(m_client->login(QStringLiteral("carla"), QStringLiteral("secret1")));
    EXPECT_TRUE(m_client->unregisterUser());
    EXPECT_FALSE(m_client->isLoggedIn());
    // The password is still the right one, so this failure shows that the account itself is gone.
    EXPECT_FALSE(m_client->login(QStringLiteral("carla"), QStringLiteral("secret1")));
}

TEST_F(CloudClient, PollRunsWhileLoggedInAndStopsAfterElevenFailures)
{
    ASSERT_TRUE(registerAndLogIn(QStringLiteral("poller")));
    m_service.service().log().clear();
    // This first poll has to come from the client's own timer; the later ones are sent by hand.
    EXPECT_TRUE(orvanta::test::spinUntil([&] { return !entriesOf(m_service, QStringLiteral("poll")).isEmpty(); }));

    // Hands the client a timer event with its poll timer's id, so the test need not wait for the
    // interval. sendEvent returns only after the handler has run, so the log can be read straight
    // afterwards.
    auto pollNow = [this] {
        QTimerEvent event(m_client->pollTimerId());
        QCoreApplication::sendEvent(m_client.get(), &event);
    };
    CloudFault unavailable;
    // No number of uses is set, so the fault answers all eleven calls and lasts until clearAll.
    unavailable.body = QByteArray("601 Service not available");
    m_service.service().faults().set(QStringLiteral("location"), unavailable);
    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE(m_client->call(kLocation, QString(), false).isNull());
    EXPECT_EQ(m_client->errorCount(), 11);
    EXPECT_TRUE(m_messages.contains(QStringLiteral("1: Network error: Serice not available!")));
    m_service.service().log().clear();
    pollNow();
    // At an error count of 11 the timer event still arrives, but the handler sends nothing.
    EXPECT_TRUE(entriesOf(m_service, QStringLiteral("poll")).isEmpty());

    m_service.service().faults().clearAll();
    EXPECT_FALSE(m_client->call(kLocation, QString(), false).isNull());
    // One successful call sets the count from 11 back to 0, and the next timer event polls again
    // without a new log-in.
    EXPECT_EQ(m_client->errorCount(), 0);
    pollNow();
    EXPECT_EQ(entriesOf(m_service, QStringLiteral("poll")).size(), 1);

    m_client->logout();
    m_service.service().log().clear();
    pollNow();
    EXPECT_TRUE(entriesOf(m_service, QStringLiteral("poll")).isEmpty());
}

// Towards a service whose log-in says it keeps messages, every poll of the
// session acknowledges, the first one included; towards any other service
// the poll goes as the request table has it (empty payload), and the
// messages it takes reach the client all the same.
TEST_F(CloudClient, ThePollAcknowledgesOnlyWhereTheServiceKeepsMessages)
{
    const struct
    {
        const char* name;
        bool keeps;
        QStringList firstFields;
        bool secondAcknowledges;
    } cases[] = {
        {"a service that keeps messages", true, {QStringLiteral("ack=0")}, true},
        {"a service of the request table alone", false, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The old client goes before the setting changes, so the new one learns from its own
        // log-in whether the service keeps messages.
        m_client.reset();
        m_service.config().keepMessages = c.keeps;
        ASSERT_TRUE(m_service.start());
        makeClient();
        // With the timer gone, the two events sent below are the only source of polls. pollTimerId
        // still gives the old id, which those events need.
        m_client->killTimer(m_client->pollTimerId());
        const QString name = c.keeps ? QStringLiteral("keeper") : QStringLiteral("taker");
        ASSERT_TRUE(registerAndLogIn(name));
        QList<quint64> received;
        // Context of the connection. It is declared after the list and so destroyed before it,
        // which cuts the connection while the list still exists.
        QObject receiver;
        QObject::connect(m_client.get(), &ZuMediaProjectClient::messageReceived, &receiver,
                         [&received](ZuNetMessage* message) { received.append(message->m_id); });
        CloudMessage message;
        message.receiverId = qint64(m_client->userId());
        // The user is both sender and receiver, which saves a second account.
        message.senderId = message.receiverId;
        message.type = 1;
        message.text = QStringLiteral("hello");
        // The message goes straight into the store before either poll, so the first poll is the
        // one that fetches it.
        const qint64 id = m_service.service().store().queueMessage(message);
        m_service.service().log().clear();

        for (int i = 0; i < 2; ++i) {
            // The poll skips while a request runs: the inbox's copy goes first.
            static_cast<QObject*>(m_client.get())->findChild<ZuNetMessages*>()->flushUploads();
            QTimerEvent event(m_client->pollTimerId());
            QCoreApplication::sendEvent(m_client.get(), &event);
        }
        const QVector<CloudRequestLog::Entry> polls = entriesOf(m_service, QStringLiteral("poll"));
        ASSERT_EQ(polls.size(), 2);
        EXPECT_EQ(polls.at(0).fields, c.firstFields);
        // The first poll had nothing to confirm and sent ack=0. It brought the message, and the
        // second poll confirms it by sending its id.
        EXPECT_EQ(polls.at(1).fields,
                  c.secondAcknowledges ? QStringList{QStringLiteral("ack=%1").arg(id)} : QStringList());
        for (const CloudRequestLog::Entry& poll : polls)
            EXPECT_EQ(poll.outcome, QStringLiteral("success"));
        // The message arrives exactly once: the second poll must not deliver it again.
        EXPECT_EQ(received, QList<quint64>{quint64(id)});
        // Nothing may stay pending in either row, whether the message was acknowledged or simply
        // taken by the poll.
        EXPECT_TRUE(m_service.service().store().pendingMessages(message.receiverId, 0, 10).isEmpty());
        m_client->logout();
    }
}

TEST_F(CloudClient, EmptyAddressListFailsWithAMessage)
{
    // The list is not empty itself: it holds one address, which is an empty string.
    makeClient({QString()});
    m_client->setTimeout(kShortTimeoutMs);
    EXPECT_TRUE(m_client->call(kLocation, QString(), false).isNull());
    ASSERT_EQ(m_messages.size(), 1);
    // Either wording will do: a connection that fails gives the first, a wait that runs out gives
    // the second.
    EXPECT_TRUE(m_messages.first().contains(QStringLiteral("Network error")) ||
                m_messages.first().contains(QStringLiteral("No reply")));
}

TEST_F(CloudClient, DestructionLogsOutWithoutWaitingForATimeout)
{
    ASSERT_TRUE(registerAndLogIn(QStringLiteral("leaver")));
    QElapsedTimer timer;
    timer.start();
    m_client.reset();
    // A destructor stuck on its threads would wait out a request timeout.
    EXPECT_LT(timer.elapsed(), ZuMediaProjectClient::kDefaultTimeoutMs);
    // The client no longer exists here, so its log-out must have reached the service before the
    // destructor returned.
    EXPECT_EQ(entriesOf(m_service, QStringLiteral("logout")).size(), 1);
}

namespace {

// Sees the start of each of its threads through its own override.
class WatchedClient : public ZuMediaProjectClient
{
public:
    using ZuMediaProjectClient::ZuMediaProjectClient;
    // The threads call the overrides: they end before this part goes.
    ~WatchedClient() override { stopThreads(); }

    // Atomic, because the client's threads count it up while the test's thread reads it.
    std::atomic<int> m_starts{0};
    // Outlives the client.
    std::atomic<int>* m_finishes = nullptr;

protected:
    void threadStarted(ZuEventThread* thread) override
    {
        // The base's handler has to be called as well, or its own part of the thread's start would
        // be skipped.
        ++m_starts;
        ZuMediaProjectClient::threadStarted(thread);
    }
    void threadFinished(ZuEventThread* thread) override
    {
        // Null until a test sets it; the threads then end uncounted.
        if (m_finishes)
            ++*m_finishes;
        ZuMediaProjectClient::threadFinished(thread);
    }
};

} // namespace

TEST_F(CloudClient, ASubclassSeesItsThreadsStartAndEnd)
{
    m_client.reset();
    // Declared before the client, so it is destroyed after it and is still there for a thread that
    // ends during the client's destruction.
    std::atomic<int> finishes{0};
    auto client = std::make_unique<WatchedClient>(nullptr, QStringList{m_service.service().serviceAddress()},
                                                  m_service.service().port(), QStringLiteral("cova"));
    client->m_finishes = &finishes;
    client->setTimeout(kNormalTimeoutMs);
    // The threads start after every constructor, so the override sees both.
    ASSERT_TRUE(client->registerUser(registration(QStringLiteral("heir"))));
    EXPECT_TRUE(client->login(QStringLiteral("heir"), QStringLiteral("secret1")));
    // The client has two threads. Each counts itself when it gets to run, so the number is waited
    // for.
    EXPECT_TRUE(orvanta::test::spinUntil([&] { return client->m_starts.load() == 2; }));
    // They end before the subclass's part goes, so its override sees both
    // end too; the client logged out first and sends nothing after.
    client->stopThreads();
    // Read without waiting: stopThreads returns only when both threads have ended.
    EXPECT_EQ(finishes.load(), 2);
    EXPECT_EQ(entriesOf(m_service, QStringLiteral("logout")).size(), 1);
    // Taken after the threads have stopped. The failed log-in, the second stop and the destruction
    // must not add a request to it.
    const int requests = m_service.service().log().entries().size();
    EXPECT_FALSE(client->login(QStringLiteral("heir"), QStringLiteral("secret1")));
    client->stopThreads();
    client.reset();
    // The second stopThreads and the one in the destructor found no thread to end, so neither
    // counted again.
    EXPECT_EQ(finishes.load(), 2);
    EXPECT_EQ(m_service.service().log().entries().size(), requests);
}

// A settings save the disk refuses (a file size limit stands in for a full
// disk) reaches the status line with the system's reason, once per kind of
// settings until a save of that kind goes through again.
TEST_F(CloudClient, AFailedSettingsSaveShowsOncePerKind)
{
    using Kind = ZuMediaProjectClient::SettingsKind;
    // Larger than the limit below, which leaves room for Qt's lock file.
    constexpr rlim_t kRoomBytes = 512;
    {
        const std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
        // 1024 characters of filler against a limit of 512 bytes: each later save has to write
        // them out again with the rest of the file, and so runs into the limit.
        settings->setValue(QStringLiteral("test/filler"), QString(2 * kRoomBytes, QLatin1Char('f')));
        ASSERT_TRUE(ZuSettingsStore::save(*settings));
    }
    int value = 0;
    // Each save on a store of its own, as the program's callers do.
    const auto save = [&](Kind kind, bool full) {
        const std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
        // A new number for each save gives the store a change to write; with the same value there
        // might be nothing to save and so nothing to fail.
        settings->setValue(QStringLiteral("test/value"), ++value);
        std::unique_ptr<orvanta::test::FileSizeLimit> limit;
        if (full)
            limit = std::make_unique<orvanta::test::FileSizeLimit>(kRoomBytes);
        const bool saved = m_client->saveSettings(*settings, kind);
        // The limit goes before the events are handled, so it covers the save alone and no other
        // write of the process.
        limit.reset();
        QCoreApplication::processEvents();
        return saved;
    };
    // EFBIG is what a write beyond the size limit fails with. Taking the text from strerror keeps
    // the comparison independent of the system's wording.
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    const QString choices = QStringLiteral("1: Log-in choices not saved: ") + reason;
    const QString note = QStringLiteral("1: Local copy note not saved: ") + reason;
    const QString root = QStringLiteral("1: Local projects folder not saved: ") + reason;
    m_messages.clear();
    EXPECT_FALSE(save(Kind::LogInChoices, true));
    EXPECT_FALSE(save(Kind::LogInChoices, true));
    EXPECT_FALSE(save(Kind::LocalCopyNote, true));
    EXPECT_FALSE(save(Kind::LocalRoot, true));
    // Four failures, three messages: the second one for the log-in choices stays silent, while the
    // other two kinds are each reported for the first time.
    EXPECT_EQ(m_messages, (QStringList{choices, note, root}));

    EXPECT_TRUE(save(Kind::LogInChoices, false));
    EXPECT_FALSE(save(Kind::LogInChoices, true));
    EXPECT_FALSE(save(Kind::LocalCopyNote, true));
    // The successful save counts for the log-in choices alone: their next failure is shown again,
    // while the local copy note, which has not been saved since, stays silent.
    EXPECT_EQ(m_messages, (QStringList{choices, note, root, choices}));
    // The saves carried 1 to 7 and only the fifth went through, so 5 is in the file. The refused
    // saves 6 and 7 left the stored settings as they were.
    EXPECT_EQ(ZuSettingsStore::open()->value(QStringLiteral("test/value")).toInt(), 5);
}
