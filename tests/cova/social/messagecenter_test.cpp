// The message centre: registration and delivery, also while listeners come
// and go during a delivery, and the three date-ordered queries.
#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetmessage.h"
#include "cova/social/covamessagecenter.h"
#include "cova/social/icovamessagecenterlistener.h"
#include "framework/qguivalue.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

namespace {

// The ids differ from each other so that a mix-up of sender, receiver and project changes a
// result.
constexpr quint64 kUser = 10;
constexpr quint64 kBuddy = 20;
constexpr quint64 kOther = 30;
constexpr quint64 kProject = 500;

// A client whose lists and user id the test sets; it never talks to a service.
class ListClient : public ZuMediaProjectClient
{
public:
    // Built without a parent and with an empty address, as the tests need nothing but the lists
    // and the user id overridden below.
    ListClient()
        : ZuMediaProjectClient(nullptr, {}, 0, QStringLiteral("cova"))
    {
    }
    ~ListClient() override
    {
        // The threads call the overrides: they end before this part goes.
        stopThreads();
        // The client owns the messages made by add(). They may be deleted only after the threads
        // have ended, and a null entry appended by a test is harmless to qDeleteAll.
        qDeleteAll(m_received);
        qDeleteAll(m_sent);
    }

    // The list is a copy but the pointers in it are not: whoever gets them must not delete the
    // messages and must not use them after the client is gone.
    QList<ZuNetMessage*> receivedMessages() override { return m_received; }
    QList<ZuNetMessage*> sentMessages() override { return m_sent; }
    quint64 userId() const override { return kUser; }

    // The text is made from the date, so a message dated 100 reads "m100" and a list of texts
    // shows both which messages were picked and in what order. The first argument chooses the
    // received or the sent list.
    ZuNetMessage* add(bool received, int type, quint64 sender, quint64 receiver, qint64 date,
                      quint64 project = 0)
    {
        auto* message = new ZuNetMessage(type, sender, QStringLiteral("m%1").arg(date), receiver, project);
        message->m_date = date;
        (received ? m_received : m_sent).append(message);
        return message;
    }

    QList<ZuNetMessage*> m_received;
    QList<ZuNetMessage*> m_sent;
};

// Logs its deliveries and runs an action on each.
class Listener : public ICovaMessageCenterListener
{
public:
    // The log is held by reference and shared by the listeners of a test, so it records the order
    // of calls across them and not just within one.
    Listener(QStringList& log, const QString& name)
        : m_log(log), m_name(name)
    {
    }
    // Takes itself off the centre, so that deleting a listener, even in the middle of a delivery,
    // leaves no pointer to it there. ChangesDuringDelivery depends on this for its deleted
    // listener.
    virtual ~Listener()
    {
        if (m_center)
            m_center->removeListener(this);
    }

    void messageReceived(ZuNetMessage* message) override
    {
        // Logged before the action runs, so a listener that removes itself in its action still
        // shows the delivery. The message is used without a null check, so the centre has to hold
        // null messages back.
        m_log.append(m_name + QLatin1Char(':') + message->text());
        if (m_action)
            m_action();
    }

    QStringList& m_log;
    QString m_name;
    CovaMessageCenter* m_center = nullptr;
    std::function<void()> m_action;
};

class MessageCenterTest : public ::testing::Test
{
protected:
    // The centre is released while the client, a member of the fixture, still exists. The
    // listeners are locals of the test body and are gone by now, so their destructors have already
    // used the centre.
    void TearDown() override { m_center->release(); }

    // With registered set to false the listener still knows the centre. Its destructor then calls
    // removeListener() whether or not it was ever added, which the centre has to accept.
    std::unique_ptr<Listener> listener(const QString& name, bool registered = true)
    {
        auto made = std::make_unique<Listener>(m_log, name);
        made->m_center = m_center;
        if (registered)
            m_center->addListener(made.get());
        return made;
    }

    ZuNetMessage* deliver(const QString& text)
    {
        // Kept until the fixture ends, so the pointer handed out by the signal stays valid after
        // the delivery. The tests read the log straight after the emit, so listeners have to be
        // called before it returns.
        m_messages.push_back(std::make_unique<ZuNetMessage>(1, kBuddy, text, kUser, 0));
        emit m_client.messageReceived(m_messages.back().get());
        return m_messages.back().get();
    }

