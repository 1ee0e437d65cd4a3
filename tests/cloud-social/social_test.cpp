// Two users through one local cloud service: anna's client runs in the
// test, bert's in the peer program. Friendship, online state, search,
// messages with their caches, chats, and the end of a friendship.
#include "cloud/zumediaprojectbuddy.h"
#include "cloud/zunetchat.h"
#include "cloud/zunetmessage.h"
#include "cloud/zunetmessages.h"
#include "cloudclientfixture.h"
#include "cloudfaults.h"
#include "cloudrequestlog.h"
#include "cloudsocialpeer.h"
#include "cloudstore.h"
#include "support/testwait.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimerEvent>

#include <cerrno>
#include <cstring>

namespace {

constexpr int kFriendRequest = 9;
constexpr int kFriendAccepted = 10;
constexpr int kFriendshipEnded = 12;
constexpr int kPlain = 1;
constexpr int kOnline = 5;
constexpr int kOffline = 6;

} // namespace

class SocialTest : public CloudClientFixture
{
protected:
    void SetUp() override
    {
        CloudClientFixture::SetUp();
        // The caches of an earlier test's anna live in the same local root.
        QDir(m_client->localRoot() + QStringLiteral("/anna")).removeRecursively();
        // The test polls when it chooses.
        m_client->killTimer(m_client->pollTimerId());
        ASSERT_TRUE(registerAndLogIn(QStringLiteral("anna")));
        m_anna = m_client->userId();
        ASSERT_TRUE(m_bertHome.isValid());
        startBert();
        ASSERT_GT(m_bert, 0u);
        QObject::connect(m_client.get(), &ZuMediaProjectClient::messageReceived,
                         [this](ZuNetMessage* message) { m_received.append(message); });
    }

    // Bert's program, with his settings and caches from any earlier start.
    void startBert()
    {
        m_peer.quit();
        ASSERT_TRUE(m_peer.start(m_bertHome.path()));
        m_bert = m_peer.login(m_service.service().serviceAddress(), m_service.service().port(), QStringLiteral("bert"));
    }

    void TearDown() override
    {
        // A service stops only when its connections are closed or idle for
        // the keep-alive time: bert's go first.
        m_peer.quit();
        CloudClientFixture::TearDown();
    }

    // One notification poll of anna's client, after the store's copies
    // have gone (the poll skips while a request runs).
    void poll()
    {
        static_cast<QObject*>(m_client.get())->findChild<ZuNetMessages*>()->flushUploads();
        QTimerEvent event(m_client->pollTimerId());
        m_client->timerEvent(&event);
    }

    bool send(int type, quint64 receiver, const QString& text)
    {
        return m_client->handleMessage(new ZuNetMessage(type, m_anna, text, receiver, 0), true);
    }

    // Anna asks, bert hears of it and accepts, anna hears of that.
    void makeFriends()
    {
        ASSERT_TRUE(send(kFriendRequest, m_bert, QString()));
        const QStringList heard = m_peer.command(QStringLiteral("poll"));
        ASSERT_TRUE(heard.contains(QStringLiteral("message 9 %1 anna wants to be friends with you.").arg(m_anna)))
            << heard.join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(m_peer.command(QStringLiteral("act 10 %1").arg(m_anna)), QStringList{QStringLiteral("result 1")});
        poll();
        ASSERT_FALSE(m_received.isEmpty());
        EXPECT_EQ(m_received.last()->m_type, kFriendAccepted);
        EXPECT_EQ(m_received.last()->m_senderId, m_bert);
    }

    void logInAgain()
    {
        // The store lets go of its messages at log-out.
        m_received.clear();
        m_client->logout();
        ASSERT_TRUE(m_client->login(QStringLiteral("anna"), QStringLiteral("secret1")));
    }

    int requestsOf(const QString& tag, const QString& field = QString())
    {
        int count = 0;
        const QVector<CloudRequestLog::Entry> entries = m_service.service().log().entries();
        for (const CloudRequestLog::Entry& entry : entries) {
            if (entry.request == tag && (field.isEmpty() || entry.fields.join(QLatin1Char(' ')).contains(field)))
                ++count;
        }
        return count;
    }

