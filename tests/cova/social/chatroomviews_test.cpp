// The chat page against the local service, logged in as alice, with a
// room of hers, a chat of "First Song" and a room of bob's: the list's two
// filters and chat creation, the header's name and subject, and the
// entries with their field.
#include "support/cloudclienttest.h"
#include "support/testwait.h"

#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetchat.h"
#include "cloudfaults.h"
#include "cloudservice.h"
#include "cloudstore.h"
#include "controls/zuguipanel.h"
#include "controls/zuguitableview.h"
#include "controls/zuqlineedit.h"
#include "cova/social/covachatheaderview.h"
#include "cova/social/covachatinfoview.h"
#include "cova/social/covachatlistview.h"
#include "cova/social/covachattabview.h"
#include "framework/qguivalue.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "views/zuguimovie.h"
#include "views/zutableitem.h"
#include "views/zutablemodel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <memory>

using namespace orvanta::test;

namespace {

const QString kAlice = QLatin1String(CloudSession::kAlice);
const QString kBob = QLatin1String(CloudSession::kBob);
const QString kRoom = QStringLiteral("Lobby");
const QString kSongChat = QStringLiteral("Song talk");
// The markup in this name is there for the header test: a label that read it as rich text would
// drop the tags and set "Bob's" in italics, while plain text shows the tags themselves.
const QString kBobsRoom = QStringLiteral("<i>Bob's</i> room");
// If the entries view parsed this line as HTML, it would hold an image and the tag would vanish
// from its plain text. The entries test checks both.
const QString kBobsLine = QStringLiteral("bob: <img src=\"file:///etc/hostname\">hi");

// Ids the store gave the seeded chats. Zero means not seeded yet, so a non-zero room also serves
// as the flag by which seedOnce() knows its work is done.
struct Seeded
{
    qint64 room = 0;
    qint64 songChat = 0;
    qint64 bobsRoom = 0;
};

class ChatRoomViewsTest : public CloudClientTest
{
protected:
    // Order matters here: the chats are in the store and alice is logged in before the page is
    // built on the client. A fatal failure leaves later members unset, and since gtest runs
    // TearDown() even then, TearDown() has to cope with null pointers.
    void SetUp() override
    {
        CloudClientTest::SetUp();
        ASSERT_TRUE(seedOnce());
        m_handler = new ZuMediaProjectHandler(nullptr, nullptr);
        ASSERT_TRUE(logIn(m_client.get(), kAlice));
        m_page = std::make_unique<CovaChatTabView>(nullptr, m_client.get());
        m_list = m_page->chatList();
        ASSERT_NE(m_list, nullptr);
    }

    // The page goes first, because it was built on the raw pointer to m_client. The project is
    // closed while its handler still exists. Faults are cleared because they live in the service
    // and could otherwise reach the next test. The handler is deleted after the base class is
    // done, and deleting a null QPointer does nothing.
    void TearDown() override
    {
        m_page.reset();
        if (m_handler)
            m_handler->closeProject();
        m_session->service().faults().clearAll();
        CloudClientTest::TearDown();
        delete m_handler;
    }

    // Seeds the store on the first call only. The ids are static, so later tests find the same
    // three chats instead of adding copies that would put the same name in the list twice.
    bool seedOnce()
    {
        if (s_seeded.room)
            return true;
        CloudStore& store = m_session->service().store();
        const qint64 alice = m_session->userId(kAlice);
        const qint64 bob = m_session->userId(kBob);
        // Project id 0 makes the chat a room. A real project id, as on the next line, ties the
        // chat to that project.
        s_seeded.room = store.addChat(kRoom, 0, alice);
        s_seeded.songChat = store.addChat(kSongChat, m_session->projectId(), alice);
        s_seeded.bobsRoom = store.addChat(kBobsRoom, 0, bob);
        // A zero id or a line that was not stored makes this false, so the fault shows at the
        // ASSERT in SetUp() and not later as a puzzling empty list.
        return s_seeded.room && s_seeded.songChat && s_seeded.bobsRoom && store.addChatLine(s_seeded.bobsRoom, kBobsLine);
    }

