// The service's session and account requests through Qt's network stack,
// framed as the client frames them.
#include "cloudfaults.h"
#include "cloudrequestcodes.h"
#include "cloudrequestlog.h"
#include "cloudservicefixture.h"
#include "cloudstore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <sqlite3.h>

namespace {

using namespace CloudRequestCodes;

// Turns a request code into the element name under which its reply is found. A test can so use one
// code both to send a request and to look up the answer.
QString tag(int code)
{
    return CloudTestClient::tag(code);
}

using CloudServiceTest = CloudServiceFixture;

} // namespace

// Sends the log-in through call() and not login(), because login() hands back only the session and
// the user id while this test looks at the other fields of the reply too.
TEST_F(CloudServiceTest, LogInGivesWhatTheClientReads)
{
    // Taken before the log-in and compared with >= further down, since the reply may be made
    // within the same second.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(m_client->registerUser(QStringLiteral("ann"), QStringLiteral("secret")));
    const CloudTestReply reply = m_client->call(kLogin, {QStringLiteral("ann"), CloudTestClient::digest(QStringLiteral("secret"))});
    ASSERT_TRUE(reply.isSuccess(tag(kLogin))) << reply.body.toStdString();
    const QString session = reply.successValue(tag(kLogin), QStringLiteral("sessionid"));
    EXPECT_GT(session.toLongLong(), 0);
    // The session is read in two ways, by sessionId() and from the sessionid field of the success
    // element. Both must name the same one.
    EXPECT_EQ(reply.sessionId(), session);
    EXPECT_GT(reply.successValue(tag(kLogin), QStringLiteral("userid")).toLongLong(), 0);
    EXPECT_FALSE(reply.successValue(tag(kLogin), QStringLiteral("account")).isEmpty());
    EXPECT_EQ(reply.successValue(tag(kLogin), QStringLiteral("vendor")), QStringLiteral("AWS"));
    EXPECT_EQ(reply.successValue(tag(kLogin), QStringLiteral("public")), QStringLiteral("true"));
    EXPECT_GE(reply.successValue(tag(kLogin), QStringLiteral("date")).toLongLong(), before);
    // Only the presence of the meta element is checked, not its text, so an account with empty
    // meta passes as well.
    EXPECT_FALSE(reply.tagElement(tag(kLogin)).firstChildElement(QStringLiteral("success"))
                     .firstChildElement(QStringLiteral("meta")).isNull());

    // Two log-ins are two sessions.
    EXPECT_NE(m_client->login(QStringLiteral("ann"), QStringLiteral("secret")), session.toLongLong());
}

TEST_F(CloudServiceTest, RefusesBadLogInsAndRegistrations)
{
    ASSERT_TRUE(m_client->registerUser(QStringLiteral("ann"), QStringLiteral("secret"), QStringLiteral("ann@example.org")));
    // A well-formed digest for the rows that test another field, so that the password is not the
    // reason for the refusal there.
    const QString good = CloudTestClient::digest(QStringLiteral("x"));
    struct Case
    {
        int code;
        QStringList values;
        // The digits the error text must begin with; the wording after them is not compared.
        const char* error;
    };
    const Case cases[] = {
        {kLogin, {QStringLiteral("ann"), CloudTestClient::digest(QStringLiteral("wrong"))}, "530"},
        {kLogin, {QStringLiteral("nobody"), good}, "530"},
        {kRegister, {QStringLiteral("ann"), good, QStringLiteral("other@example.org"), QString(), QStringLiteral("AWS")}, "519"},
        {kRegister, {QStringLiteral("bob"), good, QStringLiteral("ANN@example.org"), QString(), QStringLiteral("AWS")}, "520"},
        {kRegister, {QStringLiteral("Bob"), good, QStringLiteral("b@example.org"), QString(), QStringLiteral("AWS")}, "521"},
        {kRegister, {QStringLiteral("bo"), good, QStringLiteral("b@example.org"), QString(), QStringLiteral("AWS")}, "521"},
        {kRegister, {QStringLiteral("b b"), good, QStringLiteral("b@example.org"), QString(), QStringLiteral("AWS")}, "521"},
        {kRegister, {QStringLiteral("bob"), QStringLiteral("secret"), QStringLiteral("b@example.org"), QString(), QStringLiteral("AWS")}, "523"},
        {kRegister, {QStringLiteral("bob"), good, QStringLiteral("example.org"), QString(), QStringLiteral("AWS")}, "522"},
        {kRegister, {QStringLiteral("bob"), good, QStringLiteral("b@example.org"), QString(), QStringLiteral("FTP")}, "524"},
    };
    for (const Case& c : cases) {
        const CloudTestReply reply = m_client->call(c.code, c.values);
        EXPECT_TRUE(reply.errorText(tag(c.code)).startsWith(QLatin1String(c.error)))
            << c.error << ": " << reply.body.toStdString();
        // A refused log-in or registration made no session, and the reply says so with 0.
        EXPECT_EQ(reply.sessionId(), QStringLiteral("0")) << c.error;
    }
}

// Every reply but those of log-in and registration names a live session.
TEST_F(CloudServiceTest, RepliesNameTheSession)
{
    qint64 user = 0;
    const qint64 session = account(QStringLiteral("ann"), &user);
    const QString id = QString::number(user);
    // Not each of these requests has to succeed: the token is asked for before a text pair is
    // stored, for instance. An error must name the session too, so the loop checks the session and
    // the tag element and leaves success aside. Log-out has to stay last, because it ends the
    // session the other rows use.
    const struct
    {
        int code;
        QStringList values;
    } requests[] = {
        {kLocation, {}},
        {kPoll, {QStringLiteral("0")}},
        {kSetPublic, {QStringLiteral("1")}},
        {kTraffic, {QStringLiteral("uptraffic"), QStringLiteral("10"), id}},
        {kVendor, {id}},
        {kSetVendor, {QStringLiteral("AWS")}},
        {kToken, {QStringLiteral("t"), id}},
        {kTextPair, {QStringLiteral("t"), QStringLiteral("v")}},
        {kSetMeta, {QStringLiteral("hi")}},
        {kMeta, {id}},
        {kQuota, {id}},
        {kProjectExists, {QStringLiteral("1")}},
        {kBuddies, {}},
        {kLogout, {}},
    };
    for (const auto& r : requests) {
        const CloudTestReply reply = m_client->call(r.code, r.values, session);
        // This holds for the log-out as well: its reply still names the session it has just ended.
        EXPECT_EQ(reply.sessionId(), QString::number(session)) << tag(r.code).toStdString() << reply.body.toStdString();
        EXPECT_FALSE(reply.tagElement(tag(r.code)).isNull()) << tag(r.code).toStdString();
    }
}

// The call passes no session, and the reply then has no session id at all. That differs from a
// poll refused for its session, whose reply carries the id 0. Country and city only have to be
// filled; their values are left open.
TEST_F(CloudServiceTest, LocationNeedsNoSession)
{
    const CloudTestReply reply = m_client->call(kLocation);
    ASSERT_TRUE(reply.isSuccess(tag(kLocation))) << reply.body.toStdString();
    EXPECT_FALSE(reply.hasSessionId());
    EXPECT_FALSE(reply.successValue(tag(kLocation), QStringLiteral("country")).isEmpty());
    EXPECT_FALSE(reply.successValue(tag(kLocation), QStringLiteral("city")).isEmpty());
}