    // The "message" elements of a cache file.
    QDomNodeList cacheEntries(const QString& path, QDomDocument& document)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_TRUE(document.setContent(file.readAll())) << path.toStdString();
        EXPECT_EQ(document.documentElement().tagName(), QStringLiteral("xml"));
        return document.documentElement().elementsByTagName(QStringLiteral("message"));
    }

    QTemporaryDir m_bertHome;
    CloudSocialPeer m_peer;
    quint64 m_anna = 0;
    quint64 m_bert = 0;
    // Messages anna's poll passed on; the store keeps them.
    QList<ZuNetMessage*> m_received;
};

TEST_F(SocialTest, FriendshipThroughMessagesAndThePoll)
{
    // Anna knows bert's record before asking: the reply from her side turns round.
    ZuMediaProjectBuddy* bert = m_client->buddyById(m_bert);
    ASSERT_NE(bert, nullptr);
    EXPECT_EQ(bert->m_name, QStringLiteral("bert"));
    ASSERT_TRUE(send(kFriendRequest, m_bert, QString()));
    EXPECT_EQ(bert->m_love12, 0);
    EXPECT_EQ(bert->m_love21, 1);
    const QList<ZuNetMessage*> sent = m_client->sentMessages();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first()->text(), QStringLiteral("anna wants to be friends with you."));

    const QStringList heard = m_peer.command(QStringLiteral("poll"));
    EXPECT_TRUE(heard.contains(QStringLiteral("message 9 %1 anna wants to be friends with you.").arg(m_anna)))
        << heard.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m_peer.command(QStringLiteral("act 10 %1").arg(m_anna)), QStringList{QStringLiteral("result 1")});
    poll();
    ASSERT_EQ(m_received.size(), 1);
    EXPECT_EQ(m_received.first()->m_type, kFriendAccepted);
    EXPECT_EQ(m_received.first()->text(), QStringLiteral("bert is now friends with you."));
    // Each had none at log-in; the notices read the lists again.
    EXPECT_EQ(m_peer.command(QStringLiteral("buddies")),
              QStringList{QStringLiteral("buddy %1 1 1 1 anna").arg(m_anna)});
    ASSERT_EQ(m_client->buddies(), QList<ZuMediaProjectBuddy*>{bert});
    EXPECT_EQ(bert->m_love12, 1);
    EXPECT_EQ(bert->m_love21, 1);

    // The next log-in asks again.
    m_service.service().log().clear();
    logInAgain();
    EXPECT_EQ(requestsOf(QStringLiteral("buddies")), 1);
    const QList<ZuMediaProjectBuddy*> buddies = m_client->buddies();
    ASSERT_EQ(buddies.size(), 1);
    EXPECT_EQ(buddies.first()->m_id, m_bert);
    EXPECT_EQ(buddies.first()->m_love12, 1);
    EXPECT_EQ(buddies.first()->m_love21, 1);
    EXPECT_TRUE(buddies.first()->m_online);
    EXPECT_EQ(m_client->buddyInList(m_bert), buddies.first());
    EXPECT_EQ(m_client->buddyNameInList(m_anna), QStringLiteral("anna"));
}

TEST_F(SocialTest, BuddiesHearOfLogInAndLogOut)
{
    makeFriends();
    logInAgain();
    ASSERT_TRUE(m_client->isUserOnline(m_bert));
    QStringList changed;
    QObject::connect(m_client.get(), &ZuMediaProjectClient::onlineStateChanged,
                     [&changed](const QString& name) { changed.append(name); });

    m_peer.command(QStringLiteral("logout"));
    m_messages.clear();
    poll();
    EXPECT_FALSE(m_client->isUserOnline(m_bert));
    EXPECT_TRUE(m_messages.contains(QStringLiteral("1: bert is offline."))) << m_messages.join('|').toStdString();
    // Status records are consumed, not passed on.
    EXPECT_TRUE(m_received.isEmpty() || m_received.last()->m_type != kOffline);

    ASSERT_EQ(m_peer.login(m_service.service().serviceAddress(), m_service.service().port(), QStringLiteral("bert")),
              m_bert);
    poll();
    EXPECT_TRUE(m_client->isUserOnline(m_bert));
    EXPECT_TRUE(m_messages.contains(QStringLiteral("1: bert is online.")));
    EXPECT_EQ(changed, (QStringList{QStringLiteral("bert"), QStringLiteral("bert")}));
    EXPECT_TRUE(m_received.isEmpty() || m_received.last()->m_type != kOnline);

    // Anna's log-out reaches bert the same way.
    m_client->logout();
    EXPECT_EQ(m_peer.command(QStringLiteral("poll")), QStringList());
    EXPECT_EQ(m_peer.command(QStringLiteral("online %1").arg(m_anna)), QStringList{QStringLiteral("online 0")});
}

