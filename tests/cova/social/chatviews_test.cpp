// The chat panels against the local service, logged in as alice with bob
// writing to her: the bubbles the message centre's lists give, their places
// and looks, what a typed line becomes, and the scroll-bar margin.
#include "support/cloudsession.h"
#include "support/testwait.h"

#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetmessage.h"
#include "cloudservice.h"
#include "controls/zuguiplaintextedit.h"
#include "cova/social/covafriendchatview.h"
#include "cova/social/covamessagecenter.h"
#include "cova/social/covamessageitem.h"
#include "cova/social/covamessagelistview.h"
#include "cova/social/covaprojectchatview.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "views/zumodelitem.h"

#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace orvanta::test;

namespace {

const QString kAlice = QLatin1String(CloudSession::kAlice);
const QString kBob = QLatin1String(CloudSession::kBob);
constexpr int kPanelWidth = 225;
constexpr int kPanelHeight = 476;
// 476 - 60 = 416. The editor takes the lowest 50 pixels, from y 426, so 10 pixels stay free
// between list and editor.
constexpr int kListHeight = kPanelHeight - 60;
constexpr int kGap = 5;
// Bubbles of the logged-in user start this far from the left; those of others start at 0.
constexpr int kOwnIndent = 20;
// Values of a message's m_type: this one is a line to a friend, the next a comment on a project.
constexpr int kBuddyChatLine = 1;
constexpr int kProjectChatLine = 2;
constexpr quint64 kNoProject = CovaProjectChatView::kNoProject;

// alice's client; names and sending can be made to misbehave.
class ChatClient : public ZuMediaProjectClient
{
public:
    using ZuMediaProjectClient::ZuMediaProjectClient;
    // The threads call the overrides: they end before this part goes.
    ~ChatClient() override { stopThreads(); }
    // A name put into m_names wins over the real one, which lets a test give bob a name that the
    // service does not know him by.
    QString nameOfBuddy(quint64 userId) override
    {
        return m_names.contains(userId) ? m_names.value(userId) : ZuMediaProjectClient::nameOfBuddy(userId);
    }
    // Counts each message handed over, whether or not it then fails, so a test can tell a line the
    // panel held back from one the client lost. The caller gives the message away here, which is
    // why the failing branch has to delete it.
    bool handleMessage(ZuNetMessage* message, bool act) override
    {
        ++m_handed;
        if (!m_fail)
            return ZuMediaProjectClient::handleMessage(message, act);
        // As a client that could not keep it.
        delete message;
        return false;
    }
    // As the service refusing the line: the client keeps it undelivered.
    bool sendMessage(ZuNetMessage* message) override
    {
        // With m_refuse set, the base class is not called at all, so nothing goes out. Unlike
        // m_fail this comes after the client has taken the message, and the line therefore remains
        // among its sent messages.
        return !m_refuse && ZuMediaProjectClient::sendMessage(message);
    }
    QHash<quint64, QString> m_names;
    bool m_fail = false;
    bool m_refuse = false;
    int m_handed = 0;
};

// Builds the exact sheet expected on a bubble's header, with the text colour running from top to
// bottom. The tests compare whole strings, so a change of spacing in the item's sheet breaks them
// too.
QString headerSheet(const char* top, const char* bottom)
{
    return QStringLiteral("QLabel {background: transparent;color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, "
                          "stop: 0 %1, stop: 1 %2);border: 0px solid transparent; border-radius: 0px;}")
        .arg(QLatin1String(top), QLatin1String(bottom));
}

// Alice's client is the one under test and can be told to fail. Bob's is a plain client that sends
// real messages through the service. The panels hang on alice's client and on the message centre,
// and show what the two hold.
class ChatViewsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_session = CloudSession::instance();
        ASSERT_NE(m_session, nullptr);
        m_aliceId = quint64(m_session->userId(kAlice));
        m_bobId = quint64(m_session->userId(kBob));
        m_handler = new ZuMediaProjectHandler(nullptr, nullptr);
        m_alice = std::make_unique<ChatClient>(nullptr, QStringList{m_session->service().serviceAddress()},
                                               m_session->service().port(), QStringLiteral("cova"));
        ASSERT_TRUE(logIn(m_alice.get(), kAlice));
        // Lines of earlier tests: polled, read in, then forgotten.
        pollOnce(m_alice.get());
        // The two lists are asked for although their results are dropped, so that what the poll
        // brought in is there to be forgotten by clearMessages(). The asserts below make sure each
        // test starts without old lines.
        m_alice->receivedMessages();
        m_alice->sentMessages();
        m_alice->clearMessages(true, true);
        ASSERT_TRUE(m_alice->receivedMessages().isEmpty());
        ASSERT_TRUE(m_alice->sentMessages().isEmpty());
        m_bob = m_session->makeClient();
        ASSERT_TRUE(logIn(m_bob.get(), kBob));
        // Built once alice is logged in and her old lines are gone, so the centre starts from an
        // empty client.
        m_center = std::make_unique<CovaMessageCenter>(nullptr, m_alice.get());
        // The owner's sheet: no frame round the scroll area.
        m_page.setStyleSheet(QStringLiteral("background-color: rgb(37, 40, 45); border: 0px solid black;"));
        m_page.resize(kPanelWidth, kPanelHeight);
        // The page has to be shown, because a child widget only counts as visible when its parents
        // are, and the tests ask bubbles and scroll bars for that.
        m_page.show();
    }

    // Takes things down in the reverse order of use: panels hold raw pointers to the centre and to
    // alice's client, and the centre holds one to the client. Any other order would leave a
    // pointer to something already deleted.
    void TearDown() override
    {
        m_panels.clear();
        m_center.reset();
        m_bob.reset();
        m_alice.reset();
        delete m_handler;
    }

    // Builds a panel on the shared page and keeps it alive until TearDown(). Null for the centre
    // means the fixture's own one, so a panel that really has no centre must be built directly.
    template <typename Panel>
    Panel* panel(int height = kPanelHeight, CovaMessageCenter* center = nullptr)
    {
        auto* made = new Panel(&m_page, m_alice.get(), center ? center : m_center.get(), kPanelWidth, height);
        // The panel has two possible owners, m_panels and its Qt parent. That works as long as the
        // panel is deleted first, since a deleted child removes itself from its parent.
        m_panels.emplace_back(made);
        made->show();
        return made;
    }
    CovaFriendChatView* chatWithBob(int height = kPanelHeight)
    {
        CovaFriendChatView* chat = panel<CovaFriendChatView>(height);
        setFriend(chat, m_bobId);
        return chat;
    }
    // Through a row the view does not keep.
    static void setFriend(CovaFriendChatView* chat, quint64 id)
    {
        auto* row = new ZuModelItem(nullptr);
        row->setId(qint64(id));
        chat->setFriend(row);
        // The row's reference is dropped at once, so a view that held on to the bare pointer would
        // be left with a dead row.
        row->release();
    }

    // Sends a real line from bob to alice, with project id 0. It is on the service afterwards, and
    // alice's panels learn of it only at her next poll. The ASSERT leaves just this helper when it
    // fails, not the calling test.
    void bobSays(const QString& text)
    {
        ASSERT_TRUE(m_bob->handleMessage(new ZuNetMessage(kBuddyChatLine, m_bobId, text, m_aliceId, 0), true));
    }
    // Replaces whatever the editor holds and presses Return, which is how a user sends a line.
    static void type(CovaMessagesBaseView* chat, const QString& text)
    {
        chat->editor()->setPlainText(text);
        QTest::keyClick(chat->editor(), Qt::Key_Return);
    }
    // Reads the labels on screen from top to bottom, so that a test compares what is shown and not
    // the messages behind it.
    static QStringList bubbleTexts(CovaMessagesBaseView* chat)
    {
        QStringList texts;
        for (CovaMessageItem* item : chat->listView()->items())
            texts.append(item->textLabel()->text());
        return texts;
    }
    static QStringList texts(const QList<ZuNetMessage*>& messages)
    {
        QStringList result;
        for (const ZuNetMessage* message : messages)
            result.append(message->text());
        return result;
    }
    // Running total of send requests, to be compared before and after a step.
    int sends() { return m_session->requests(QStringLiteral("sendmessage")); }

    CloudSession* m_session = nullptr;
    quint64 m_aliceId = 0;
    quint64 m_bobId = 0;
    QPointer<ZuMediaProjectHandler> m_handler;
    std::unique_ptr<ChatClient> m_alice;
    std::unique_ptr<ZuMediaProjectClient> m_bob;
    std::unique_ptr<CovaMessageCenter> m_center;
    QWidget m_page;
    // Declared after m_page on purpose: members are destroyed in reverse order, so even without
    // TearDown() the panels would go before the page that is their parent.
    std::vector<std::unique_ptr<CovaMessagesBaseView>> m_panels;
};