    // Opens a project of that cloud id (0: a local project) and owner.
    void openProject(const QString& name, qint64 id, const QString& owner)
    {
        auto* project = new ZuMediaProject;
        project->setName(name);
        // A local project keeps the id a new project starts with; no id is written for it.
        if (id != 0)
            project->setProjectId(id);
        project->setOwner(owner, quint64(m_session->userId(owner)));
        m_handler->setProject(project);
    }

    // Reads the first column of the table model, so the tests compare what the list shows and not
    // only the chats it holds.
    QStringList rowNames() const
    {
        QStringList names;
        for (ZuTableItem* item : m_list->model()->columnItems(0))
            names.append(item->text());
        return names;
    }

    // The value behind the button that creates chats: the tests set it to 1.0 as a press and
    // expect it to fall back to 0.0.
    QGuiValue* chatBuddies() const { return m_client->valueById(ZuMediaProjectClient::kChatBuddies); }
    // The session's running count of requests with that tag. Tests take it before and after a step
    // and compare the difference, never the total.
    int requestsOf(const char* tag) { return m_session->requests(QLatin1String(tag)); }

    // The store's chats of a project with that name.
    int storedChats(const QString& name, qint64 projectId)
    {
        // Counts in the service's own store, so a chat that exists only in the client's list would
        // not be counted. Name and project must both match.
        int count = 0;
        for (const CloudChat& chat : m_session->service().store().chats())
            count += chat.name == name && chat.projectId == projectId ? 1 : 0;
        return count;
    }