TEST_F(SocialTest, SearchListsOneRecordPerUser)
{
    int searches = 0;
    QObject::connect(m_client.get(), &ZuMediaProjectClient::searchUsersListChanged, [&searches] { ++searches; });
    m_service.service().log().clear();
    const QList<ZuMediaProjectBuddy*> found = m_client->searchUsers(QStringLiteral("ber"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first()->m_name, QStringLiteral("bert"));
    EXPECT_EQ(m_client->buddyById(m_bert), found.first());
    EXPECT_EQ(m_client->buddyByName(QStringLiteral("bert")), found.first());
    EXPECT_EQ(m_client->searchUsers(QStringLiteral("ber")), found);
    EXPECT_EQ(requestsOf(QStringLiteral("searchusers")), 1);
    EXPECT_EQ(searches, 2);
    EXPECT_EQ(m_client->lastSearchText(), QStringLiteral("ber"));

    // Nobody else, and never the user herself.
    EXPECT_TRUE(m_client->searchUsers(QStringLiteral("anna")).isEmpty());
    EXPECT_TRUE(m_client->searchUsers(QStringLiteral("%")).isEmpty());
    EXPECT_EQ(m_client->buddyByName(QStringLiteral("nobody")), nullptr);
}

TEST_F(SocialTest, InboxAndOutboxFollowTheUser)
{
    for (int i = 1; i <= 3; ++i)
        ASSERT_EQ(m_peer.command(QStringLiteral("act 1 %1 note %2 <b> & c").arg(m_anna).arg(i)),
                  QStringList{QStringLiteral("result 1")});
    ASSERT_TRUE(send(kPlain, m_bert, QStringLiteral("reply <i> & more")));
    m_service.service().log().clear();
    poll();
    ASSERT_EQ(m_received.size(), 3);
    EXPECT_EQ(m_received.first()->text(), QStringLiteral("note 1 (b) + c"));
    EXPECT_GT(m_received.first()->m_id, 0u);
    EXPECT_GT(m_received.first()->m_date, 0);

    // The sent message keeps its text as typed, with the service's id and date.
    const QList<ZuNetMessage*> sent = m_client->sentMessages();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first()->text(), QStringLiteral("reply <i> & more"));
    EXPECT_GT(sent.first()->m_id, 0u);
    EXPECT_GT(sent.first()->m_date, 0);

    const QString inbox = m_client->localInboxFile();
    const QString outbox = m_client->localOutboxFile();
    EXPECT_TRUE(inbox.endsWith(QLatin1String("/anna/inbox.xml"))) << inbox.toStdString();
    EXPECT_EQ(m_client->remoteOutboxFile(), QStringLiteral("u%1_anna/outbox.xml").arg(m_anna));
    QDomDocument document;
    const QDomNodeList entries = cacheEntries(inbox, document);
    ASSERT_EQ(entries.size(), 3);
    const QDomElement first = entries.at(0).toElement();
    EXPECT_EQ(first.firstChildElement(QStringLiteral("type")).text(), QStringLiteral("1"));
    EXPECT_EQ(first.firstChildElement(QStringLiteral("receiverid")).text(), QString::number(m_anna));
    EXPECT_EQ(first.firstChildElement(QStringLiteral("senderid")).text(), QString::number(m_bert));
    QDomDocument sentDocument;
    EXPECT_EQ(cacheEntries(outbox, sentDocument).size(), 1);

    // The burst went to the service once; log-out writes and sends the caches again.
    static_cast<QObject*>(m_client.get())->findChild<ZuNetMessages*>()->flushUploads();
    EXPECT_EQ(requestsOf(QStringLiteral("putfile"), QStringLiteral("/inbox.xml")), 1);
    m_client->logout();
    EXPECT_EQ(requestsOf(QStringLiteral("putfile"), QStringLiteral("/inbox.xml")), 2);

    // Another machine: no local caches, the service's copies fill the lists.
    ASSERT_TRUE(QFile::remove(inbox));
    ASSERT_TRUE(QFile::remove(outbox));
    ASSERT_TRUE(m_client->login(QStringLiteral("anna"), QStringLiteral("secret1")));
    const QList<ZuNetMessage*> reloaded = m_client->receivedMessages();
    ASSERT_EQ(reloaded.size(), 3);
    EXPECT_EQ(reloaded.at(2)->text(), QStringLiteral("note 3 (b) + c"));
    EXPECT_EQ(reloaded.at(2)->m_senderId, m_bert);
    ASSERT_EQ(m_client->sentMessages().size(), 1);
    EXPECT_EQ(m_client->sentMessages().first()->m_receiverId, m_bert);
}