TEST_F(CloudServiceTest, RequestsWithoutALiveSessionAreRefused)
{
    const qint64 session = account(QStringLiteral("ann"));
    // Zero, a made-up number and the direct neighbour of the one live session: none of them is
    // that session, so each poll must get 540 and the session id 0.
    for (const qint64 bad : {qint64(0), qint64(12345), session + 1}) {
        const CloudTestReply reply = m_client->call(kPoll, {QStringLiteral("0")}, bad);
        EXPECT_EQ(reply.sessionId(), QStringLiteral("0"));
        EXPECT_TRUE(reply.errorText(tag(kPoll)).startsWith(QLatin1String("540"))) << reply.body.toStdString();
    }
    // Written by hand because call() takes the session as a number and cannot send the text abc.
    // Decoded, the body is an otherwise regular poll with version 1 and an acknowledgement of 0. A
    // session that is no number must count as no live session (540), not as an unreadable payload
    // (542).
    const CloudTestReply text = m_client->postBody(
        "cova=%3Cxml%3E%3Cversion%3E1%3C/version%3E%3Csession%3Eabc%3C/session%3E%3Cpoll%3E%3Cack%3E0%3C/ack%3E%3C/poll%3E%3C/xml%3E",
        "application/x-www-form-urlencoded");
    EXPECT_TRUE(text.errorText(tag(kPoll)).startsWith(QLatin1String("540"))) << text.body.toStdString();
}

// The poll keeps a session alive; idleness ends it; log-out ends it at once.
TEST_F(CloudServiceTest, SessionsSlideAndEnd)
{
    const qint64 session = account(QStringLiteral("ann"));
    // Each poll comes 10 seconds before the idle limit. After three rounds 3 * kIdleSeconds - 30
    // seconds have passed since the log-in, which is beyond one limit whenever the limit is above
    // 15 seconds. The last polls therefore succeed only if an earlier poll started the idle time
    // anew.
    for (int i = 0; i < 3; ++i) {
        m_service.advanceClock(kIdleSeconds - 10);
        EXPECT_TRUE(m_client->call(kPoll, {QStringLiteral("0")}, session).isSuccess(tag(kPoll))) << "poll " << i;
    }
    // One second past the limit, counted from the last poll of the loop. The clock belongs to the
    // service and is moved by the test, so nothing here waits.
    m_service.advanceClock(kIdleSeconds + 1);
    EXPECT_TRUE(m_client->call(kPoll, {QStringLiteral("0")}, session).errorText(tag(kPoll)).startsWith(QLatin1String("540")));

    const qint64 second = m_client->login(QStringLiteral("ann"), QStringLiteral("ann-pw"));
    const CloudTestReply logout = m_client->call(kLogout, {}, second);
    EXPECT_TRUE(logout.isSuccess(tag(kLogout)));
    EXPECT_EQ(logout.sessionId(), QString::number(second));
    // The clock has not moved since this log-in, so only the log-out can have ended the session.
    EXPECT_TRUE(m_client->call(kPoll, {QStringLiteral("0")}, second).errorText(tag(kPoll)).startsWith(QLatin1String("540")));
    // Logging out of an ended session is no error.
    EXPECT_TRUE(m_client->call(kLogout, {}, second).isSuccess(tag(kLogout)));
}

// A message comes with every poll until its receiver acknowledges it (the
// poll names the last message its client stored); the acknowledgement
// drops only the receiver's own messages up to it.
TEST_F(CloudServiceTest, PollDeliversMessagesUntilAcknowledged)
{
    qint64 ann = 0;
    qint64 bob = 0;
    const qint64 session = account(QStringLiteral("ann"), &ann);
    const qint64 bobSession = account(QStringLiteral("bob"), &bob);
    CloudStore& store = m_service.service().store();
    // The ampersand and the less-than sign come back unharmed only if the service escapes the text
    // in its reply.
    const QString text = QStringLiteral("bob wants to be friends & more <3");
    // One object is queued three times with just the receiver changed in between, so each
    // queueMessage() call must give an id of its own. Ann is to receive id and later, bob is to
    // receive bobsId.
    CloudMessage message;
    message.receiverId = ann;
    message.senderId = bob;
    message.type = 9;
    message.text = text;
    message.projectId = 4;
    message.replyId = 2;
    message.date = 1425564189000;
    const qint64 id = store.queueMessage(message);
    ASSERT_GT(id, 0);
    message.receiverId = bob;
    const qint64 bobsId = store.queueMessage(message);
    message.receiverId = ann;
    const qint64 later = store.queueMessage(message);

    // Acknowledging 0 drops nothing, so both of ann's messages are still there for the steps
    // below. The first message element is taken, which must be the one queued first.
    const CloudTestReply reply = m_client->poll(session, QStringLiteral("0"));
    const QDomElement element = reply.tagElement(tag(kPoll)).firstChildElement(QStringLiteral("success"))
                                    .firstChildElement(QStringLiteral("message"));
    ASSERT_FALSE(element.isNull()) << reply.body.toStdString();
    const struct
    {
        const char* name;
        QString value;
    } fields[] = {
        {"id", QString::number(id)}, {"type", QStringLiteral("9")}, {"from", QString::number(bob)},
        {"projectid", QStringLiteral("4")}, {"replyid", QStringLiteral("2")}, {"text", text},
        {"date", QStringLiteral("1425564189000")},
    };
    for (const auto& f : fields)
        EXPECT_EQ(element.firstChildElement(QLatin1String(f.name)).text(), f.value) << f.name;

    // The ids a poll brings.
    const auto poll = [&](qint64 from, qint64 acknowledged) {
        QList<qint64> ids;
        const CloudTestReply answer = m_client->poll(from, QString::number(acknowledged));
        EXPECT_TRUE(answer.isSuccess(tag(kPoll))) << answer.body.toStdString();
        // The search goes by whole element names, so projectid and replyid are not picked up and
        // the list has one entry for each message, in the order of the reply. A poll that brings
        // no message gives an empty list.
        const QDomNodeList found = answer.tagElement(tag(kPoll)).elementsByTagName(QStringLiteral("id"));
        for (int i = 0; i < found.size(); ++i)
            ids.append(found.at(i).toElement().text().toLongLong());
        return ids;
    };
    // The steps share one queue and must run in this order, as each starts from what the earlier
    // acknowledgements left. Ann holds id and later: acknowledging 0 brings both, acknowledging id
    // brings only later, and acknowledging later brings none.
    const struct
    {
        const char* name;
        qint64 session;
        qint64 acknowledged;
        QList<qint64> brought;
    } steps[] = {
        {"unacknowledged messages come again", session, 0, {id, later}},
        {"an acknowledgement drops those up to it", session, id, {later}},
        {"another receiver's messages stay", bobSession, 0, {bobsId}},
        {"the last acknowledged, none is left", session, later, {}},
        {"each receiver acknowledges its own", bobSession, bobsId, {}},
    };
    for (const auto& step : steps)
        EXPECT_EQ(poll(step.session, step.acknowledged), step.brought) << step.name;
    // Asks the store directly, so the messages are shown to be gone and not merely held back by
    // the poll.
    EXPECT_TRUE(store.pendingMessages(ann, 0, 10).isEmpty());
    EXPECT_TRUE(store.pendingMessages(bob, 0, 10).isEmpty());

    // Empty, negative, not a number, and 20 digits where the largest qint64 has 19. Each must be
    // refused with 545; read as 0 instead, it would pass for a valid acknowledgement. An ack
    // element with nothing in it is thus an error, while a poll with no payload at all is a
    // request of its own, tested next.
    for (const char* bad : {"", "-1", "x", "12345678901234567890"}) {
        const CloudTestReply answer
            = m_client->post(tag(kPoll), QStringLiteral("<ack>%1</ack>").arg(QLatin1String(bad)), session);
        EXPECT_TRUE(answer.errorText(tag(kPoll)).startsWith(QLatin1String("545"))) << bad << answer.body.toStdString();
    }
}