    QStringList texts(const QList<ZuNetMessage*>& messages)
    {
        QStringList result;
        for (const ZuNetMessage* message : messages)
            result.append(message->text());
        return result;
    }

    // Must be declared before the centre: members are initialised in order of declaration, and the
    // centre's initialiser takes the client's address.
    ListClient m_client;
    CovaMessageCenter* m_center = new CovaMessageCenter(nullptr, &m_client);
    QStringList m_log;
    std::vector<std::unique_ptr<ZuNetMessage>> m_messages;
};

TEST_F(MessageCenterTest, NodeAndValue)
{
    EXPECT_EQ(m_center->name(), QStringLiteral("CovaMessageCenter"));
    QGuiValue* value = m_center->valueById(CovaMessageCenter::kProjectValueId);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->name(), QStringLiteral("MessageCenterProject"));
    EXPECT_EQ(value->value(), 0.0);
    EXPECT_EQ(m_center->client(), &m_client);
}

TEST_F(MessageCenterTest, Registration)
{
    auto a = listener(QStringLiteral("a"));
    auto b = listener(QStringLiteral("b"));
    m_center->addListener(a.get()); // twice: one registration
    m_center->addListener(nullptr);
    deliver(QStringLiteral("1"));
    EXPECT_EQ(m_log, (QStringList{QStringLiteral("a:1"), QStringLiteral("b:1")}));

    m_center->removeListener(a.get());
    m_center->removeListener(a.get()); // not registered: nothing
    // Must reach no listener. A call to b would crash in Listener::messageReceived(), which reads
    // the text of the message.
    emit m_client.messageReceived(nullptr);
    deliver(QStringLiteral("2"));
    // The first two entries come from message 1, so only what was logged after the removal is
    // compared.
    EXPECT_EQ(m_log.mid(2), QStringList{QStringLiteral("b:2")});
}

// Removals during a delivery count at once: a listener removed or deleted
// by an earlier one is not called; one added counts from the next message.
TEST_F(MessageCenterTest, ChangesDuringDelivery)
{
    // The order of these calls is the order of delivery. "first" has to come before the listeners
    // it removes and deletes, otherwise they would already have been called when its action runs.
    auto first = listener(QStringLiteral("first"));
    auto self = listener(QStringLiteral("self"));
    auto removed = listener(QStringLiteral("removed"));
    auto deleted = listener(QStringLiteral("deleted"));
    auto last = listener(QStringLiteral("last"));
    auto added = listener(QStringLiteral("added"), false);
    first->m_action = [&] {
        m_center->removeListener(removed.get());
        deleted.reset();
        m_center->addListener(added.get());
        first->m_action = nullptr;
    };
    // A listener that removes itself during its own call must not make the centre skip the one
    // after it, so "last" has to appear in the first log.
    self->m_action = [&] { m_center->removeListener(self.get()); };

    deliver(QStringLiteral("1"));
    EXPECT_EQ(m_log, (QStringList{QStringLiteral("first:1"), QStringLiteral("self:1"), QStringLiteral("last:1")}));
    m_log.clear();
    // "self" is gone now and "added" is registered, at the end of the order because it was added
    // last.
    deliver(QStringLiteral("2"));
    EXPECT_EQ(m_log, (QStringList{QStringLiteral("first:2"), QStringLiteral("last:2"), QStringLiteral("added:2")}));
}

TEST_F(MessageCenterTest, ChatMessages)
{
    // The dates are added out of order and spread over both lists, so the result m100, m200, m300
    // needs a merge of received and sent messages followed by a sort.
    m_client.add(true, 1, kBuddy, kUser, 300);
    m_client.add(true, 1, kBuddy, kUser, 100);
    m_client.add(false, 1, kUser, kBuddy, 200);
    // Not part of the chat: a line to a third user, a project line, another
    // buddy's line, and a received line the user sent.
    m_client.add(true, 1, kBuddy, kOther, 150);
    m_client.add(true, 2, kBuddy, kUser, 160);
    m_client.add(true, 1, kOther, kUser, 170);
    m_client.add(true, 1, kUser, kBuddy, 180);
    // A null entry in the client's list has to be skipped by both queries below.
    m_client.m_received.append(nullptr);
    EXPECT_EQ(texts(m_center->chatMessages(kBuddy)),
              (QStringList{QStringLiteral("m100"), QStringLiteral("m200"), QStringLiteral("m300")}));
    // Unlike the chat, this query keeps the order of the client's list, hence m300 before m100. It
    // matches type, sender and receiver exactly, which drops 150, 160 and 170.
    EXPECT_EQ(texts(m_center->selectMessages(1, kBuddy, kUser, true)),
              (QStringList{QStringLiteral("m300"), QStringLiteral("m100")}));
}