    // Static because gtest builds a new fixture object for each test, while the seeded chats stay
    // in the store.
    static Seeded s_seeded;
    QPointer<ZuMediaProjectHandler> m_handler;
    std::unique_ptr<CovaChatTabView> m_page;
    // Borrowed from m_page, which owns it, so it must not be used after m_page is reset.
    CovaChatListView* m_list = nullptr;
};

Seeded ChatRoomViewsTest::s_seeded;

// Mode 0 lists rooms whatever project is open, and mode 1 lists the chats of the open project.
// Without a cloud project, mode 1 has to give an empty list and must not fall back to the rooms.
TEST_F(ChatRoomViewsTest, TheFilterListsRoomsOrTheOpenProjectsChats)
{
    struct Case
    {
        const char* what;
        int mode;
        QString project;  // empty: none open
        qint64 cloudId;
        QStringList has;
        QStringList hasNot;
        bool selectsNothing;
    };
    const qint64 song = m_session->projectId();
    const Case cases[] = {
        {"rooms", 0, QString(), 0, {kRoom, kBobsRoom}, {kSongChat}, false},
        {"rooms with a project open", 0, QStringLiteral("First Song"), song, {kRoom, kBobsRoom}, {kSongChat}, false},
        {"a cloud project's chats", 1, QStringLiteral("First Song"), song, {kSongChat}, {kRoom, kBobsRoom}, false},
        {"no project", 1, QString(), 0, {}, {kRoom, kSongChat}, true},
        // Not the rooms: a local project has no chats.
        {"a local project", 1, QStringLiteral("Local"), 0, {}, {kRoom, kSongChat}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no project, so that nothing of the case before it decides what is
        // listed.
        m_handler->closeProject();
        if (!c.project.isEmpty())
            openProject(c.project, c.cloudId, kAlice);
        // The spy is made after the project is opened, so it counts only what setMode() emits. One
        // signal is expected even when the mode stays the same, as in the first two cases, which
        // both use mode 0.
        QSignalSpy selected(m_list, &CovaChatListView::chatSelected);
        m_list->setMode(c.mode);
        const QStringList names = rowNames();
        for (const QString& name : c.has)
            EXPECT_TRUE(names.contains(name)) << name.toStdString();
        for (const QString& name : c.hasNot)
            EXPECT_FALSE(names.contains(name)) << name.toStdString();
        ASSERT_EQ(selected.size(), 1);
        if (c.selectsNothing) {
            EXPECT_TRUE(names.isEmpty());
            // An empty list still announces a selection, with chat id 0, so that listeners can let
            // go of the chat they showed before.
            EXPECT_EQ(selected.at(0).at(0).toULongLong(), 0u);
        } else {
            // The first row is chosen.
            ASSERT_FALSE(m_list->chatsShown().isEmpty());
            EXPECT_EQ(selected.at(0).at(0).toULongLong(), m_list->chatsShown().first()->m_chatId);
            EXPECT_EQ(m_list->model()->selectedRow(), 0);
            // Checks the chats themselves as well as their names: a room carries project id 0, and
            // a project's chat carries the id of the open project.
            for (const ZuNetChat* chat : m_list->chatsShown())
                EXPECT_EQ(chat->m_projectId, quint64(c.mode == 0 ? 0 : c.cloudId));
        }
    }
}

// The tab's index is the list's mode: 0 for rooms, 1 for project chats. A cloud project is opened
// first because tab 1 would otherwise have nothing to list.
TEST_F(ChatRoomViewsTest, TheTabStripSwitchesTheFilter)
{
    openProject(QStringLiteral("First Song"), m_session->projectId(), kAlice);
    m_page->tabStrip()->setCurrentIndex(1);
    EXPECT_EQ(m_list->mode(), 1);
    EXPECT_TRUE(rowNames().contains(kSongChat));
    m_page->tabStrip()->setCurrentIndex(0);
    EXPECT_EQ(m_list->mode(), 0);
    EXPECT_TRUE(rowNames().contains(kRoom));
}

// Creating a chat needs three things at once: project mode, a project with a cloud id, and the
// logged-in user as its owner. Each refused case lacks at least one of them.
TEST_F(ChatRoomViewsTest, OnlyTheOwnerOfACloudProjectMayCreateChats)
{
    struct Case
    {
        const char* what;
        int mode;
        QString owner;  // empty: no project
        qint64 cloudId;
        bool enabled;
    };
    const qint64 song = m_session->projectId();
    const Case cases[] = {
        {"owner in project mode", 1, kAlice, song, true},
        {"owner among the rooms", 0, kAlice, song, false},
        {"someone else's project", 1, kBob, song, false},
        {"a local project", 1, kAlice, 0, false},
        {"no project", 1, QString(), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_handler->closeProject();
        if (!c.owner.isEmpty())
            openProject(QStringLiteral("Chatty"), c.cloudId, c.owner);
        m_list->setMode(c.mode);
        EXPECT_EQ(chatBuddies()->isEnabled(), c.enabled);
        EXPECT_EQ(m_list->canCreateChat(), c.enabled);
        // createChat() is called even where it is not allowed, to show that the method itself
        // holds back and not just the disabled control. The difference in requests is 1 for the
        // first case and 0 for the others.
        const int before = requestsOf("createchat");
        m_list->createChat();
        EXPECT_EQ(requestsOf("createchat") - before, c.enabled ? 1 : 0);
    }
}

// The chat takes at most the first ten UTF-16 units of the project's name. "Twenty-three
// characters" is cut to "Twenty-thr", while "Exactly10!" has ten units and stays whole. In the
// last case nine digits are followed by a surrogate pair in units ten and eleven; a plain cut at
// ten would leave half a character, so only the digits remain.
TEST_F(ChatRoomViewsTest, ANewChatIsNamedAfterTheProjectsFirstCharacters)
{
    const qint64 song = m_session->projectId();
    struct Case
    {
        QString project;
        QString chat;
    };
    const Case cases[] = {
        {QStringLiteral("Twenty-three characters"), QStringLiteral("Twenty-thr")},
        {QStringLiteral("Short"), QStringLiteral("Short")},
        {QStringLiteral("Exactly10!"), QStringLiteral("Exactly10!")},
        // The tenth unit starts a pair: the pair is left out whole.
        {QStringLiteral("123456789") + QString::fromUcs4(U"\U0001F3B5") + QStringLiteral("x"),
         QStringLiteral("123456789")},
    };
    m_list->setMode(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.project.toStdString());
        m_handler->closeProject();
        openProject(c.project, song, kAlice);
        m_list->setMode(1);
        // The store keeps chats from earlier tests and cases, so the check is for one more than
        // before and not for a fixed number.
        const int before = storedChats(c.chat, song);
        // Acts as a press of the button. The test does not wait afterwards: when setValue()
        // returns, the value is back at 0, the chat is stored and the list shows it.
        chatBuddies()->setValue(1.0);
        EXPECT_EQ(chatBuddies()->value(), 0.0);
        EXPECT_EQ(storedChats(c.chat, song), before + 1);
        EXPECT_TRUE(rowNames().contains(c.chat));
    }
}

// Even when something else enables the control while nobody is logged in, a press must have no
// lasting effect: the value falls back to 0 and the control is disabled again.
TEST_F(ChatRoomViewsTest, LoggedOutChatBuddiesIsSwitchedOff)
{
    m_client->logout();
    // The log-out is waited for, since checking at once could still find the client logged in.
    ASSERT_TRUE(spinUntil([this] { return !m_client->isLoggedIn(); }));
    chatBuddies()->setEnabled(true);
    chatBuddies()->setValue(1.0);
    EXPECT_EQ(chatBuddies()->value(), 0.0);
    EXPECT_FALSE(chatBuddies()->isEnabled());
}

// Alice may edit the subject of her own room but not of bob's. Bob's room has tags in its name, so
// it also shows that the label does not interpret them.
TEST_F(ChatRoomViewsTest, TheHeaderShowsNameAndSubjectAsPlainText)
{
    CovaChatHeaderView* header = m_page->chatHeader();
    struct Case
    {
        const char* what;
        qint64 chat;
        QString name;
        bool editable;
    };
    const Case cases[] = {
        {"own room", s_seeded.room, kRoom, true},
        {"bob's room", s_seeded.bobsRoom, kBobsRoom, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        header->setChat(quint64(c.chat));
        ASSERT_NE(header->subjectField(), nullptr);
        ASSERT_NE(header->nameLabel(), nullptr);
        EXPECT_EQ(header->nameLabel()->text(), c.name);
        EXPECT_EQ(header->nameLabel()->textFormat(), Qt::PlainText);
        EXPECT_EQ(header->subjectField()->text(), QStringLiteral("Chat"));
        EXPECT_EQ(header->subjectField()->isEnabled(), c.editable);
        // The hint to type something appears only where typing is possible; a disabled field has
        // an empty placeholder.
        EXPECT_EQ(header->subjectField()->placeholderText().isEmpty(), !c.editable);
        EXPECT_EQ(header->subjectField()->maxLength(), 39);
    }
    // Half the header each, inset by 4.
    EXPECT_EQ(header->nameLabel()->geometry(), QRect(8, 4, 764 / 2 - 12, 60 - 8));
    // The header is 764 wide, so the right half starts at 382. The field runs from x 386 with a
    // width of 370 and ends at 756, and its height is 60 - 8 = 52.
    EXPECT_EQ(header->subjectField()->geometry(), QRect(764 / 2 + 4, 4, 764 / 2 - 12, 60 - 8));
    // Chat id 0 means no chat: the header drops its whole content and does not show empty fields.
    header->setChat(0);
    EXPECT_EQ(header->content(), nullptr);
}

TEST_F(ChatRoomViewsTest, EntriesShowAsPlainTextAndPostsReachTheService)
{
    CovaChatInfoView* info = m_page->chatInfo();
    info->chatChanged(quint64(s_seeded.bobsRoom));
    EXPECT_TRUE(info->entriesView()->toPlainText().contains(kBobsLine));
    // toHtml() writes a literal "<" as an entity, so "<img" can appear in it only if the view had
    // parsed the tag into an image.
    EXPECT_FALSE(info->entriesView()->document()->toHtml().contains(QStringLiteral("<img")));

    // An empty line posts nothing and leaves the entries as they are.
    const QString marker = QStringLiteral("marker");
    // A refresh would replace this text with the room's lines, so finding the marker afterwards
    // proves that the entries were not touched.
    info->entriesView()->setPlainText(marker);
    const int before = requestsOf("chatline");
    QTest::keyClick(info->entryField(), Qt::Key_Return);
    EXPECT_EQ(requestsOf("chatline"), before);
    EXPECT_EQ(info->entriesView()->toPlainText(), marker);

    // A post arrives with alice's name and the entries refresh.
    const QString line = QStringLiteral("hello room");
    info->entryField()->setText(line);
    QTest::keyClick(info->entryField(), Qt::Key_Return);
    EXPECT_TRUE(info->entryField()->text().isEmpty());
    const QString posted = QStringLiteral("alice: ") + line;
    // Asks the store and not the view, so that the line is known to have reached the service, with
    // the sender's name in front.
    EXPECT_EQ(m_session->service().store().chatLines(s_seeded.bobsRoom, 1), QStringList{posted});
    EXPECT_TRUE(info->entriesView()->toPlainText().endsWith(posted)) << info->entriesView()->toPlainText().toStdString();

    // A refused post keeps the line.
    CloudFault fault;
    fault.errorText = QStringLiteral("550 The service could not carry out the request.");
    fault.remaining = 1;
    m_session->service().faults().set(QStringLiteral("chatline"), fault);
    const QString refused = QStringLiteral("refused");
    info->entryField()->setText(refused);
    QTest::keyClick(info->entryField(), Qt::Key_Return);
    EXPECT_EQ(info->entryField()->text(), refused);
    EXPECT_EQ(m_session->service().store().chatLines(s_seeded.bobsRoom, 1), QStringList{posted});
}

// Header and entries follow the list's selection, both when a first chat is chosen and when
// log-out leaves none.
TEST_F(ChatRoomViewsTest, LogOutEmptiesListHeaderAndEntries)
{
    ASSERT_FALSE(rowNames().isEmpty());
    const quint64 first = m_list->chatsShown().first()->m_chatId;
    m_list->updateList();
    EXPECT_EQ(m_page->chatHeader()->chatId(), first);
    EXPECT_EQ(m_page->chatInfo()->chatId(), first);
    ASSERT_NE(m_page->chatHeader()->content(), nullptr);

    m_client->logout();
    // Waits for the header to empty as well as for the log-out itself, since the checks below need
    // the page to have caught up with the client.
    ASSERT_TRUE(spinUntil([this] { return !m_client->isLoggedIn() && !m_page->chatHeader()->content(); }));
    EXPECT_TRUE(rowNames().isEmpty());
    EXPECT_TRUE(m_list->chatsShown().isEmpty());
    EXPECT_EQ(m_page->chatHeader()->chatId(), 0u);
    EXPECT_EQ(m_page->chatInfo()->chatId(), 0u);
    EXPECT_TRUE(m_page->chatInfo()->entriesView()->toPlainText().isEmpty());
}

// The left column is 200 wide and the right one starts after a gap of 4: 204 + 764 = 968, the
// width of the tool panel. Inside the chat part the entries and the field fill the height, 478 +
// 40 = 518.
TEST_F(ChatRoomViewsTest, ThePageLaysOutItsParts)
{
    EXPECT_EQ(m_page->toolPanel()->geometry(), QRect(0, 0, 968, 34));
    EXPECT_FALSE(m_page->toolPanel()->findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(m_page->tabStrip()->geometry(), QRect(0, 38, 200, 20));
    EXPECT_EQ(m_list->geometry(), QRect(0, 60, 200, 578 - 22));
    EXPECT_EQ(m_page->chatHeader()->geometry(), QRect(204, 38, 764, 60));
    EXPECT_EQ(m_page->chatInfo()->geometry(), QRect(204, 81, 764, 518));
    EXPECT_EQ(m_page->chatInfo()->entriesView()->geometry(), QRect(0, 0, 764, 478));
    EXPECT_EQ(m_page->chatInfo()->entryField()->geometry(), QRect(0, 478, 764, 40));
}

} // namespace