// The log-in says whether the service keeps messages until acknowledged. A
// poll as the request table has it (empty payload) takes the waiting
// messages, on either kind of service: handed out, they are gone. Only a
// service that keeps messages takes the acknowledging form.
TEST(CloudPollForms, TheTablesPollTakesMessagesFromEitherService)
{
    for (const bool keeps : {true, false}) {
        SCOPED_TRACE(keeps ? "a service that keeps messages" : "a service that hands each message out once");
        // Each round builds its own service with the setting made through the configuration
        // callback, which is why ann can be registered in both rounds.
        CloudTestService service([keeps](CloudServiceConfig& config) { config.keepMessages = keeps; });
        ASSERT_TRUE(service.start());
        CloudTestClient client(service.service().serviceAddress());
        ASSERT_TRUE(client.registerUser(QStringLiteral("ann"), QStringLiteral("secret")));
        const CloudTestReply login
            = client.call(kLogin, {QStringLiteral("ann"), CloudTestClient::digest(QStringLiteral("secret"))});
        ASSERT_TRUE(login.isSuccess(tag(kLogin))) << login.body.toStdString();
        // A null and an empty QString compare equal. For a service that does not keep messages the
        // field may therefore be missing or empty, as long as it does not say true.
        EXPECT_EQ(login.successValue(tag(kLogin), QStringLiteral("keepsmessages")), keeps ? QStringLiteral("true") : QString());
        const qint64 session = login.successValue(tag(kLogin), QStringLiteral("sessionid")).toLongLong();
        const qint64 ann = login.successValue(tag(kLogin), QStringLiteral("userid")).toLongLong();

        CloudMessage message;
        message.receiverId = ann;
        // Ann writes to herself, so one account is enough for the test.
        message.senderId = ann;
        message.type = 1;
        message.text = QStringLiteral("hello");
        const qint64 first = service.service().store().queueMessage(message);
        const qint64 second = service.service().store().queueMessage(message);
        const auto ids = [](const CloudTestReply& reply) {
            QList<qint64> found;
            const QDomNodeList nodes = reply.tagElement(tag(kPoll)).elementsByTagName(QStringLiteral("id"));
            for (int i = 0; i < nodes.size(); ++i)
                found.append(nodes.at(i).toElement().text().toLongLong());
            return found;
        };
        const CloudTestReply plain = client.poll(session, QString());
        ASSERT_TRUE(plain.isSuccess(tag(kPoll))) << plain.body.toStdString();
        // Both waiting messages come in a single reply, in the order they were queued. The next
        // poll of the same form must bring nothing, on the keeping service too, although no
        // acknowledgement was sent.
        EXPECT_EQ(ids(plain), (QList<qint64>{first, second}));
        EXPECT_EQ(ids(client.poll(session, QString())), QList<qint64>()) << "handed out, they are gone";

        // The queue is empty by now, so this poll shows only whether the acknowledging form is
        // understood: success where messages are kept, 542 where they are not.
        const CloudTestReply acknowledging = client.poll(session, QStringLiteral("0"));
        if (keeps) {
            EXPECT_TRUE(acknowledging.isSuccess(tag(kPoll))) << acknowledging.body.toStdString();
        } else {
            EXPECT_TRUE(acknowledging.errorText(tag(kPoll)).startsWith(QLatin1String("542")))
                << acknowledging.body.toStdString();
        }
    }
}

// One session runs through the account requests, and the steps build on each other: the public
// flag is switched off before a log-in reads it back, and meta and text pair are stored before
// they are asked for.
TEST_F(CloudServiceTest, AccountRequests)
{
    qint64 user = 0;
    const qint64 session = account(QStringLiteral("ann"), &user);
    const QString id = QString::number(user);

    EXPECT_TRUE(m_client->call(kSetPublic, {QStringLiteral("0")}, session).isSuccess(tag(kSetPublic)));
    // A value that is neither 0 nor 1 is refused, and the log-in after it shows that the 0 set
    // before still holds.
    EXPECT_TRUE(m_client->call(kSetPublic, {QStringLiteral("yes")}, session).errorText(tag(kSetPublic)).startsWith(QLatin1String("545")));
    // A second log-in, needed because the public flag is read from the log-in reply. It leaves the
    // first session alive, and the requests below go on using that one.
    const CloudTestReply login = m_client->call(kLogin, {QStringLiteral("ann"), CloudTestClient::digest(QStringLiteral("ann-pw"))});
    EXPECT_EQ(login.successValue(tag(kLogin), QStringLiteral("public")), QStringLiteral("false"));

    // The client sends "+" and "&" as "+".
    EXPECT_TRUE(m_client->call(kSetMeta, {QStringLiteral("1 + 1 & 2 > ü")}, session).isSuccess(tag(kSetMeta)));
    // The user id 0 stands for the caller: it must give the same meta as ann's own id two lines
    // further on. The greater-than sign and the umlaut come back as they were sent.
    EXPECT_EQ(m_client->call(kMeta, {QStringLiteral("0")}, session).successValue(tag(kMeta), QStringLiteral("meta")),
              QStringLiteral("1 + 1 + 2 > ü"));
    EXPECT_EQ(m_client->call(kMeta, {id}, session).successValue(tag(kMeta), QStringLiteral("meta")),
              QStringLiteral("1 + 1 + 2 > ü"));
    // The limit includes its bound: 1000 characters are stored, 1001 give 545.
    EXPECT_TRUE(m_client->call(kSetMeta, {QString(1000, QLatin1Char('m'))}, session).isSuccess(tag(kSetMeta)));
    EXPECT_TRUE(m_client->call(kSetMeta, {QString(1001, QLatin1Char('m'))}, session).errorText(tag(kSetMeta)).startsWith(QLatin1String("545")));
    // Text the client cannot escape makes the payload unreadable, not XML.
    EXPECT_TRUE(m_client->call(kSetMeta, {QStringLiteral("a<b")}, session).errorText(tag(kSetMeta)).startsWith(QLatin1String("542")));
    // Meant as the id of no account, which is an error of its own (544) and not an empty meta.
    EXPECT_EQ(m_client->call(kMeta, {QStringLiteral("999")}, session).errorText(tag(kMeta)).left(3), QStringLiteral("544"));

    EXPECT_EQ(m_client->call(kVendor, {id}, session).successValue(tag(kVendor), QStringLiteral("vendor")), QStringLiteral("AWS"));
    EXPECT_TRUE(m_client->call(kSetVendor, {QStringLiteral("FTP")}, session).errorText(tag(kSetVendor)).startsWith(QLatin1String("524")));
    EXPECT_TRUE(m_client->call(kSetVendor, {QStringLiteral("AWS")}, session).isSuccess(tag(kSetVendor)));

    // No pair has been stored under this key yet, so the order matters: the same question after
    // the two text pairs below would find a value.
    EXPECT_TRUE(m_client->call(kToken, {QStringLiteral("key"), QStringLiteral("0")}, session).errorText(tag(kToken)).contains(QLatin1String("no token")));
    EXPECT_TRUE(m_client->call(kTextPair, {QStringLiteral("key"), QStringLiteral("v1")}, session).isSuccess(tag(kTextPair)));
    // Storing under a key that exists replaces its value, so the token read next is v2 and not v1.
    EXPECT_TRUE(m_client->call(kTextPair, {QStringLiteral("key"), QStringLiteral("v2")}, session).isSuccess(tag(kTextPair)));
    EXPECT_EQ(m_client->call(kToken, {QStringLiteral("key"), id}, session).successValue(tag(kToken), QStringLiteral("token")), QStringLiteral("v2"));
    EXPECT_TRUE(m_client->call(kTextPair, {QString(), QStringLiteral("v")}, session).errorText(tag(kTextPair)).startsWith(QLatin1String("545")));
}

