// Two users online at once on one local service, each with the friends tab
// and the projects page the main window builds: alice finds carol and asks,
// carol accepts from her inbox, each sees the other among her friends at
// once, they chat both ways, carol joins alice's project and each sees
// that at once, they read each other's project comments, and alice ends the
// friendship, which both see (carol's files leave alice's copy with their
// peak files). A service of its
// own: it changes friendships and counts that other tests count on.
#include "support/cloudsession.h"
#include "support/scriptedprojectinfo.h"
#include "support/testboxes.h"
#include "support/testenv.h"

#include "audio/files/zumediafile.h"
#include "cloud/zumediaprojectclient.h"
#include "cloudservice.h"
#include "cloudstore.h"
#include "controls/qguiimage.h"
#include "controls/qguionoffbutton.h"
#include "controls/zuguiplaintextedit.h"
#include "controls/zuqlineedit.h"
#include "cova/social/covafriendchatview.h"
#include "cova/social/covafriendsearchview.h"
#include "cova/social/covafriendslistview.h"
#include "cova/social/covafriendsmessagelistview.h"
#include "cova/social/covafriendstabview.h"
#include "cova/social/covafriendsview.h"
#include "cova/social/covafriendtableitem.h"
#include "cova/social/covamessagecenter.h"
#include "cova/social/covamessagedialogview.h"
#include "cova/social/covamessageitem.h"
#include "cova/social/covamessagelistview.h"
#include "cova/social/covaprojectchatview.h"
#include "cova/social/covaprojectmembersview.h"
#include "cova/social/covaprojecttabview.h"
#include "cova/social/covaprojecttreeview.h"
#include "framework/zusettingsstore.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediaclip.h"
#include "media/zumediatrack.h"
#include "views/zumediaprojecttreeitem.h"
#include "views/zumediaprojecttreeview.h"
#include "views/zuslideviews.h"
#include "views/zutablemodel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace orvanta::test;

namespace {

const QString kAlice = QLatin1String(CloudSession::kAlice);
const QString kCarol = QStringLiteral("carol");
const QString kDuet = QStringLiteral("Duet");
constexpr int kFriends = 3;
constexpr int kAsking = 2;
// The client's setting naming its documents root.
constexpr char kLocalRootKey[] = "mediaprojects/path";

// One user's logged-in client, message centre, friends tab and projects page.
struct Desk
{
    std::unique_ptr<ZuMediaProjectClient> client;
    std::unique_ptr<CovaMessageCenter> center;
    std::unique_ptr<CovaFriendsTabView> tab;
    std::unique_ptr<CovaProjectTabView> projects;
    ScriptedProjectInfo info;

    ~Desk()
    {
        projects.reset();
        tab.reset();
        center.reset();
        if (client)
            client->logout();
    }