TEST_F(SocialTest, RemovedMessagesStayRemoved)
{
    for (int i = 1; i <= 2; ++i)
        ASSERT_EQ(m_peer.command(QStringLiteral("act 1 %1 same").arg(m_anna)), QStringList{QStringLiteral("result 1")});
    ASSERT_EQ(m_peer.command(QStringLiteral("act 1 %1 other").arg(m_anna)), QStringList{QStringLiteral("result 1")});
    poll();
    ASSERT_EQ(m_client->receivedMessages().size(), 3);
    const quint64 otherId = m_client->receivedMessages().last()->m_id;

    EXPECT_TRUE(m_client->removeMessages(kPlain, QStringLiteral("same"), 0, true, false));
    EXPECT_EQ(m_client->receivedMessages().size(), 1);
    EXPECT_FALSE(m_client->removeMessages(kPlain, QStringLiteral("same"), 0, true, false));
    EXPECT_FALSE(m_client->removeMessageById(otherId, false, true));
    EXPECT_TRUE(m_client->removeMessageById(otherId, true, false));
    EXPECT_TRUE(m_client->receivedMessages().isEmpty());

    // The emptied list was written and copied: nothing comes back.
    logInAgain();
    EXPECT_TRUE(m_client->receivedMessages().isEmpty());

    ASSERT_TRUE(send(kPlain, m_bert, QStringLiteral("gone soon")));
    EXPECT_TRUE(m_client->clearMessages(false, true));
    EXPECT_FALSE(m_client->clearMessages(false, true));
    logInAgain();
    EXPECT_TRUE(m_client->sentMessages().isEmpty());
}