TEST_F(CloudServiceTest, TrafficAndQuotaReachOwnersOfSharedProjects)
{
    // Three people with different standing: ann owns the shared song, bob is a member of it, and
    // eve has no part in it.
    const SharedSong s = shareSong();

    // Reads one number from the quota reply. A refused request or a missing field ends in an empty
    // text, which converts to 0. The totals are therefore checked to be above 0 before sums are
    // built on them.
    const auto quota = [&](qint64 session, qint64 user, const char* name) {
        return m_client->call(kQuota, {QString::number(user)}, session).tagElement(tag(kQuota))
            .firstChildElement(QStringLiteral("success")).firstChildElement(QStringLiteral("quota"))
            .firstChildElement(QLatin1String(name)).text().toLongLong();
    };
    const qint64 upstream = quota(s.annSession, s.ann, "upstream");
    ASSERT_GT(upstream, 0);
    EXPECT_EQ(quota(s.annSession, s.ann, "remainupstream"), upstream);
    EXPECT_GT(quota(s.annSession, s.ann, "storage"), 0);
    EXPECT_GT(quota(s.annSession, s.ann, "downstream"), 0);

    struct Case
    {
        qint64 session;
        const char* kind;
        qint64 bytes;
        qint64 owner;
        const char* error;
    };
    // Bob may report traffic for ann because she owns a project he belongs to. The way back is
    // closed: ann reporting for bob gets 541, just as bob does for eve. An unknown kind and a
    // negative count give 545, even for one's own account.
    const Case cases[] = {
        {s.annSession, "uptraffic", 100, s.ann, nullptr},
        {s.bobSession, "upandweb", 20, s.ann, nullptr},
        {s.annSession, "downtraffic", 7, s.ann, nullptr},
        {s.annSession, "webspace", 1000, s.ann, nullptr},
        {s.bobSession, "uptraffic", 1, s.eve, "541"},
        {s.annSession, "uptraffic", 1, s.bob, "541"},
        {s.annSession, "sidetraffic", 1, s.ann, "545"},
        {s.annSession, "uptraffic", -1, s.ann, "545"},
    };
    for (const Case& c : cases) {
        const CloudTestReply reply = m_client->call(
            kTraffic, {QLatin1String(c.kind), QString::number(c.bytes), QString::number(c.owner)}, c.session);
        if (c.error) {
            EXPECT_TRUE(reply.errorText(tag(kTraffic)).startsWith(QLatin1String(c.error))) << c.kind << reply.body.toStdString();
        } else {
            EXPECT_TRUE(reply.isSuccess(tag(kTraffic))) << c.kind << reply.body.toStdString();
        }
    }
    // Both uptraffic and upandweb count as upstream, whoever of the two reported them: 100 from
    // ann and 20 from bob make 120. The refused rows of 1 byte must not show up here.
    EXPECT_EQ(quota(s.annSession, s.ann, "remainupstream"), upstream - 120);
    // Bob reads the remaining figure and ann the total, which also shows that a member may ask for
    // the owner's quota. Of the accepted rows only the 7 bytes of downtraffic touch it.
    EXPECT_EQ(quota(s.bobSession, s.ann, "remaindownstream"), quota(s.annSession, s.ann, "downstream") - 7);
    EXPECT_TRUE(m_client->call(kQuota, {QString::number(s.eve)}, s.annSession).errorText(tag(kQuota)).startsWith(QLatin1String("541")));
    EXPECT_TRUE(m_client->call(kQuota, {QString::number(s.bob)}, s.annSession).errorText(tag(kQuota)).startsWith(QLatin1String("541")));

    const auto existsText = [&](qint64 session, qint64 id) {
        // Takes the whole text of the success element, so an error reply gives an empty text and
        // matches neither true nor false.
        return m_client->call(kProjectExists, {QString::number(id)}, session).tagElement(tag(kProjectExists))
            .firstChildElement(QStringLiteral("success")).text();
    };
    EXPECT_EQ(existsText(s.annSession, s.song), QStringLiteral("true"));
    EXPECT_EQ(existsText(s.bobSession, s.song), QStringLiteral("true"));
    // A project that is not there is no error: the request succeeds and says false.
    EXPECT_EQ(existsText(s.annSession, s.song + 1), QStringLiteral("false"));
}

TEST_F(CloudServiceTest, UnregisteringEndsTheAccount)
{
    qint64 user = 0;
    qint64 other = 0;
    const qint64 session = account(QStringLiteral("ann"), &user);
    account(QStringLiteral("bob"), &other);
    // An account can be ended only by its own user. Bob's id sent from ann's session gives 541,
    // and ann's session stays usable for the real request after it.
    EXPECT_TRUE(m_client->call(kUnregister, {QString::number(other)}, session).errorText(tag(kUnregister)).startsWith(QLatin1String("541")));
    const CloudTestReply reply = m_client->call(kUnregister, {QString::number(user)}, session);
    EXPECT_TRUE(reply.isSuccess(tag(kUnregister))) << reply.body.toStdString();
    // The reply names the session although the account is gone; the poll that follows shows the
    // session ended with it.
    EXPECT_EQ(reply.sessionId(), QString::number(session));
    EXPECT_TRUE(m_client->call(kPoll, {QStringLiteral("0")}, session).errorText(tag(kPoll)).startsWith(QLatin1String("540")));
    EXPECT_EQ(m_client->login(QStringLiteral("ann"), QStringLiteral("ann-pw")), 0);
    // The name is free again.
    EXPECT_TRUE(m_client->registerUser(QStringLiteral("ann"), QStringLiteral("new")));
}

TEST_F(CloudServiceTest, MalformedRequestsGetAnError)
{
    const qint64 session = account(QStringLiteral("ann"));
    // Unreadable frames: one error and no tag element.
    const struct
    {
        QByteArray body;
        QByteArray type;
    } frames[] = {
        {"cova=%3Cxml%3E", "application/x-www-form-urlencoded"},
        {"nothing=1", "application/x-www-form-urlencoded"},
        {"cova=%zz", "application/x-www-form-urlencoded"},
        {"<xml/>", "text/plain"},
    };
    // The bodies above fail in different ways: a frame cut off after its opening element, a form
    // without the cova field, a broken percent escape, and a content type that is not a form. No
    // session is passed, as the frame cannot be read far enough to need one.
    for (const auto& f : frames) {
        const CloudTestReply reply = m_client->postBody(f.body, f.type);
        // The HTTP status stays 200, because errors of this kind travel in the body.
        EXPECT_EQ(reply.status, 200) << f.body.toStdString();
        EXPECT_EQ(reply.document().elementsByTagName(QStringLiteral("error")).size(), 1) << reply.body.toStdString();
    }
    // Readable frames name their tag.
    const struct
    {
        QString tag;
        QString payload;
        // 543 goes with a tag that is not served as a request here, 542 with a known tag whose
        // payload does not fit. The latter are a wrong element name, a missing password, the same
        // element twice, and a bare less-than sign inside a text.
        const char* error;
    } requests[] = {
        {QStringLiteral("bogus"), QString(), "543"},
        {QStringLiteral("unused50"), QString(), "543"},
        {QStringLiteral("multipart"), QString(), "543"},
        {tag(kLogin), QStringLiteral("<user>ann</user><password>x</password>"), "542"},
        {tag(kLogin), QStringLiteral("<name>ann</name>"), "542"},
        {tag(kSetMeta), QStringLiteral("<meta>a</meta><meta>b</meta>"), "542"},
        {tag(kRegister), QStringLiteral("<name>a<b</name>"), "542"},
    };
    for (const auto& r : requests) {
        const CloudTestReply reply = m_client->post(r.tag, r.payload, session);
        EXPECT_TRUE(reply.errorText(r.tag).startsWith(QLatin1String(r.error))) << r.tag.toStdString() << reply.body.toStdString();
    }
}