// A new panel has no friend and no project, yet is fully laid out. The list fills the scroll area
// exactly, 225 by 416, so no bar is needed while it is empty.
TEST_F(ChatViewsTest, ThePanelIsBuiltToItsSize)
{
    CovaFriendChatView* chat = panel<CovaFriendChatView>();
    EXPECT_EQ(chat->size(), QSize(kPanelWidth, kPanelHeight));
    EXPECT_EQ(chat->scrollArea()->pos(), QPoint(0, 0));
    EXPECT_EQ(chat->scrollArea()->minimumSize(), QSize(kPanelWidth, kListHeight));
    EXPECT_EQ(chat->scrollArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(chat->scrollArea()->widget(), chat->listView());
    EXPECT_EQ(chat->listView()->size(), QSize(kPanelWidth, kListHeight));
    EXPECT_EQ(chat->listView()->font().pixelSize(), 11);
    // The margin without a scroll bar. It leaves 225 - 20 = 205 pixels for a bubble, and the
    // scroll bar tests start from this value.
    EXPECT_EQ(chat->listView()->rightMargin(), 20);
    EXPECT_EQ(chat->editor()->geometry(), QRect(0, kPanelHeight - 50, kPanelWidth, 50));
    EXPECT_EQ(chat->editor()->placeholderText(), QStringLiteral("Type text here"));
    EXPECT_EQ(chat->editor()->maxLength(), 500);
    EXPECT_EQ(chat->editor()->font().pixelSize(), 11);
    EXPECT_EQ(chat->friendId(), 0u);
    EXPECT_EQ(panel<CovaProjectChatView>()->projectId(), kNoProject);
}

// Both directions meet in one list: alice's own line comes from what she sent and bob's two from
// the poll. The panel must show them in the order the message centre gives.
TEST_F(ChatViewsTest, BubblesStackTheCentresChatLinesAfterAPoll)
{
    CovaFriendChatView* chat = chatWithBob();
    bobSays(QStringLiteral("hello alice"));
    type(chat, QStringLiteral("hi bob"));
    EXPECT_TRUE(chat->editor()->toPlainText().isEmpty());
    bobSays(QStringLiteral("a longer line from bob that wraps over more than one line of the bubble"));
    pollOnce(m_alice.get());

    // The centre's list is the reference for number, order and sender, so the loop below can walk
    // lines and bubbles by the same index.
    const QList<ZuNetMessage*> lines = m_center->chatMessages(m_bobId);
    ASSERT_EQ(lines.size(), 3);
    ASSERT_EQ(bubbleTexts(chat), texts(lines));
    const QList<CovaMessageItem*>& items = chat->listView()->items();
    // Running top edge of the next bubble. Each one adds its height and a gap of 5, so a first
    // bubble 40 high would put the second at y 45.
    int y = 0;
    for (int i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        CovaMessageItem* item = items.at(i);
        const bool own = lines.at(i)->m_senderId == m_aliceId;
        EXPECT_EQ(item->isFromOtherUser(), !own);
        // Own bubbles are moved right by 20 and keep the same width of 205, so they end exactly at
        // the panel's edge, 20 + 205 = 225.
        EXPECT_EQ(item->pos(), QPoint(own ? kOwnIndent : 0, y));
        EXPECT_EQ(item->width(), kPanelWidth - 20);
        EXPECT_EQ(item->headerLabel()->width(), kPanelWidth - 20);
        EXPECT_EQ(item->headerLabel()->text(), own ? kAlice : kBob);
        EXPECT_EQ(item->headerLabel()->styleSheet(),
                  own ? headerSheet("#0ddbd8", "#0dbdba") : headerSheet("#cf8e2c", "#cf700e"));
        EXPECT_EQ(item->headerLabel()->font().pixelSize(), 9);
        EXPECT_TRUE(item->headerLabel()->font().bold());
        EXPECT_EQ(item->textLabel()->styleSheet(),
                  QStringLiteral("QLabel {background: transparent; color: #f0f0f0; border: 0px solid "
                                 "transparent; border-radius: 0px;}"));
        EXPECT_TRUE(item->textLabel()->wordWrap());
        EXPECT_EQ(item->styleSheet(), QStringLiteral("CovaMessageItem {background: rgb(47, 56, 65); color: "
                                                     "#000000; border: 2px solid rgb(47, 56, 65); "
                                                     "border-radius: 4px;}"));
        EXPECT_TRUE(item->isVisible());
        // Tall enough for its wrapped text.
        EXPECT_GE(item->textLabel()->height(), item->textLabel()->heightForWidth(item->textLabel()->width()));
        y += item->height() + kGap;
    }
    // The height of the content includes the gap below the last bubble, because y was moved on
    // after that one as well.
    EXPECT_EQ(chat->listView()->contentHeight(), y);
    // The last line is the long one, which has to wrap within 205 pixels, so its bubble must be
    // taller than that of the short first line.
    EXPECT_GT(items.last()->height(), items.first()->height());
}

// Names and texts come from other users, so neither may be read as rich text. The name is set
// through m_names to have tags in it.
TEST_F(ChatViewsTest, MarkupInNamesAndTextsIsShownLiterally)
{
    m_alice->m_names.insert(m_bobId, QStringLiteral("<b>x</b>"));
    CovaMessageListView list(nullptr, m_alice.get(), kPanelWidth, kListHeight);
    // The message lives on the stack, so the list may read it but must not take ownership or
    // delete it.
    ZuNetMessage line(kBuddyChatLine, m_bobId, QStringLiteral("<img src=file:x.png>"), m_aliceId, 0);
    list.addMessage(&line);
    ASSERT_EQ(list.items().size(), 1);
    const CovaMessageItem* item = list.items().first();
    for (const QLabel* label : {item->headerLabel(), item->textLabel()})
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(item->headerLabel()->text(), QStringLiteral("<b>x</b>"));
    EXPECT_EQ(item->textLabel()->text(), QStringLiteral("<img src=file:x.png>"));
}

// A line can fail for want of text or for want of a valid friend, and both are caught before the
// client is handed anything. The editor keeps what was typed, and no bubble appears.
TEST_F(ChatViewsTest, ALineWithoutAFriendOrTextIsNotSent)
{
    struct Case
    {
        const char* what;
        bool withFriend;
        quint64 friendId;
        QString text;
        bool canBuild;
    };
    const Case cases[] = {
        {"an empty line", true, m_bobId, QString(), true},
        {"no friend yet", false, 0, QStringLiteral("anyone?"), false},
        {"a friend id 0", true, 0, QStringLiteral("nobody"), false},
        {"the user's own id", true, m_aliceId, QStringLiteral("myself"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CovaFriendChatView* chat = panel<CovaFriendChatView>();
        if (c.withFriend)
            setFriend(chat, c.friendId);
        const int before = sends();
        type(chat, c.text);
        EXPECT_EQ(m_alice->m_handed, 0);
        EXPECT_EQ(sends(), before);
        EXPECT_TRUE(chat->listView()->items().isEmpty());
        EXPECT_EQ(chat->editor()->toPlainText(), c.text);
        // The caller owns what createMessage() returns. Null means that the panel has nobody to
        // send to.
        std::unique_ptr<ZuNetMessage> built(chat->createMessage(QStringLiteral("x")));
        EXPECT_EQ(built != nullptr, c.canBuild);
    }
}

// The same typed text becomes a different message depending on the panel. A line to a friend names
// bob as receiver and project 0, while a comment names alice herself as receiver and carries the
// project's id.
TEST_F(ChatViewsTest, WhatATypedLineBecomes)
{
    const quint64 project = quint64(m_session->projectId());
    struct Case
    {
        const char* what;
        bool projectChat;
        quint64 id;
        bool built;
        int type;
        quint64 receiver;
        quint64 projectId;
    };
    const Case cases[] = {
        {"a chat line to bob", false, m_bobId, true, kBuddyChatLine, m_bobId, 0},
        {"a comment on the project", true, project, true, kProjectChatLine, m_aliceId, project},
        {"no project", true, kNoProject, false, 0, 0, 0},
        {"project id 0", true, 0, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CovaMessagesBaseView* chat = nullptr;
        if (c.projectChat) {
            auto* projectChat = panel<CovaProjectChatView>();
            projectChat->setProjectId(c.id);
            chat = projectChat;
        } else {
            auto* friendChat = panel<CovaFriendChatView>();
            setFriend(friendChat, c.id);
            chat = friendChat;
        }
        std::unique_ptr<ZuNetMessage> message(chat->createMessage(QStringLiteral("line")));
        // Fatal on purpose: an unexpected null must stop the test before the fields are read. An
        // expected null leaves the loop round at the check below.
        ASSERT_EQ(message != nullptr, c.built);
        if (!message)
            continue;
        EXPECT_EQ(message->m_type, c.type);
        EXPECT_EQ(message->m_senderId, m_aliceId);
        EXPECT_EQ(message->m_receiverId, c.receiver);
        EXPECT_EQ(message->m_projectId, c.projectId);
        EXPECT_EQ(message->text(), QStringLiteral("line"));
    }
}

// When the client reports failure, the typed line must not be lost. It stays in the editor, and no
// bubble shows, as the client holds no message to show.
TEST_F(ChatViewsTest, AFailedSendKeepsTheLineAndShowsWhatTheClientHolds)
{
    CovaFriendChatView* chat = chatWithBob();
    m_alice->m_fail = true;
    type(chat, QStringLiteral("lost"));
    EXPECT_EQ(m_alice->m_handed, 1);
    EXPECT_EQ(chat->editor()->toPlainText(), QStringLiteral("lost"));
    EXPECT_TRUE(chat->listView()->items().isEmpty());

    // Sent the second time: the bubble shows, the editor empties.
    m_alice->m_fail = false;
    // Only Return is pressed, with no new typing, to prove that the text kept in the editor is
    // what gets sent.
    QTest::keyClick(chat->editor(), Qt::Key_Return);
    EXPECT_EQ(bubbleTexts(chat), QStringList{QStringLiteral("lost")});
    EXPECT_TRUE(chat->editor()->toPlainText().isEmpty());
}

// The user's own comment shows once: from the sent line until the service
// hands it back, then from the received copy.
TEST_F(ChatViewsTest, ASentProjectLineShowsOnceBeforeAndAfterItComesBack)
{
    auto* chat = panel<CovaProjectChatView>();
    chat->setProjectId(quint64(m_session->projectId()));
    const int before = sends();
    type(chat, QStringLiteral("nice mix"));
    // The line goes out while the key press is handled, so no poll is needed before the request is
    // counted.
    EXPECT_EQ(sends(), before + 1);
    EXPECT_TRUE(chat->editor()->toPlainText().isEmpty());
    ASSERT_EQ(bubbleTexts(chat), QStringList{QStringLiteral("nice mix")});
    EXPECT_EQ(chat->listView()->items().first()->pos(), QPoint(kOwnIndent, 0));
    EXPECT_FALSE(chat->listView()->items().first()->isUndelivered());

    // updateMessages() rebuilds the list from the messages the client holds. Running it both
    // before and after the poll shows that neither the sent line alone nor sent and received copy
    // together give a second bubble.
    chat->updateMessages();
    EXPECT_EQ(bubbleTexts(chat), QStringList{QStringLiteral("nice mix")});
    // A comment has its own sender as receiver, so this poll brings the line back to alice and the
    // client now has two copies of it.
    pollOnce(m_alice.get());
    EXPECT_EQ(bubbleTexts(chat), QStringList{QStringLiteral("nice mix")});
    chat->updateMessages();
    EXPECT_EQ(bubbleTexts(chat), QStringList{QStringLiteral("nice mix")});
}

// A line the service refuses shows once, marked, whatever the tries; sent
// at last, it shows once and unmarked.
TEST_F(ChatViewsTest, ARefusedLineShowsOnceMarkedAndARetryAddsNoCopy)
{
    // Both kinds of panel are put through the same steps. The first round's panel stays alive in
    // m_panels during the second, so it goes on listening while the project chat is tested.
    for (const bool projectChat : {false, true}) {
        SCOPED_TRACE(projectChat ? "project chat" : "friend chat");
        // Forgets the first round's lines, as the checks below expect exactly one sent message.
        m_alice->clearMessages(true, true);
        CovaMessagesBaseView* chat = nullptr;
        if (projectChat) {
            auto* comments = panel<CovaProjectChatView>();
            comments->setProjectId(quint64(m_session->projectId()));
            chat = comments;
        } else {
            chat = chatWithBob();
        }
        m_alice->m_refuse = true;
        // The first try types the line. The other two only press Return, as the refused text is
        // still in the editor, and must renew the one undelivered line and not pile up more.
        for (int attempt = 0; attempt < 3; ++attempt) {
            SCOPED_TRACE(attempt);
            if (attempt == 0)
                type(chat, QStringLiteral("lost"));
            else
                QTest::keyClick(chat->editor(), Qt::Key_Return);
            ASSERT_EQ(bubbleTexts(chat), QStringList{QStringLiteral("lost")});
            // Fetched anew on each try, because a rebuild may have deleted the bubble of the try
            // before.
            CovaMessageItem* bubble = chat->listView()->items().first();
            EXPECT_TRUE(bubble->isUndelivered());
            ASSERT_NE(bubble->undeliveredLabel(), nullptr);
            EXPECT_EQ(bubble->undeliveredLabel()->text(), QStringLiteral("Not delivered"));
            // The mark fits inside the bubble.
            EXPECT_LE(bubble->undeliveredLabel()->geometry().bottom(), bubble->height());
            EXPECT_EQ(chat->editor()->toPlainText(), QStringLiteral("lost"));
            // The client's own list must hold one entry too. If each try added a message there,
            // hiding the copies in the panel would only cover it up.
            EXPECT_EQ(texts(m_alice->sentMessages()), QStringList{QStringLiteral("lost")});
        }

        // Now the same line is accepted: its bubble loses the mark, the editor empties, and the
        // client still holds a single message for all four tries.
        m_alice->m_refuse = false;
        QTest::keyClick(chat->editor(), Qt::Key_Return);
        ASSERT_EQ(bubbleTexts(chat), QStringList{QStringLiteral("lost")});
        EXPECT_FALSE(chat->listView()->items().first()->isUndelivered());
        EXPECT_TRUE(chat->editor()->toPlainText().isEmpty());
        EXPECT_EQ(texts(m_alice->sentMessages()), QStringList{QStringLiteral("lost")});
        pollOnce(m_alice.get());
        EXPECT_EQ(bubbleTexts(chat), QStringList{QStringLiteral("lost")});
    }
}

// The view remembers the friend's id alone. Rows may come and go with the friends list, so a null
// row must leave the current chat as it is.
TEST_F(ChatViewsTest, TheFriendIsKeptByIdNotByRow)
{
    CovaFriendChatView* chat = chatWithBob();
    bobSays(QStringLiteral("still there?"));
    pollOnce(m_alice.get());
    chat->setFriend(nullptr);
    EXPECT_EQ(chat->friendId(), m_bobId);
    chat->updateMessages();
    EXPECT_EQ(bubbleTexts(chat), QStringList{QStringLiteral("still there?")});

    // Another friend: bob's lines go.
    setFriend(chat, m_aliceId + m_bobId);
    EXPECT_TRUE(chat->listView()->items().isEmpty());
}

// Tells apart what rebuilds the bubbles and what only adds to them. A loaded project and a log-out
// replace or remove them, while a new line is appended and leaves the existing bubbles alone.
TEST_F(ChatViewsTest, RebuildsFollowLoadedProjectsAndLogInAndLinesAppend)
{
    CovaFriendChatView* chat = chatWithBob();
    bobSays(QStringLiteral("one"));
    pollOnce(m_alice.get());
    ASSERT_EQ(chat->listView()->items().size(), 1);
    // A QPointer turns null when its object is deleted, which makes it a simple detector for
    // rebuilds: still set means the same bubble, null means it was replaced.
    QPointer<CovaMessageItem> bubble = chat->listView()->items().first();

    // The signal also comes without a project; the panel must ignore that and keep its bubbles.
    emit m_handler->projectLoaded(nullptr);
    EXPECT_FALSE(bubble.isNull());
    auto* project = new ZuMediaProject;
    emit m_handler->projectLoaded(project);
    // Drops the reference that came with creating the project, so it does not outlive its use
    // here.
    project->release();
    EXPECT_TRUE(bubble.isNull());
    ASSERT_EQ(chat->listView()->items().size(), 1);

    // A message about something else leaves the bubbles; bob's next line
    // joins them at the bottom.
    bubble = chat->listView()->items().first();
    // A comment on project 7 has nothing to do with the chat with bob, although he is its sender.
    // It is given straight to the centre, so no request and no poll are involved.
    ZuNetMessage other(kProjectChatLine, m_bobId, QStringLiteral("x"), m_aliceId, 7);
    m_center->messageReceived(&other);
    EXPECT_FALSE(bubble.isNull());
    bobSays(QStringLiteral("two"));
    pollOnce(m_alice.get());
    EXPECT_FALSE(bubble.isNull());
    EXPECT_EQ(bubbleTexts(chat), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    // The second bubble sits directly under the first, at its height plus the gap of 5, which
    // shows it was placed without laying out the list again from new bubbles.
    EXPECT_EQ(chat->listView()->items().last()->y(), bubble->height() + kGap);

    // Logged out: the panel empties.
    m_alice->logout();
    EXPECT_TRUE(chat->listView()->items().isEmpty());
    chat->updateMessages();
    EXPECT_TRUE(chat->listView()->items().isEmpty());
    // The emptied list keeps the full height of the scroll area and does not collapse to the
    // height of its content.
    EXPECT_EQ(chat->listView()->size(), QSize(kPanelWidth, kListHeight));
}

// A panel registers with the centre it is given and has to sign off when it is deleted. Otherwise
// the centre would call into a deleted object at the next message.
TEST_F(ChatViewsTest, APanelLeavesTheCentreItListensTo)
{
    CovaMessageCenter otherCenter(nullptr, m_alice.get());
    bobSays(QStringLiteral("one"));
    pollOnce(m_alice.get());
    {
        // Without a centre: never rebuilt, nothing registered.
        CovaFriendChatView deaf(nullptr, m_alice.get(), nullptr, kPanelWidth, kPanelHeight);
        setFriend(&deaf, m_bobId);
        EXPECT_TRUE(deaf.listView()->items().isEmpty());
    }
    {
        // This panel listens to a second centre on the same client, and shows bob's earlier line
        // as soon as the friend is set. The inner block deletes it while that centre is still
        // alive, which is the case under test.
        CovaFriendChatView chat(nullptr, m_alice.get(), &otherCenter, kPanelWidth, kPanelHeight);
        setFriend(&chat, m_bobId);
        EXPECT_EQ(bubbleTexts(&chat), QStringList{QStringLiteral("one")});
    }
    // The deleted panels hear nothing more (the sanitizer build would see it).
    ZuNetMessage line(kBuddyChatLine, m_bobId, QStringLiteral("x"), m_aliceId, 0);
    // Both centres are given a message of the very kind the deleted panels would have reacted to.
    otherCenter.messageReceived(&line);
    m_center->messageReceived(&line);
}

// The right margin has three values here: 20 before a bar was ever shown, 34 while the 12-pixel
// bar is visible, and 22 once it has gone. For a list 225 wide that means bubbles of 205, 191 and
// 203 pixels.
TEST_F(ChatViewsTest, TheScrollBarNarrowsEveryBubble)
{
    // A short list with a 12-pixel bar.
    CovaFriendChatView* chat = chatWithBob(200);
    QScrollBar* bar = chat->scrollArea()->verticalScrollBar();
    bar->setStyleSheet(QStringLiteral("QScrollBar:vertical { width: 12px; }"));
    const int listWidth = chat->listView()->width();
    // std::all_of is true for an empty range, so the list is checked for bubbles first; otherwise
    // the wait below could end before any had been added.
    auto allBubblesAre = [chat](int width) {
        const QList<CovaMessageItem*>& items = chat->listView()->items();
        return !items.isEmpty()
               && std::all_of(items.begin(), items.end(), [width](CovaMessageItem* item) { return item->width() == width; });
    };

    // At a panel height of 200 the list has only 140 pixels to show, and six bubbles with their
    // gaps need more, so the bar must appear.
    for (int i = 0; i < 6; ++i)
        bobSays(QStringLiteral("line %1").arg(i));
    pollOnce(m_alice.get());
    // The bar becomes visible and the bubbles are narrowed as events are processed, so both are
    // waited for together.
    ASSERT_TRUE(spinUntil([&] { return bar->isVisible() && allBubblesAre(listWidth - 34); }))
        << bar->isVisible() << " " << chat->listView()->rightMargin();
    EXPECT_EQ(chat->listView()->rightMargin(), 34);
    EXPECT_EQ(bar->width(), 12);
    // Scrolled to the newest line.
    EXPECT_EQ(bar->value(), bar->maximum());
    // Without this the check above would prove little, since value and maximum are also equal when
    // both are 0 and there is nothing to scroll.
    EXPECT_GT(bar->maximum(), 0);

    // Forgotten lines: the list shrinks back, the bar goes.
    m_alice->clearMessages(true, true);
    // Clearing the client's messages is followed by an explicit update, which rebuilds the list
    // from what is left, here nothing.
    chat->updateMessages();
    ASSERT_TRUE(spinUntil([&] { return !bar->isVisible() && chat->listView()->rightMargin() == 22; }));
    bobSays(QStringLiteral("short"));
    pollOnce(m_alice.get());
    // A new bubble takes the margin as it stands now, 225 - 22 = 203, with no event processing
    // needed after the poll.
    EXPECT_TRUE(allBubblesAre(listWidth - 22));
}

// The scroll bar hidden with its page changes nothing of the panel's: the
// bubbles keep their width, and a page taken down while the bar shows
// goes without a rebuild among parents that are going.
TEST_F(ChatViewsTest, ABarHiddenWithItsPageLeavesTheBubbles)
{
    constexpr int kShortPanel = 200;
    // The page is a local one on the heap, apart from the fixture's m_page, so that the test can
    // destroy it at a moment of its choosing.
    auto page = std::make_unique<QWidget>();
    page->resize(kPanelWidth, kShortPanel);
    // Left out of m_panels: the page is its only owner and deletes it, which is just the path this
    // test is after.
    auto* chat = new CovaFriendChatView(page.get(), m_alice.get(), m_center.get(), kPanelWidth, kShortPanel);
    setFriend(chat, m_bobId);
    QScrollBar* bar = chat->scrollArea()->verticalScrollBar();
    bar->setStyleSheet(QStringLiteral("QScrollBar:vertical { width: 12px; }"));
    page->show();
    for (int i = 0; i < 6; ++i)
        bobSays(QStringLiteral("line %1").arg(i));
    pollOnce(m_alice.get());
    // The bar must be showing with its margin of 34 before the page is hidden, or the steps below
    // would test nothing.
    ASSERT_TRUE(spinUntil([&] { return bar->isVisible() && chat->listView()->rightMargin() == 34; }));
    ASSERT_FALSE(chat->listView()->items().isEmpty());
    // Becomes null if hiding the page makes the panel rebuild its bubbles.
    const QPointer<CovaMessageItem> first = chat->listView()->items().first();
    const int width = first->width();

    // Hiding the page makes the bar invisible as well, though the list still overflows. The panel
    // must not take this for a bar that is no longer needed, which would set the margin to 22 and
    // rebuild.
    page->hide();
    EXPECT_FALSE(first.isNull()) << "no rebuild";
    EXPECT_EQ(chat->listView()->rightMargin(), 34);
    page->show();
    ASSERT_FALSE(chat->listView()->items().isEmpty());
    EXPECT_EQ(chat->listView()->items().first()->width(), width);
    // The page goes while the bar is visible, and alice's client and the centre are still alive,
    // so the panel can sign off as it is deleted.
    page.reset();
}

} // namespace