// Messages wait on the service until the receiver's client has stored them:
// an answer lost on the way, or a receiver killed between the answer and
// its cache, loses none, and a message that comes again shows once.
TEST_F(SocialTest, MessagesSurviveLostAnswersAndKilledReceivers)
{
    CloudStore& store = m_service.service().store();
    // The answer of anna's poll is cut off after the service handed it out.
    ASSERT_EQ(m_peer.command(QStringLiteral("act 1 %1 first").arg(m_anna)), QStringList{QStringLiteral("result 1")});
    CloudFault cut;
    cut.cutAfterBytes = 0;
    cut.remaining = 1;
    m_service.service().faults().set(QStringLiteral("poll"), cut);
    poll();
    EXPECT_TRUE(m_received.isEmpty());
    poll();
    ASSERT_EQ(m_received.size(), 1);
    EXPECT_EQ(m_received.first()->text(), QStringLiteral("first"));
    poll();
    EXPECT_EQ(m_received.size(), 1);
    EXPECT_TRUE(store.pendingMessages(qint64(m_anna), 0, 10).isEmpty()) << "the second poll acknowledged it";

    // Bert's program dies with the answer of its poll unread: the messages
    // come to its next start.
    for (const QString& text : {QStringLiteral("one"), QStringLiteral("two")})
        ASSERT_TRUE(send(kPlain, m_bert, text));
    EXPECT_TRUE(m_peer.command(QStringLiteral("answer")).isEmpty());
    startBert();
    ASSERT_GT(m_bert, 0u);
    EXPECT_EQ(m_peer.command(QStringLiteral("poll")),
              (QStringList{QStringLiteral("message 1 %1 one").arg(m_anna), QStringLiteral("message 1 %1 two").arg(m_anna)}));
    // It dies again once it stored them, before its next poll acknowledged
    // them: they come again and are dropped as known.
    EXPECT_TRUE(m_peer.command(QStringLiteral("die")).isEmpty());
    startBert();
    ASSERT_GT(m_bert, 0u);
    EXPECT_TRUE(m_peer.command(QStringLiteral("poll")).isEmpty());
    // Each message is in bert's inbox once, and the service holds none.
    QStringList inbox;
    for (const QString& line : m_peer.command(QStringLiteral("inbox")))
        inbox.append(line.section(QLatin1Char(' '), 3));
    EXPECT_EQ(inbox, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_TRUE(m_peer.command(QStringLiteral("poll")).isEmpty());
    EXPECT_TRUE(store.pendingMessages(qint64(m_bert), 0, 10).isEmpty());
}

TEST_F(SocialTest, MessageSentWhileTheServiceFailsIsKeptUndelivered)
{
    CloudFault fault;
    fault.errorText = QStringLiteral("550 The service could not carry out the request.");
    fault.remaining = 2;
    m_service.service().faults().set(QStringLiteral("sendmessage"), fault);
    int sentSignals = 0;
    QObject::connect(m_client.get(), &ZuMediaProjectClient::messageSent, [&sentSignals] { ++sentSignals; });
    EXPECT_FALSE(send(kPlain, m_bert, QStringLiteral("are you there?")));
    EXPECT_EQ(sentSignals, 0);
    ASSERT_EQ(m_client->sentMessages().size(), 1);
    ZuNetMessage* refused = m_client->sentMessages().first();
    EXPECT_EQ(refused->m_id, 0u);
    // Refused again: the new copy takes the old one's place.
    EXPECT_FALSE(send(kPlain, m_bert, QStringLiteral("are you there?")));
    ASSERT_EQ(m_client->sentMessages().size(), 1);
    EXPECT_EQ(m_client->sentMessages().first()->text(), QStringLiteral("are you there?"));
    EXPECT_TRUE(send(kPlain, m_bert, QStringLiteral("now?")));
    EXPECT_EQ(sentSignals, 1);

    logInAgain();
    const QList<ZuNetMessage*> kept = m_client->sentMessages();
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept.first()->text(), QStringLiteral("are you there?"));
    EXPECT_EQ(kept.first()->m_id, 0u);
    EXPECT_GT(kept.first()->m_date, 0);
    EXPECT_GT(kept.last()->m_id, 0u);

    // Delivered at last, in a later session: one copy, with the service's id.
    EXPECT_TRUE(send(kPlain, m_bert, QStringLiteral("are you there?")));
    const QList<ZuNetMessage*> sent = m_client->sentMessages();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.first()->text(), QStringLiteral("now?"));
    EXPECT_EQ(sent.last()->text(), QStringLiteral("are you there?"));
    EXPECT_GT(sent.last()->m_id, 0u);
    // Only the delivered ones reached bert.
    const QStringList heard = m_peer.command(QStringLiteral("poll"));
    EXPECT_EQ(heard, (QStringList{QStringLiteral("message 1 %1 now?").arg(m_anna),
                                  QStringLiteral("message 1 %1 are you there?").arg(m_anna)}));
}