TEST_F(CloudServiceTest, RefusesBodiesAboveTheCap)
{
    const qint64 session = account(QStringLiteral("ann"));
    // Forms well beyond the server library's own small form limit pass.
    const CloudTestReply large = m_client->call(kRegister, {QStringLiteral("bob"), CloudTestClient::digest(QStringLiteral("pw")),
                                                            QStringLiteral("bob@example.org"), QString(4000, QChar(0xFC)),
                                                            QStringLiteral("AWS")});
    // The fourth value is 4000 times U+00FC. It lies outside ASCII, so the form grows well beyond
    // 4000 bytes once it is percent-encoded, and must still be taken.
    EXPECT_TRUE(large.isSuccess(tag(kRegister))) << large.body.toStdString();
    // 300 * 1024 makes 307200 characters of meta, far above the 1000 that meta may have. The point
    // is the size of the body, though, not the length of the field.
    const CloudTestReply big = m_client->call(kSetMeta, {QString(300 * 1024, QLatin1Char('m'))}, session);
    EXPECT_FALSE(big.isSuccess(tag(kSetMeta)));
    // The refusal does not come as a 200 with an error inside, the way a malformed frame is
    // answered. That tells a body refused for its size from one refused for its content.
    EXPECT_NE(big.status, 200);
    // The service goes on answering.
    EXPECT_TRUE(m_client->call(kPoll, {QStringLiteral("0")}, session).isSuccess(tag(kPoll)));
}

// The log tells what happened without a digest, session id or token.
TEST_F(CloudServiceTest, LogHoldsNoSecrets)
{
    qint64 user = 0;
    const qint64 session = account(QStringLiteral("ann"), &user);
    // Each call brings another kind of secret near the log: the log-in made by account() a
    // password digest, the poll a session id, the download an address with its token.
    m_client->call(kPoll, {QStringLiteral("0")}, session);
    // Here the digest travels as meta text and not as a password, so the log has to keep it out of
    // this field as well.
    m_client->call(kSetMeta, {CloudTestClient::digest(QStringLiteral("elsewhere"))}, session);
    const QString url = m_service.service().grantStorage(user, user, QStringLiteral("u%1_ann/x.wav").arg(user), false, 0);
    m_client->get(url);
    m_client->call(kLogout, {}, session);

    const QString text = m_service.service().log().text();
    // These two checks come first because an empty log would pass the loop below without showing
    // anything.
    EXPECT_TRUE(text.contains(QLatin1String("password=[redacted]"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("login"))) << text.toStdString();
    // The last item is the part of the download address after its final slash.
    for (const QString& secret : {CloudTestClient::digest(QStringLiteral("ann-pw")), QString::number(session),
                                  CloudTestClient::digest(QStringLiteral("elsewhere")), url.section(QLatin1Char('/'), -1)})
        EXPECT_FALSE(text.contains(secret)) << secret.toStdString() << "\n" << text.toStdString();
}

// The log says what the client got: a download whose blob is gone is
// answered and logged as 500, a request whose reply never left as no reply.
TEST_F(CloudServiceTest, TheLogSaysWhatTheClientGot)
{
    qint64 user = 0;
    const qint64 session = account(QStringLiteral("ann"), &user);
    CloudService& service = m_service.service();
    const QString path = QStringLiteral("u%1_ann/take.wav").arg(user);
    // The content "take" has 4 bytes, the size named in the grant.
    ASSERT_EQ(m_client->put(service.grantStorage(user, user, path, true, 4), "take").status, 200);
    CloudFault silent;
    // With this set, the service closes the connection without an answer. The client then has
    // status 0, and the log must hold the same number.
    silent.closeWithoutReply = true;
    const struct
    {
        const char* name;
        // Sends the request and returns the status the client got, so one column serves to check
        // both the client's view and the log's.
        std::function<int()> act;
        QString request;
        int status;
        QString outcome;
    } rows[] = {
        {"a download", [&] { return m_client->get(service.grantStorage(user, user, path, false, 0)).status; },
         QStringLiteral("GET"), 200, QStringLiteral("success")},
        {"a download whose blob is gone",
         [&] {
             // The blob is removed from the disk while the store still lists the file. The grant
             // is therefore given as usual, and the failure comes only when the blob is to be
             // opened.
             QString blob;
             qint64 size = 0;
             EXPECT_TRUE(service.store().file(path, &blob, &size));
             EXPECT_TRUE(QFile::remove(blob));
             return m_client->get(service.grantStorage(user, user, path, false, 0)).status;
         },
         QStringLiteral("GET"), 500, QStringLiteral("the blob could not be opened")},
        {"a request whose reply a fault drops",
         [&] {
             service.faults().set(tag(kPoll), silent);
             const int status = m_client->call(kPoll, {QStringLiteral("0")}, session).status;
             // Taken back before the row ends, so the fault cannot hit a later request with the
             // same tag.
             service.faults().clear(tag(kPoll));
             return status;
         },
         tag(kPoll), 0, QStringLiteral("fault")},
    };
    // The rows depend on their order: the first download needs the blob that the second row
    // deletes.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.act(), row.status);
        // The newest entry is taken for the request just made, so act() must send nothing after
        // the request it is about.
        const CloudRequestLog::Entry last = service.log().entries().last();
        EXPECT_EQ(last.request, row.request);
        EXPECT_EQ(last.httpStatus, row.status);
        EXPECT_TRUE(last.outcome.startsWith(row.outcome)) << last.outcome.toStdString();
    }
}