    CovaFriendChatView* chat() const { return tab->friendsView()->chatView(); }
    CovaProjectChatView* comments() const { return projects->membersView()->chatView(); }
};

CovaFriendTableItem* rowNamed(const QList<CovaFriendTableItem*>& rows, const QString& name)
{
    for (CovaFriendTableItem* row : rows) {
        if (row->text() == name)
            return row;
    }
    return nullptr;
}

// Chooses the row as a click does.
void choose(QTableView* list, CovaFriendTableItem* row, const QList<CovaFriendTableItem*>& rows)
{
    list->selectionModel()->setCurrentIndex(list->model()->index(rows.indexOf(row), 0),
                                            QItemSelectionModel::ClearAndSelect);
}

QList<CovaFriendTableItem*> messageRows(CovaFriendsMessageListView* list)
{
    QList<CovaFriendTableItem*> rows;
    for (ZuTableItem* item : list->model()->columnItems(0)) {
        if (auto* row = qobject_cast<CovaFriendTableItem*>(item))
            rows.append(row);
    }
    return rows;
}

QStringList bubbleTexts(CovaMessagesBaseView* chat)
{
    QStringList texts;
    for (CovaMessageItem* item : chat->listView()->items())
        texts.append(item->textLabel()->text());
    return texts;
}

void type(CovaMessagesBaseView* chat, const QString& text)
{
    chat->editor()->setPlainText(text);
    QTest::keyClick(chat->editor(), Qt::Key_Return);
}

ZuMediaProjectTreeItem* projectRow(Desk& desk, const QString& name)
{
    for (ZuMediaProjectTreeItem* item : desk.projects->projectTreeView()->treeView()->projectItems()) {
        if (item->text() == name)
            return item;
    }
    return nullptr;
}

QStringList memberNames(Desk& desk)
{
    QStringList names;
    for (ZuTableItem* item : desk.projects->membersView()->model()->columnItems(0))
        names.append(item->text());
    return names;
}

// Chooses the project in the browser as a click does and opens its comments.
void openComments(Desk& desk, ZuMediaProjectTreeItem* row)
{
    CovaProjectTreeView* browser = desk.projects->projectTreeView();
    browser->treeView()->selectProjectItem(row->text(), row->id());
    browser->projectItemSelected(row);
    desk.projects->membersView()->slideViews()->showView(desk.comments());
}

class FriendsTabRoundTripTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qRegisterMetaType<CovaFriendTableItem*>();
        m_own = CloudSession::makeOwn();
        m_session = m_own.get();
        ASSERT_NE(m_session, nullptr);
        // Local copies and message caches in documents of its own: the
        // program's alice keeps hers in the shared ones.
        ASSERT_TRUE(m_documents.isValid());
        std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
        settings->setValue(QLatin1String(kLocalRootKey), m_documents.path());
        ASSERT_TRUE(ZuSettingsStore::save(*settings));
        m_handler = new ZuMediaProjectHandler(nullptr, nullptr);
        CloudUser carol;
        carol.name = kCarol;
        carol.email = QStringLiteral("carol@example.org");
        carol.vendor = QStringLiteral("AWS");
        carol.account = QStringLiteral("standard");
        const QString digest = QString::fromLatin1(
            QCryptographicHash::hash(CloudSession::password(kCarol).toUtf8(), QCryptographicHash::Md5).toHex());
        ASSERT_EQ(m_session->service().store().addUser(carol, digest, &m_carolId), CloudStore::Status::Ok);
    }

    void TearDown() override
    {
        if (m_handler)
            m_handler->closeProject();
        delete m_handler;
        m_own.reset();
        std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
        settings->remove(QLatin1String(kLocalRootKey));
        ZuSettingsStore::save(*settings);
    }

    void open(Desk* desk, const QString& name)
    {
        desk->client = m_session->makeClient();
        ASSERT_TRUE(logIn(desk->client.get(), name));
        desk->center = std::make_unique<CovaMessageCenter>(nullptr, desk->client.get());
        desk->tab = std::make_unique<CovaFriendsTabView>(nullptr, desk->client.get(), desk->center.get());
        desk->info.m_canOpen = false;
        desk->projects = std::make_unique<CovaProjectTabView>(nullptr, desk->client.get(), &desk->info,
                                                              desk->center.get(), true);
        desk->projects->resize(968, 616);
    }

    QTemporaryDir m_documents;
    std::unique_ptr<CloudSession> m_own;
    CloudSession* m_session = nullptr;
    QPointer<ZuMediaProjectHandler> m_handler;
    qint64 m_carolId = 0;
};