// The buddy list is read at log-in; what the other user does to the
// friendship reaches it with the notice, without a new log-in.
TEST_F(SocialTest, TheOtherSidesAnswersReachTheBuddyListAtOnce)
{
    EXPECT_TRUE(m_client->buddies().isEmpty());
    // Known before the friendship, as a search finds him: online unknown.
    ZuMediaProjectBuddy* known = m_client->buddyById(m_bert);
    ASSERT_NE(known, nullptr);
    EXPECT_FALSE(known->m_online);
    int listChanges = 0;
    QObject::connect(m_client.get(), &ZuMediaProjectClient::buddiesListChanged, [&listChanges] { ++listChanges; });

    makeFriends();
    ASSERT_EQ(m_client->buddies().size(), 1);
    ZuMediaProjectBuddy* bert = m_client->buddies().first();
    EXPECT_EQ(bert, known);
    EXPECT_EQ(bert->m_love12, 1);
    EXPECT_EQ(bert->m_love21, 1);
    EXPECT_TRUE(bert->m_online);
    EXPECT_EQ(listChanges, 1);

    // bert ends it: the record stays, the friendship goes.
    ASSERT_EQ(m_peer.command(QStringLiteral("act 12 %1").arg(m_anna)), QStringList{QStringLiteral("result 1")});
    poll();
    EXPECT_TRUE(m_client->buddies().isEmpty());
    ASSERT_EQ(m_client->knownUserById(m_bert), bert);
    EXPECT_EQ(bert->m_love12, 0);
    EXPECT_EQ(bert->m_love21, 0);

    // bert asks again: his record says he asked.
    ASSERT_EQ(m_peer.command(QStringLiteral("act 9 %1").arg(m_anna)), QStringList{QStringLiteral("result 1")});
    poll();
    ASSERT_EQ(m_client->buddies(), QList<ZuMediaProjectBuddy*>{bert});
    EXPECT_EQ(bert->m_love12, 1);
    EXPECT_EQ(bert->m_love21, 0);
    EXPECT_TRUE(bert->m_initiator);
    // The user's record read alone says so as well.
    bert->m_initiator = false;
    EXPECT_EQ(m_client->userInfoById(m_bert), bert);
    EXPECT_TRUE(bert->m_initiator);
}

// Several notices in one poll read the list once, before any is announced.
TEST_F(SocialTest, OnePollOfFriendshipNoticesReadsTheBuddyListOnce)
{
    makeFriends();
    ZuMediaProjectBuddy* bert = m_client->buddyById(m_bert);
    ASSERT_NE(bert, nullptr);
    // bert ends the friendship, asks again, ends it and asks once more.
    for (const int action : {12, 9, 12, 9})
        ASSERT_EQ(m_peer.command(QStringLiteral("act %1 %2").arg(action).arg(m_anna)),
                  QStringList{QStringLiteral("result 1")});
    m_service.service().log().clear();
    m_received.clear();
    int askedWhenAnnounced = -1;
    QObject::connect(m_client.get(), &ZuMediaProjectClient::messageReceived, m_client.get(),
                     [&askedWhenAnnounced, bert] {
                         if (askedWhenAnnounced < 0)
                             askedWhenAnnounced = bert->m_initiator ? 1 : 0;
                     });
    poll();
    EXPECT_EQ(m_received.size(), 4);
    EXPECT_EQ(requestsOf(QStringLiteral("buddies")), 1);
    EXPECT_EQ(askedWhenAnnounced, 1) << "the first message is announced with the list as it is now";
    ASSERT_EQ(m_client->buddies(), QList<ZuMediaProjectBuddy*>{bert});
    EXPECT_EQ(bert->m_love12, 1);
    EXPECT_EQ(bert->m_love21, 0);
}

TEST_F(SocialTest, UsersTheServiceDoesNotKnowAreAskedForOncePerSession)
{
    constexpr quint64 kNobody = 987654;
    m_service.service().log().clear();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_client->buddyById(kNobody), nullptr);
    EXPECT_EQ(m_client->nameOfBuddy(kNobody), QString());
    EXPECT_EQ(requestsOf(QStringLiteral("userbyid")), 1);
    // A user the service gives is asked for once, then known.
    EXPECT_NE(m_client->buddyById(m_bert), nullptr);
    EXPECT_NE(m_client->buddyById(m_bert), nullptr);
    EXPECT_EQ(requestsOf(QStringLiteral("userbyid")), 2);

    logInAgain();
    EXPECT_EQ(m_client->buddyById(kNobody), nullptr);
    EXPECT_EQ(requestsOf(QStringLiteral("userbyid")), 3);
}