// Owners reach all of their folder; a member reads the whole project
// folder but writes only the project document and the member's own media
// sub-folders.
TEST_F(CloudServiceTest, PathsReachOwnFoldersAndSharedProjects)
{
    const SharedSong s = shareSong();
    CloudStore& store = m_service.service().store();
    // A second project of ann's, without bob as a member. Being in one project must not open the
    // others of the same owner.
    const qint64 other = store.addProject(s.ann, QStringLiteral("other"));
    const QString annFolder = QStringLiteral("u%1_ann").arg(s.ann);
    struct Case
    {
        qint64 user;
        QString path;
        // The owner when the user reads the path, else 0.
        qint64 owner;
        // Whether the user may also write there. Each row that allows writing has an owner as
        // well: nothing is writable that cannot be read.
        bool writes;
    };
    // For bob the folder below audio or midi must carry exactly his name: audio/bob and what lies
    // in it are his, audio/bobby is not, and neither is audio itself. The folder sounds gives him
    // nothing to write, even with his name below it. The document counts by its exact name, so
    // p<id>_song.mediaprj.old is not the document. A right project id with another name (the
    // "wrong" row) reaches nothing.
    const Case cases[] = {
        {s.ann, annFolder + QStringLiteral("/inbox.xml"), s.ann, true},
        {s.ann, annFolder + QStringLiteral("/"), s.ann, true},
        {s.ann, s.document, s.ann, true},
        {s.ann, s.songFolder + QStringLiteral("/audio/bob/take.wav"), s.ann, true},
        {s.ann, s.songFolder + QStringLiteral("/backup/20150305_140309_ann_p1_song.mediaprj"), s.ann, true},
        {s.bob, s.document, s.ann, true},
        {s.bob, s.songFolder + QStringLiteral("/audio/bob/take.wav"), s.ann, true},
        {s.bob, s.songFolder + QStringLiteral("/midi/bob/sub/part.mid"), s.ann, true},
        {s.bob, s.songFolder + QStringLiteral("/audio/bob"), s.ann, true},
        {s.bob, s.songFolder + QStringLiteral("/audio/ann/take.wav"), s.ann, false},
        {s.bob, s.songFolder + QStringLiteral("/audio/bobby/take.wav"), s.ann, false},
        {s.bob, s.songFolder + QStringLiteral("/audio"), s.ann, false},
        {s.bob, s.songFolder + QStringLiteral("/sounds/bob/take.wav"), s.ann, false},
        {s.bob, s.songFolder + QStringLiteral("/backup/20150305_140309_bob_p1_song.mediaprj"), s.ann, false},
        {s.bob, s.songFolder + QStringLiteral("/p%1_song.mediaprj.old").arg(s.song + 1), s.ann, false},
        {s.bob, s.songFolder, s.ann, false},
        {s.bob, s.songFolder + QStringLiteral("/"), s.ann, false},
        {s.bob, annFolder + QStringLiteral("/inbox.xml"), 0, false},
        {s.bob, QStringLiteral("%1/projects/p%2_other/x.wav").arg(annFolder).arg(other), 0, false},
        {s.bob, QStringLiteral("%1/projects/p%2_wrong/x.wav").arg(annFolder).arg(s.song), 0, false},
        {s.eve, s.songFolder + QStringLiteral("/x.wav"), 0, false},
        {s.ann, QStringLiteral("u%1_bob/x").arg(s.ann), 0, false},
        {s.ann, QStringLiteral("u%1_ann/x").arg(s.bob), 0, false},
        {s.ann, QStringLiteral("/") + annFolder + QStringLiteral("/x"), 0, false},
        {s.ann, annFolder + QStringLiteral("/../u%1_bob/x").arg(s.bob), 0, false},
        {s.ann, annFolder + QStringLiteral("/./x"), 0, false},
        {s.ann, annFolder + QStringLiteral("//x"), 0, false},
        {s.ann, annFolder + QStringLiteral("\\x"), 0, false},
        {s.ann, annFolder + QStringLiteral("/a\nb"), 0, false},
        {s.ann, QStringLiteral("u0_ann/x"), 0, false},
        {s.ann, QString(), 0, false},
        {s.bob, s.songFolder + QStringLiteral("/../../../u%1_eve").arg(s.eve), 0, false},
    };
    // The later rows hold paths that reach nothing even for the owner: an id joined to another
    // user's name, a leading or doubled slash, dot segments, a backslash, a line break, the id 0,
    // and an empty path. Dot segments are refused as such and not resolved first, so /./x fails
    // although it would end up in ann's own folder.
    for (const Case& c : cases) {
        // Set back to 0 for each case, so an owner found by an earlier call cannot satisfy the
        // check.
        qint64 owner = 0;
        EXPECT_EQ(store.reachable(c.user, c.path, CloudStore::Access::Read, &owner), c.owner != 0)
            << "read " << c.path.toStdString();
        if (c.owner) {
            EXPECT_EQ(owner, c.owner) << c.path.toStdString();
        }
        owner = 0;
        // Only the result counts for writing; the owner has been compared for reading already.
        EXPECT_EQ(store.reachable(c.user, c.path, CloudStore::Access::Write, &owner), c.writes)
            << "write " << c.path.toStdString();
    }
}

// Ids have one name each: a leading zero is no second name of a user or a
// project, whoever asks and whatever for.
TEST_F(CloudServiceTest, PathsNameIdsOneWayOnly)
{
    const SharedSong s = shareSong();
    CloudStore& store = m_service.service().store();
    const QString annFolder = QStringLiteral("u%1_ann").arg(s.ann);
    // Read as numbers, 5 and 05 are the same id, so u05_ann would lead to user 5 if the path were
    // only converted. The pairs of rows differ in just that zero. The row with projects/notes.txt
    // shows another rule: directly below projects only a project folder can be named, even by the
    // owner.
    const struct
    {
        qint64 user;
        QString path;
        bool reaches;
    } cases[] = {
        {s.ann, annFolder + QStringLiteral("/inbox.xml"), true},
        {s.ann, QStringLiteral("u0%1_ann/inbox.xml").arg(s.ann), false},
        {s.ann, QStringLiteral("u00%1_ann/inbox.xml").arg(s.ann), false},
        {s.ann, QStringLiteral("%1/projects/p%2_song/a.wav").arg(annFolder).arg(s.song), true},
        {s.ann, QStringLiteral("%1/projects/p0%2_song/a.wav").arg(annFolder).arg(s.song), false},
        {s.ann, QStringLiteral("%1/projects/notes.txt").arg(annFolder), false},
        {s.bob, QStringLiteral("%1/projects/p%2_song/audio/bob/a.wav").arg(annFolder).arg(s.song), true},
        {s.bob, QStringLiteral("%1/projects/p0%2_song/audio/bob/a.wav").arg(annFolder).arg(s.song), false},
        {s.bob, QStringLiteral("u0%1_ann/projects/p%2_song/audio/bob/a.wav").arg(s.ann).arg(s.song), false},
    };
    for (const auto& c : cases) {
        // Reading and writing agree for these rows, so one column covers both.
        for (const CloudStore::Access access : {CloudStore::Access::Read, CloudStore::Access::Write}) {
            qint64 owner = 0;
            EXPECT_EQ(store.reachable(c.user, c.path, access, &owner), c.reaches) << c.path.toStdString();
        }
    }
    // Through requests too: nothing is stored under a second name.
    const qint64 session = m_client->login(QStringLiteral("ann"), QStringLiteral("ann-pw"));
    const CloudTestReply put
        = m_client->callMultipart(kPutFile, {QStringLiteral("u0%1_ann/x.wav").arg(s.ann)}, session, "abc");
    EXPECT_TRUE(put.errorText(tag(kPutFile)).startsWith(QLatin1String("541"))) << put.body.toStdString();
    // Looks below the second name itself, so a file stored there despite the error reply would be
    // noticed.
    EXPECT_TRUE(store.pathsBelow(QStringLiteral("u0%1_ann").arg(s.ann)).isEmpty());
}

namespace {

// A request at a path and what it does there.
enum class Act { Read, List, Write, UploadAddress, Delete, RemoveFolder, Document };

} // namespace