TEST_F(FriendsTabRoundTripTest, TwoUsersOnlineFromTheStart)
{
    Desk alice;
    open(&alice, kAlice);
    ASSERT_FALSE(HasFatalFailure());
    Desk carol;
    open(&carol, kCarol);
    ASSERT_FALSE(HasFatalFailure());

    // alice finds carol and asks her through the dialog.
    alice.tab->findUserAction();
    ASSERT_NE(alice.tab->searchView(), nullptr);
    alice.tab->searchView()->keywordEdit()->setText(kCarol);
    alice.tab->searchView()->actionTriggered();
    EXPECT_TRUE(alice.tab->searchView()->isHidden());
    CovaFriendsListView* found = alice.tab->friendsList();
    CovaFriendTableItem* carolRow = rowNamed(found->friendItems(), kCarol);
    ASSERT_NE(carolRow, nullptr);
    choose(found, carolRow, found->friendItems());
    ASSERT_TRUE(alice.tab->inviteButton()->isEnabled());
    alice.tab->inviteFriendAction();
    ASSERT_NE(alice.tab->messageDialog(), nullptr);
    alice.tab->messageDialog()->actionTriggered();
    EXPECT_EQ(m_session->successes(QStringLiteral("connectbuddy")), 1);
    EXPECT_EQ(alice.tab->outboxBadge()->text(), QStringLiteral("1"));

    // carol, online all along, answers from her inbox at once.
    pollOnce(carol.client.get());
    EXPECT_EQ(carol.tab->inboxBadge()->text(), QStringLiteral("1"));
    carol.tab->inboxAction();
    const QList<CovaFriendTableItem*> inbox = messageRows(carol.tab->inboxList());
    CovaFriendTableItem* request = rowNamed(inbox, kAlice);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->messageType(), 9);
    EXPECT_EQ(request->buddyType(), kAsking);
    choose(carol.tab->inboxList(), request, inbox);
    ASSERT_TRUE(carol.tab->acceptButton()->isEnabled());
    carol.tab->acceptFriendAction();
    ASSERT_NE(carol.tab->messageDialog(), nullptr);
    carol.tab->messageDialog()->actionTriggered();
    EXPECT_EQ(m_session->successes(QStringLiteral("connectbuddy")), 2);
    carol.tab->profilesAction();
    CovaFriendTableItem* aliceRow = rowNamed(carol.tab->friendsList()->friendItems(), kAlice);
    ASSERT_NE(aliceRow, nullptr);
    EXPECT_EQ(aliceRow->buddyType(), kFriends);

    // alice hears the answer and has carol among her friends, still logged in.
    pollOnce(alice.client.get());
    EXPECT_EQ(alice.tab->inboxBadge()->text(), QStringLiteral("1"));
    alice.tab->profilesAction();
    CovaFriendsListView* friends = alice.tab->friendsList();
    carolRow = rowNamed(friends->friendItems(), kCarol);
    ASSERT_NE(carolRow, nullptr);
    EXPECT_EQ(carolRow->buddyType(), kFriends);

    // They chat both ways on the "Messages" panels.
    choose(friends, carolRow, friends->friendItems());
    ASSERT_TRUE(alice.tab->unfriendButton()->isEnabled());
    type(alice.chat(), QStringLiteral("hi carol"));
    pollOnce(carol.client.get());
    aliceRow = rowNamed(carol.tab->friendsList()->friendItems(), kAlice);
    ASSERT_NE(aliceRow, nullptr);
    choose(carol.tab->friendsList(), aliceRow, carol.tab->friendsList()->friendItems());
    EXPECT_EQ(bubbleTexts(carol.chat()), QStringList{QStringLiteral("hi carol")});
    type(carol.chat(), QStringLiteral("hi alice"));
    pollOnce(alice.client.get());
    EXPECT_EQ(bubbleTexts(alice.chat()), (QStringList{QStringLiteral("hi carol"), QStringLiteral("hi alice")}));
    EXPECT_EQ(bubbleTexts(carol.chat()), (QStringList{QStringLiteral("hi carol"), QStringLiteral("hi alice")}));

    // alice's new project; carol joins it through the projects page and sees it at once.
    ZuMediaProject* duet = alice.client->createProject(kDuet);
    ASSERT_NE(duet, nullptr);
    const qint64 duetId = duet->projectId();
    ZuMediaProjectTreeItem* alicesDuet = projectRow(alice, kDuet);
    ASSERT_NE(alicesDuet, nullptr);
    openComments(alice, alicesDuet);
    EXPECT_TRUE(memberNames(alice).isEmpty());
    CovaFriendsListView* invitable = alice.projects->friendsList();
    invitable->updateList();
    CovaFriendTableItem* carolToInvite = rowNamed(invitable->friendItems(), kCarol);
    ASSERT_NE(carolToInvite, nullptr);
    choose(invitable, carolToInvite, invitable->friendItems());
    alice.projects->inviteFriendToProjectButtonAction();
    ASSERT_NE(alice.projects->invitationDialog(), nullptr);
    alice.projects->invitationDialog()->actionTriggered();
    CloudProject stored;
    ASSERT_TRUE(m_session->service().store().project(duet->projectId(), &stored));
    EXPECT_EQ(m_session->service().store().members(duet->projectId()), QVector<qint64>{m_carolId});
    EXPECT_EQ(memberNames(alice), QStringList{kCarol});
    pollOnce(carol.client.get());
    ZuMediaProjectTreeItem* carolsDuet = projectRow(carol, kDuet);
    ASSERT_NE(carolsDuet, nullptr);

    // carol's "Project Comments" begin with her invitation, in words.
    openComments(carol, carolsDuet);
    const QString joined = QStringLiteral("carol has joined project Duet");
    EXPECT_EQ(bubbleTexts(carol.comments()), QStringList{joined});

    // Comments reach the other member; each panel shows each comment once,
    // the sender's own when the service hands it back as well.
    const QString intro = QStringLiteral("nice intro");
    const QString thanks = QStringLiteral("thanks carol");
    type(carol.comments(), intro);
    EXPECT_EQ(bubbleTexts(carol.comments()), (QStringList{joined, intro}));
    pollOnce(carol.client.get());
    EXPECT_EQ(bubbleTexts(carol.comments()), (QStringList{joined, intro}));
    pollOnce(alice.client.get());
    EXPECT_EQ(bubbleTexts(alice.comments()), QStringList{intro});
    type(alice.comments(), thanks);
    pollOnce(alice.client.get());
    pollOnce(carol.client.get());
    EXPECT_EQ(bubbleTexts(alice.comments()), (QStringList{intro, thanks}));
    EXPECT_EQ(bubbleTexts(carol.comments()), (QStringList{joined, intro, thanks}));

    // A file of carol's in alice's open copy, with its peak file: both go
    // with carol's part when the friendship ends.
    ZuMediaProject* open = ZuMediaProjectHandler::instance()->currentProject();
    ASSERT_TRUE(open && open->projectId() == duetId);
    ZuMediaTrack* carolsPart = open->findMemberFolder(kCarol, quint64(m_carolId));
    ASSERT_NE(carolsPart, nullptr);
    const QString take = open->projectFolder() + QStringLiteral("/audio/carol/take.wav");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(take).absolutePath()));
    ASSERT_TRUE(writeFile(take, "RIFF") && writeFile(take + QStringLiteral(".peak"), "PIFF"));
    carolsPart->createSubTrack(ZuMediaTrack::kAudio, nullptr, 0)
        ->createClip(ZuMediaFile::kAudio)
        ->setMediaFile(QStringLiteral("audio/carol/take.wav"));

    // alice ends the friendship; carol sees it at her next poll.
    carolRow = rowNamed(friends->friendItems(), kCarol);
    ASSERT_NE(carolRow, nullptr);
    choose(friends, carolRow, friends->friendItems());
    ASSERT_TRUE(alice.tab->unfriendButton()->isEnabled());
    answerNextBox(QMessageBox::Ok);
    alice.tab->unfriendFriendAction();
    ASSERT_FALSE(shownBoxes().isEmpty());
    EXPECT_EQ(shownBoxes().last().title, QStringLiteral("Unfriend"));
    EXPECT_EQ(shownBoxes().last().text, QStringLiteral("Friendship deleted"));
    EXPECT_EQ(rowNamed(friends->friendItems(), kCarol), nullptr);
    EXPECT_FALSE(QFileInfo::exists(take));
    EXPECT_FALSE(QFileInfo::exists(take + QStringLiteral(".peak")));
    pollOnce(carol.client.get());
    EXPECT_EQ(rowNamed(carol.tab->friendsList()->friendItems(), kAlice), nullptr);
    EXPECT_FALSE(carol.tab->unfriendButton()->isEnabled());
}

} // namespace