// Dates compare unsigned: one with the high bit set is the latest.
TEST_F(MessageCenterTest, HighBitDateSortsLast)
{
    // As a signed number this date is negative, so a plain qint64 comparison would put it first
    // instead of last.
    m_client.add(true, 9, kBuddy, kUser, qint64(0x8000000000000001ull));
    m_client.add(true, 9, kBuddy, kUser, 5);
    m_client.add(true, 9, kBuddy, kUser, std::numeric_limits<qint64>::max());
    const QList<ZuNetMessage*> inbox = m_center->mailboxMessages(true, {});
    ASSERT_EQ(inbox.size(), 3);
    EXPECT_EQ(inbox.at(0)->m_date, 5);
    EXPECT_EQ(inbox.at(1)->m_date, std::numeric_limits<qint64>::max());
    EXPECT_EQ(inbox.at(2)->m_date, qint64(0x8000000000000001ull));
}

TEST_F(MessageCenterTest, MailboxMessages)
{
    const QList<int> excluded{1, 2, 5, 6};
    m_client.add(true, 16, kBuddy, kUser, 30);
    m_client.add(true, 1, kBuddy, kUser, 20);
    m_client.add(true, 9, kBuddy, kUser, 10);
    // Fails on two counts, an excluded type and the user as his own receiver. The next message has
    // a type that is not excluded, so it tests the second rule alone.
    m_client.add(false, 2, kUser, kUser, 40);
    m_client.add(false, 13, kUser, kUser, 50); // to himself
    m_client.add(false, 9, kUser, kBuddy, 60);
    EXPECT_EQ(texts(m_center->mailboxMessages(true, excluded)),
              (QStringList{QStringLiteral("m10"), QStringLiteral("m30")}));
    EXPECT_EQ(texts(m_center->mailboxMessages(false, excluded)), QStringList{QStringLiteral("m60")});
    // Even with no type excluded, the two messages the user sent to himself stay out of the
    // outbox, so that rule does not depend on the list of types.
    EXPECT_EQ(texts(m_center->mailboxMessages(false, {})), QStringList{QStringLiteral("m60")});
}

TEST_F(MessageCenterTest, ProjectMessages)
{
    // The date falls as the type rises: type 17 gets date 83 and type 2 gets date 98. Sorted by
    // date, the types therefore come out in descending order.
    for (int type : {1, 2, 7, 9, 13, 14, 15, 16, 17})
        m_client.add(true, type, kBuddy, kUser, 100 - type, kProject);
    m_client.add(true, 2, kBuddy, kUser, 1, kProject + 1);
    m_client.add(false, 2, kUser, kUser, 2, kProject);
    QStringList types;
    for (const ZuNetMessage* message : m_center->projectMessages(kProject))
        types.append(QString::number(message->m_type));
    // Types 1 and 9 are missing although they carry the project's id. The line of the next project
    // and the one from the sent list are left out as well.
    EXPECT_EQ(types, QString("17 16 15 14 13 7 2").split(QLatin1Char(' ')));
}

TEST(MessageCenter, WithoutClient)
{
    // Made without the fixture, which always supplies a client. Each query then has to give an
    // empty list, and the test releases the centre itself.
    CovaMessageCenter* center = new CovaMessageCenter(nullptr, nullptr);
    EXPECT_TRUE(center->chatMessages(kBuddy).isEmpty());
    EXPECT_TRUE(center->mailboxMessages(true, {}).isEmpty());
    EXPECT_TRUE(center->projectMessages(kProject).isEmpty());
    EXPECT_TRUE(center->selectMessages(1, kBuddy, kUser, false).isEmpty());
    center->release();
}

} // namespace