// What an owner and a member may do in a shared project folder, through
// the requests the client sends.
TEST_F(CloudServiceTest, MembersWriteOnlyTheirOwnMediaAndTheDocument)
{
    const SharedSong s = shareSong();
    CloudStore& store = m_service.service().store();
    const QString annMedia = s.songFolder + QStringLiteral("/audio/ann/a.wav");
    const QString bobMedia = s.songFolder + QStringLiteral("/audio/bob/b.wav");
    // Stores four bytes that are no project document. putDocument() sends the smallest content
    // that passes as one. The two are kept apart because the document's path takes only a
    // document, which the table tests with both.
    const auto put = [&](qint64 session, const QString& path) {
        return m_client->callMultipart(kPutFile, {path}, session, "take");
    };
    const auto putDocument = [&](qint64 session, const QString& path) {
        return m_client->callMultipart(kPutFile, {path}, session, leastDocument());
    };
    // Sends one request in the given session and says only whether it succeeded, so a case can
    // compare it with a plain yes or no. UploadAddress asks for an address for 4 bytes and uploads
    // nothing.
    const auto act = [&](qint64 session, Act what, const QString& path) {
        switch (what) {
        case Act::Read:
            return m_client->call(kFileContent, {path}, session).isSuccess(tag(kFileContent));
        case Act::List:
            return m_client->call(kListFiles, {path}, session).isSuccess(tag(kListFiles));
        case Act::Write:
            return put(session, path).isSuccess(tag(kPutFile));
        case Act::Document:
            return putDocument(session, path).isSuccess(tag(kPutFile));
        case Act::UploadAddress:
            return m_client->call(kUploadAddress, {path, QStringLiteral("4")}, session).isSuccess(tag(kUploadAddress));
        case Act::Delete:
            return m_client->call(kDeleteFile, {path}, session).isSuccess(tag(kDeleteFile));
        case Act::RemoveFolder:
            return m_client->call(kRemoveFolder, {path}, session).isSuccess(tag(kRemoveFolder));
        }
        // Each value of Act returns inside the switch; this line only gives the lambda a result on
        // the path after it.
        return false;
    };
    struct Case
    {
        const char* name;
        qint64 session;
        Act what;
        QString path;
        bool allowed;
    };
    // The document has rules of its own. Owner and member may both store it with a put request,
    // but neither gets an upload address for it, not even the owner, who may write anywhere else
    // in the folder. Only the owner may delete it. For the member's media the folder decides, so
    // audio/bob can be removed by bob while audio, which also holds ann's files, cannot.
    const Case cases[] = {
        {"owner reads a member's media", s.annSession, Act::Read, bobMedia, true},
        {"owner writes in a member's folder", s.annSession, Act::Write, s.songFolder + QStringLiteral("/audio/bob/c.wav"), true},
        {"owner deletes a member's media", s.annSession, Act::Delete, bobMedia, true},
        {"owner removes a media folder", s.annSession, Act::RemoveFolder, s.songFolder + QStringLiteral("/audio"), true},
        {"owner stores the document", s.annSession, Act::Document, s.document, true},
        {"member reads the owner's media", s.bobSession, Act::Read, annMedia, true},
        {"member lists the project folder", s.bobSession, Act::List, s.songFolder, true},
        {"member writes own media", s.bobSession, Act::Write, s.songFolder + QStringLiteral("/audio/bob/c.wav"), true},
        {"member asks to upload own media", s.bobSession, Act::UploadAddress, s.songFolder + QStringLiteral("/audio/bob/c.wav"), true},
        {"member writes the owner's media", s.bobSession, Act::Write, annMedia, false},
        {"member asks to upload the owner's media", s.bobSession, Act::UploadAddress, annMedia, false},
        {"member writes beside the document", s.bobSession, Act::Write, s.songFolder + QStringLiteral("/x.wav"), false},
        {"member deletes own media", s.bobSession, Act::Delete, bobMedia, true},
        {"member deletes the owner's media", s.bobSession, Act::Delete, annMedia, false},
        {"member removes own media folder", s.bobSession, Act::RemoveFolder, s.songFolder + QStringLiteral("/audio/bob"), true},
        {"member removes the project folder", s.bobSession, Act::RemoveFolder, s.songFolder, false},
        {"member removes a media folder", s.bobSession, Act::RemoveFolder, s.songFolder + QStringLiteral("/audio"), false},
        {"member stores the document", s.bobSession, Act::Document, s.document, true},
        {"member stores something else at the document's path", s.bobSession, Act::Write, s.document, false},
        {"member asks to upload the document past the merge", s.bobSession, Act::UploadAddress, s.document, false},
        {"owner asks to upload the document past the merge", s.annSession, Act::UploadAddress, s.document, false},
        {"member deletes the document", s.bobSession, Act::Delete, s.document, false},
        {"owner deletes the document", s.annSession, Act::Delete, s.document, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both media files and the document are there before each case.
        ASSERT_TRUE(put(s.annSession, annMedia).isSuccess(tag(kPutFile)));
        // Ann stores bob's file as well, which her ownership allows. The rights in the cases
        // follow the path and not who stored the file: bob may delete this one although ann put it
        // there.
        ASSERT_TRUE(put(s.annSession, bobMedia).isSuccess(tag(kPutFile)));
        ASSERT_TRUE(putDocument(s.annSession, s.document).isSuccess(tag(kPutFile)));
        EXPECT_EQ(act(c.session, c.what, c.path), c.allowed);
        // The owner's media and the document go only when the owner removes them.
        if (c.session == s.bobSession) {
            // file() fills these two, but only its result matters here: whether the path is still
            // stored. The check also follows the cases where bob was allowed to delete, as
            // removing audio/bob must not take anything of ann's with it.
            QString blob;
            qint64 size = 0;
            EXPECT_TRUE(store.file(annMedia, &blob, &size));
            EXPECT_TRUE(store.file(s.document, &blob, &size));
        }
    }
}

// Storing the project document or telling of new media reaches the other
// people of the project as a "project changed" record (type 7).
TEST_F(CloudServiceTest, ChangesOfASharedProjectReachTheOthers)
{
    const SharedSong s = shareSong();
    const QByteArray document = leastDocument();
    // heard() gives a message as its type, sender and project, followed by the text if it has one.
    // With bob as user 2 and the song as project 1, this would read "7 2 1".
    const QString fromBob = QStringLiteral("7 %1 %2").arg(s.bob).arg(s.song);
    const QString fromAnn = QStringLiteral("7 %1 %2").arg(s.ann).arg(s.song);
    const struct
    {
        const char* name;
        std::function<bool()> act;
        // What ann's next look at her messages must bring after the act; an empty list means she
        // is told nothing. The one who made the change is not told of it, so a row fills at most
        // one of the two lists.
        QStringList annHears;
        QStringList bobHears;
    } cases[] = {
        {"member stores the document",
         [&] { return m_client->callMultipart(kPutFile, {s.document}, s.bobSession, document).isSuccess(tag(kPutFile)); },
         {fromBob}, {}},
        {"owner stores the document",
         [&] { return m_client->callMultipart(kPutFile, {s.document}, s.annSession, document).isSuccess(tag(kPutFile)); },
         {}, {fromAnn}},
        {"member synchronises the document",
         [&] {
             // Synchronising takes the project id beside the path and tells the others in the same
             // way as a plain put of the document.
             return m_client->callMultipart(kSyncProject, {s.document, QString::number(s.song)}, s.bobSession, document)
                 .isSuccess(tag(kSyncProject));
         },
         {fromBob}, {}},
        {"member tells of new media",
         [&] { return m_client->call(kMediaUploaded, {QString::number(s.song)}, s.bobSession).isSuccess(tag(kMediaUploaded)); },
         {fromBob}, {}},
        {"member stores media without telling",
         [&] {
             // Storing a media file tells nobody. The others hear of it only through the separate
             // kMediaUploaded request, as in the row before.
             const QString media = s.songFolder + QStringLiteral("/audio/bob/b.wav");
             return m_client->callMultipart(kPutFile, {media}, s.bobSession, "take").isSuccess(tag(kPutFile));
         },
         {}, {}},
        {"a stranger's notice is refused",
         [&] { return !m_client->call(kMediaUploaded, {QString::number(s.song)}, s.eveSession).isSuccess(tag(kMediaUploaded)); },
         {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // True means the request went as the row says, not that it succeeded: the stranger's row
        // turns its result round, so that a refusal counts as the expected end.
        ASSERT_TRUE(c.act());
        // Messages heard once do not come again in the next case, because heard() keeps the last
        // id it received in m_acknowledged and acknowledges it with its next poll.
        EXPECT_EQ(heard(s.annSession), c.annHears);
        EXPECT_EQ(heard(s.bobSession), c.bobHears);
        EXPECT_EQ(heard(s.eveSession), QStringList());
    }
}

// A project comment (type 2) reaches each of the project's people, its
// sender included, as one message each: every copy waits for its own
// receiver's acknowledgement. The sender gets his own copy's id back.
TEST_F(CloudServiceTest, ProjectCommentsReachEachOfThePeople)
{
    const SharedSong s = shareSong();
    // The second value has two meanings. With a project it is the sender's own id, and the message
    // goes to all of the project's people. With project 0 it is the addressee, as in the last call
    // of this test, where ann passes bob's id.
    const auto comment = [&](qint64 session, qint64 sender, qint64 project, const QString& text) {
        return m_client->call(kSendMessage,
                              {QStringLiteral("2"), QString::number(sender), text, QStringLiteral("0"), QString::number(project)},
                              session);
    };
    const CloudTestReply sent = comment(s.bobSession, s.bob, s.song, QStringLiteral("nice bass"));
    ASSERT_TRUE(sent.isSuccess(tag(kSendMessage))) << sent.body.toStdString();
    const QString fromBob = QStringLiteral("2 %1 %2 nice bass").arg(s.bob).arg(s.song);
    EXPECT_EQ(heard(s.annSession), QStringList{fromBob});
    EXPECT_EQ(heard(s.bobSession), QStringList{fromBob});
    EXPECT_EQ(heard(s.eveSession), QStringList());
    // Each copy has an id of its own, so the id in the reply must be that of bob's copy. It is
    // compared with the last id heard() took in bob's session, where this comment is the only
    // message so far.
    EXPECT_EQ(sent.tagElement(tag(kSendMessage)).firstChildElement(QStringLiteral("success")).firstChildElement(QStringLiteral("id")).text(),
              m_acknowledged.value(s.bobSession));

    // Ann has not acknowledged hers yet: it comes again, bob's copy does not.
    m_acknowledged.remove(s.annSession);
    // With the remembered id gone, heard() acknowledges nothing and gets the stored copy once
    // more. Had bob's acknowledgement counted for ann too, there would be nothing left to bring.
    EXPECT_EQ(heard(s.annSession), QStringList{fromBob});
    EXPECT_EQ(heard(s.bobSession), QStringList());
    // This poll carries ann's acknowledgement of the copy she has just received again, so now it
    // is dropped.
    EXPECT_EQ(heard(s.annSession), QStringList());

    // A stranger's comment and one on a project that does not exist reach nobody.
    for (const qint64 project : {s.song, s.song + 100}) {
        // The number is the same 541 for a project eve has no part in and for one that does not
        // exist.
        const CloudTestReply refused = comment(s.eveSession, s.eve, project, QStringLiteral("spam"));
        EXPECT_TRUE(refused.errorText(tag(kSendMessage)).startsWith(QLatin1String("541"))) << refused.body.toStdString();
    }
    // A line with no project stays with its addressee.
    ASSERT_TRUE(comment(s.annSession, s.bob, 0, QStringLiteral("hi")).isSuccess(tag(kSendMessage)));
    EXPECT_EQ(heard(s.annSession), QStringList());
    // The record shows ann as the sender and 0 as the project, although the request named only
    // bob.
    EXPECT_EQ(heard(s.bobSession), QStringList{QStringLiteral("2 %1 0 hi").arg(s.ann)});
    EXPECT_EQ(heard(s.eveSession), QStringList());
}

// Traffic reports count whole bytes: a negative or absurd count is
// refused, and the stored counters saturate as integers.
TEST_F(CloudServiceTest, TrafficCountersStayIntegers)
{
    qint64 ann = 0;
    const qint64 session = account(QStringLiteral("ann"), &ann);
    const struct
    {
        // Kept as text and sent as it stands, so a row can hold what a client might write.
        const char* bytes;
        bool accepted;
    } reports[] = {
        {"1000000000000000", true},
        {"1000000000000001", false},
        {"9223372036854775807", false},
        {"-5", false},
    };
    // One report may count up to 10 to the 15th bytes, that bound included; one byte more is
    // refused, as are the largest qint64 and a negative count. Only the first row is stored, and
    // the upstream counter starts from it below.
    for (const auto& r : reports) {
        const CloudTestReply reply = m_client->call(
            kTraffic, {QStringLiteral("uptraffic"), QLatin1String(r.bytes), QString::number(ann)}, session);
        EXPECT_EQ(reply.isSuccess(tag(kTraffic)), r.accepted) << r.bytes << reply.body.toStdString();
        if (!r.accepted) {
            EXPECT_TRUE(reply.errorText(tag(kTraffic)).startsWith(QLatin1String("545"))) << r.bytes;
        }
    }

    CloudStore& store = m_service.service().store();
    const qint64 most = std::numeric_limits<qint64>::max();
    // Goes to the store directly, because a request is capped far too low to bring a counter near
    // its limit. Upstream comes first and downstream second. Upstream already holds 10 to the 15th
    // from the accepted report, so most - 10 takes it past the limit at once, while downstream
    // comes to rest 10 below it.
    ASSERT_TRUE(store.addTraffic(ann, most - 10, most - 10));
    // Now downstream passes the limit too: most - 10 plus most does not fit into a qint64. Both
    // calls must still succeed, with the counter held at its largest value.
    ASSERT_TRUE(store.addTraffic(ann, 1000, most));
    CloudQuota quota;
    ASSERT_TRUE(store.quota(ann, &quota));
    // What is used exceeds the allowance by far, and the remainder stops at 0 and does not turn
    // negative.
    EXPECT_EQ(quota.remainUpstream, 0);
    EXPECT_EQ(quota.remainDownstream, 0);

    // The counters are integers at their largest value.
    sqlite3* db = nullptr;
    // CloudQuota shows only remainders, and those are 0 for any overdrawn account. The stored
    // counters are therefore read from the service's own database, opened read-only while the
    // service is running.
    ASSERT_EQ(sqlite3_open_v2(QDir(m_service.stateDir()).filePath(QStringLiteral("state.sqlite")).toUtf8().constData(),
                              &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* row = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT typeof(upstream_used), upstream_used, typeof(downstream_used), "
                                 "downstream_used FROM users WHERE id = ?",
                                 -1, &row, nullptr),
              SQLITE_OK);
    // Parameters are counted from 1 when they are bound, while the result columns read below are
    // counted from 0.
    sqlite3_bind_int64(row, 1, ann);
    ASSERT_EQ(sqlite3_step(row), SQLITE_ROW);
    // SQLite turns an integer sum that overflows into a floating-point number. Reading that as an
    // integer could still look right, so the stored type is checked beside the value.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(row, 0)), "integer");
    EXPECT_EQ(sqlite3_column_int64(row, 1), most);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(row, 2)), "integer");
    EXPECT_EQ(sqlite3_column_int64(row, 3), most);
    // The statement has to go first: sqlite3_close() refuses to close a connection that still has
    // an unfinished statement.
    sqlite3_finalize(row);
    sqlite3_close(db);
}

// A blob is written whole or not at all: a write the device buffers but
// cannot take (a full disk) fails at the flush and leaves no blob, so no
// document or file is stored empty or cut.
TEST(CloudStoreBlobs, ABlobThatDoesNotReachTheDiskIsNone)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good"));
    ASSERT_TRUE(CloudStore::writeBlob(good, "small"));
    // Reads the blob back with a plain QFile, so the good case does not rest on the result of
    // writeBlob() alone.
    QFile written(good);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("small"));

    const QString full = dir.filePath(QStringLiteral("full"));
    // On Linux each write to /dev/full fails as on a full disk, and the link makes writeBlob() run
    // into it under an ordinary file name. The 5 bytes fit into QFile's buffer, so the write
    // itself seems to work and the error appears only when the buffer is flushed.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), full));
    EXPECT_FALSE(CloudStore::writeBlob(full, "small"));
    // isSymLink() looks at the link itself, whereas exists() would follow it to the device and say
    // nothing about whether the blob's name is gone.
    EXPECT_FALSE(QFileInfo(full).isSymLink());
    // Cleaning up must remove the name that was written to and leave the target of the link alone.
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/dev/full")));
}