// A look-up of a sender that failed on its way, or that the service could
// not carry out, is tried again at the next need; only a service that knows
// no such user makes the client stop asking for the session.
TEST_F(SocialTest, FailedLookUpsOfASenderAreTriedAgain)
{
    const auto fault = [](bool cut, const char* error) {
        CloudFault f;
        // The answer breaks off after its headers.
        f.cutAfterBytes = cut ? 0 : -1;
        f.errorText = QLatin1String(error);
        f.remaining = 1;
        return f;
    };
    const struct
    {
        const char* name;
        CloudFault fault;
        bool found;
        int requests;
    } cases[] = {
        {"the connection broke", fault(true, ""), true, 2},
        {"the service failed", fault(false, "550 The service could not carry out the request."), true, 2},
        {"the service knows no such user", fault(false, "544 Not found."), false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logInAgain();
        m_service.service().log().clear();
        m_service.service().faults().set(QStringLiteral("userbyid"), c.fault);
        EXPECT_EQ(m_client->nameOfBuddy(m_bert), QString());
        EXPECT_EQ(m_client->nameOfBuddy(m_bert), c.found ? QStringLiteral("bert") : QString());
        EXPECT_EQ(requestsOf(QStringLiteral("userbyid")), c.requests);
    }
}

TEST_F(SocialTest, ChatsBothWays)
{
    const quint64 chat = m_client->createChat(QStringLiteral("room"), 0);
    ASSERT_GT(chat, 0u);
    EXPECT_TRUE(m_client->postChatLine(chat, QStringLiteral("hello")));
    EXPECT_EQ(m_peer.command(QStringLiteral("line %1 hi there").arg(chat)), QStringList{QStringLiteral("result 1")});
    const QStringList lines{QStringLiteral("anna: hello"), QStringLiteral("bert: hi there")};
    EXPECT_EQ(m_client->chatEntries(chat, 100), lines);
    EXPECT_EQ(m_peer.command(QStringLiteral("entries %1").arg(chat)),
              (QStringList{QStringLiteral("entry anna: hello"), QStringLiteral("entry bert: hi there")}));
    EXPECT_EQ(m_client->chatEntries(chat, 1), QStringList{QStringLiteral("bert: hi there")});
    EXPECT_EQ(m_peer.command(QStringLiteral("chats")), QStringList{QStringLiteral("chat %1 room").arg(chat)});

    // A record stays the same across list refreshes.
    ZuNetChat* record = m_client->chatById(chat);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_name, QStringLiteral("room"));
    EXPECT_EQ(record->m_kind, QStringLiteral("Chat"));
    EXPECT_EQ(record->m_ownerId, m_anna);
    EXPECT_EQ(m_client->chats(), QList<ZuNetChat*>{record});
    EXPECT_EQ(m_client->chatById(chat + 1), nullptr);

    // Lines of a chat that does not exist are refused.
    EXPECT_FALSE(m_client->postChatLine(chat + 1, QStringLiteral("lost")));
    EXPECT_TRUE(m_client->chatEntries(chat + 1, 100).isEmpty());
}

TEST_F(SocialTest, RemovedBuddyLeavesEveryListAndViewsHearFirst)
{
    makeFriends();
    logInAgain();
    ASSERT_EQ(m_client->buddies().size(), 1);
    QPointer<ZuMediaProjectBuddy> bert = m_client->buddies().first();
    ASSERT_EQ(m_client->searchUsers(QStringLiteral("bert")), QList<ZuMediaProjectBuddy*>{bert.data()});

    // A view holding a copy reads it when told of the change, then refreshes.
    QList<ZuMediaProjectBuddy*> shown = m_client->buddies();
    QStringList seen;
    QObject::connect(m_client.get(), &ZuMediaProjectClient::buddiesListChanged, [&] {
        for (ZuMediaProjectBuddy* buddy : qAsConst(shown))
            seen.append(buddy->m_name);
        shown = m_client->buddies();
    });
    int searchSignals = 0;
    QObject::connect(m_client.get(), &ZuMediaProjectClient::searchUsersListChanged, [&searchSignals] { ++searchSignals; });

    ASSERT_TRUE(send(kFriendshipEnded, m_bert, QString()));
    EXPECT_EQ(seen, QStringList{QStringLiteral("bert")});
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(searchSignals, 1);
    EXPECT_TRUE(m_client->searchUsersList().isEmpty());
    EXPECT_EQ(m_client->knownUserById(m_bert), nullptr);
    EXPECT_EQ(m_client->buddyInList(m_bert), nullptr);
    EXPECT_TRUE(orvanta::test::spinUntil([&] { return bert.isNull(); }));

    const QStringList heard = m_peer.command(QStringLiteral("poll"));
    EXPECT_TRUE(heard.contains(QStringLiteral("message 12 %1 anna has ended friendship with you.").arg(m_anna)))
        << heard.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m_peer.command(QStringLiteral("buddies")), QStringList());
    EXPECT_EQ(m_client->sentMessages().last()->text(), QStringLiteral("anna has ended friendship with you."));
}

// A file size limit in bert's program stands in for his full disk: a poll
// whose messages his inbox cache cannot hold keeps the old cache, says so
// once, and acknowledges none of them, so the service keeps them; with room
// again they are stored and acknowledged. Whether the cache fits Qt's 16
// KiB write buffer or not.
TEST_F(SocialTest, MessagesTheCacheCannotHoldAreNotAcknowledged)
{
    CloudStore& store = m_service.service().store();
    const struct
    {
        const char* name;
        int messages;
        int letters;
        qint64 room;
        bool aboveBuffer;
    } cases[] = {
        {"below the write buffer", 3, 40, 256, false},
        {"above the write buffer", 40, 600, 8 * 1024, true},
    };
    int stored = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(send(kPlain, m_bert, QStringLiteral("before")));
        m_peer.command(QStringLiteral("poll"));
        ++stored;
        const QStringList before = m_peer.command(QStringLiteral("cache"));
        ASSERT_EQ(before.size(), 1);
        ASSERT_EQ(before.first().section(QLatin1Char(' '), 2).toInt(), stored);
        for (int i = 0; i < c.messages; ++i)
            ASSERT_TRUE(send(kPlain, m_bert, QStringLiteral("%1 %2").arg(i).arg(QString(c.letters, QLatin1Char('m')))));

        const auto cannotWrite = [this] {
            // With the system's reason: the file size limit's.
            return m_peer.command(QStringLiteral("notices"))
                .count(QStringLiteral("notice 0 Can't write local file! %1").arg(QString::fromLocal8Bit(std::strerror(EFBIG))));
        };
        const int said = cannotWrite();
        ASSERT_EQ(m_peer.command(QStringLiteral("limit %1").arg(c.room)), QStringList{QStringLiteral("limited")});
        m_peer.command(QStringLiteral("poll"));
        m_peer.command(QStringLiteral("poll"));
        m_peer.command(QStringLiteral("limit off"));
        EXPECT_EQ(m_peer.command(QStringLiteral("cache")), before);
        EXPECT_EQ(cannotWrite() - said, 1) << "once for both polls";
        EXPECT_EQ(store.pendingMessages(qint64(m_bert), 0, 100).size(), c.messages);

        // Room again: stored, then acknowledged by the next poll.
        m_peer.command(QStringLiteral("poll"));
        m_peer.command(QStringLiteral("poll"));
        stored += c.messages;
        const QStringList after = m_peer.command(QStringLiteral("cache"));
        ASSERT_EQ(after.size(), 1);
        EXPECT_EQ(after.first().section(QLatin1Char(' '), 2).toInt(), stored);
        EXPECT_EQ(after.first().section(QLatin1Char(' '), 1, 1).toLongLong() > 16 * 1024, c.aboveBuffer)
            << after.first().toStdString();
        EXPECT_TRUE(store.pendingMessages(qint64(m_bert), 0, 100).isEmpty());
    }
}
