// The projects page's friends to invite, against the local service with
// alice logged in: the switch between members and friends, who is offered,
// and the invitation dialog up to the service.
#include "support/cloudsession.h"
#include "support/scriptedprojectinfo.h"
#include "support/friendsworld.h"
#include "support/testwait.h"

#include "cloud/zumediaprojectbuddy.h"
#include "cloud/zumediaprojectclient.h"
#include "cloudservice.h"
#include "cloudstore.h"
#include "controls/qguionoffbutton.h"
#include "controls/zuguitableview.h"
#include "cova/social/covafriendslistview.h"
#include "cova/social/covafriendtableitem.h"
#include "cova/social/covamessagecenter.h"
#include "cova/social/covamessagedialogview.h"
#include "cova/social/covaprojectheaderview.h"
#include "cova/social/covaprojectlistview.h"
#include "cova/social/covaprojectmembersview.h"
#include "cova/social/covaprojectprofileview.h"
#include "cova/social/covaprojecttabview.h"
#include "cova/social/covaprojecttreeview.h"
#include "framework/qguivalue.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediaprojectproperties.h"
#include "views/zutablemodel.h"

#include <QItemSelectionModel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace orvanta::test;

namespace {

const QString kAlice = QLatin1String(CloudSession::kAlice);
const QString kBob = QLatin1String(CloudSession::kBob);
constexpr int kProjectInvitation = 13;

// Adds a seeded set of friends to the set-up of client, centre and page, because the invitation
// list is filled from friends who are not members of the open project. The widgets are new for
// each test, while projects and memberships created at the service last until the suite ends.
class ProjectTabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_session = CloudSession::instance();
        ASSERT_NE(m_session, nullptr);
        // The friends are put into the service before alice logs in, so that her log-in can
        // already find them.
        ASSERT_NE(seedFriendsWorld(m_session), nullptr);
        m_handler = new ZuMediaProjectHandler(nullptr, nullptr);
        m_client = m_session->makeClient();
        m_center = std::make_unique<CovaMessageCenter>(nullptr, m_client.get());
        ASSERT_TRUE(logIn(m_client.get(), kAlice));
        m_page = std::make_unique<CovaProjectTabView>(nullptr, m_client.get(), &m_info, m_center.get(), true);
        m_page->resize(968, 616);
    }

    void TearDown() override
    {
        // The page is dropped before the project closes and before the objects it points to. All
        // of this also has to work after a SetUp that stopped early.
        m_page.reset();
        if (m_handler)
            m_handler->closeProject();
        m_center.reset();
        m_client.reset();
        delete m_handler;
    }

    // The projects and local copies of this suite's tests go with it.
    static void TearDownTestSuite()
    {
        if (CloudSession* session = CloudSession::instance())
            session->dropAddedProjects();
    }

    // A project in the handler, owned as given.
    ZuMediaProject* openProject(const QString& owner, qint64 cloudId)
    {
        // Name, id and owner are complete before setProject hands the project over, since the page
        // decides from them whom it offers and whether inviting is on.
        auto* project = new ZuMediaProject;
        project->setName(QStringLiteral("Tab Song"));
        project->setProjectId(cloudId);
        project->setOwner(owner, quint64(m_session->userId(owner)));
        m_handler->setProject(project);
        return project;
    }

    // Names in the order of the list, so that selectFriend can use a position here as the model
    // row.
    QStringList offered() const
    {
        QStringList names;
        for (CovaFriendTableItem* item : m_page->friendsList()->friendItems())
            names << item->text();
        return names;
    }

    void selectFriend(const QString& name)
    {
        const QStringList names = offered();
        const int row = names.indexOf(name);
        // The names on offer are printed on failure. The assertion leaves this helper alone, not
        // the test that called it.
        ASSERT_GE(row, 0) << names.join(QLatin1Char(',')).toStdString();
        CovaFriendsListView* list = m_page->friendsList();
        list->selectionModel()->setCurrentIndex(list->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
    }

    // Sends a real mouse click rather than calling a slot. Qt gives no mouse events to a disabled
    // widget, so the button has to be enabled first.
    void click(QGuiOnOffButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    CloudSession* m_session = nullptr;
    QPointer<ZuMediaProjectHandler> m_handler;
    std::unique_ptr<ZuMediaProjectClient> m_client;
    std::unique_ptr<CovaMessageCenter> m_center;
    ScriptedProjectInfo m_info;
    std::unique_ptr<CovaProjectTabView> m_page;
};

TEST_F(ProjectTabTest, TheInviteButtonSwapsMembersAndFriends)
{
    QGuiOnOffButton* toggle = m_page->inviteProjectButton();
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->text(), QStringLiteral("Invite Friend to Project"));
    EXPECT_EQ(toggle->pos(), QPoint(732, 0));
    EXPECT_FALSE(toggle->isEnabled());
    // The friends take the place of the members in the same column: the switch sits above them in
    // y 0 to 29, the list fills 30 to 569 and its button follows at 578.
    EXPECT_EQ(m_page->friendsList()->geometry(), QRect(732, 30, 235, 540));
    EXPECT_EQ(m_page->inviteFriendButton()->pos(), QPoint(732, 578));
    EXPECT_EQ(m_page->inviteFriendButton()->text(), QStringLiteral("Invite Friend"));

    openProject(kAlice, m_session->projectId());
    ASSERT_TRUE(toggle->isEnabled());
    struct Step
    {
        bool friendsShown;
    };
    // Three clicks go there, back and there again, so a switch that works a single time is caught.
    // List and button must go together and the members opposite to them; isHidden is used because
    // the page itself is not shown.
    for (const Step step : {Step{true}, Step{false}, Step{true}}) {
        click(toggle);
        EXPECT_EQ(toggle->isDrawnOn(), step.friendsShown);
        EXPECT_EQ(m_page->friendsList()->isHidden(), !step.friendsShown);
        EXPECT_EQ(m_page->inviteFriendButton()->isHidden(), !step.friendsShown);
        EXPECT_EQ(m_page->membersView()->isHidden(), step.friendsShown);
    }
}

TEST_F(ProjectTabTest, MembersAreNotOfferedAndASelectionEnablesTheInvitation)
{
    // bob is a member of the seeded project.
    openProject(kAlice, m_session->projectId());
    m_page->friendsList()->updateList();
    EXPECT_FALSE(offered().contains(kBob));
    // Needs at least one seeded friend besides bob. Without one the selection below would have
    // nothing to choose.
    EXPECT_FALSE(offered().isEmpty());

    QGuiOnOffButton* invite = m_page->inviteFriendButton();
    EXPECT_FALSE(invite->isEnabled());
    selectFriend(offered().first());
    EXPECT_TRUE(invite->isEnabled());
    // A null item stands for a lost selection and has to switch the button off again.
    m_page->friendItemSelected(nullptr);
    EXPECT_FALSE(invite->isEnabled());

    // Closing the project offers everyone again and switches off.
    m_page->mediaProjectLoaded(nullptr);
    m_page->friendsList()->updateList();
    EXPECT_TRUE(offered().contains(kBob));
    EXPECT_FALSE(m_page->inviteProjectButton()->isEnabled());
}

// The friends offered follow the open project's members: one added is
// offered no more, one removed is offered again.
TEST_F(ProjectTabTest, MembersAddedAndRemovedFollowAtOnce)
{
    ZuMediaProject* project = m_client->createProject(QStringLiteral("Tab Members Song"));
    ASSERT_NE(project, nullptr);
    // The new project is open and bob is not yet in it, so he is on offer. The checks below run
    // without updateList, which is the point: the list must follow the client's changes by itself.
    ASSERT_TRUE(offered().contains(kBob));
    const quint64 bob = quint64(m_session->userId(kBob));
    ZuMediaProjectBuddy* member = m_client->buddyById(bob);
    ASSERT_NE(member, nullptr);
    ASSERT_TRUE(m_client->addProjectMember(project, member, QString()));
    EXPECT_FALSE(offered().contains(kBob));
    // Removal takes the ids of project and member, where adding took the objects.
    ASSERT_TRUE(m_client->removeProjectMember(quint64(project->projectId()), bob, QString()));
    EXPECT_TRUE(offered().contains(kBob));
}

TEST_F(ProjectTabTest, ALoadedFriendsProjectIsDisabledByItsChange)
{
    ZuMediaProject* project = openProject(kBob, m_session->projectId());
    // The two notifications answer differently for a project of bob's: the load leaves the button
    // enabled, and the change reported after it disables it.
    m_page->mediaProjectLoaded(project);
    EXPECT_TRUE(m_page->inviteProjectButton()->isEnabled());
    m_page->projectChanged(project);
    EXPECT_FALSE(m_page->inviteProjectButton()->isEnabled());
}

TEST_F(ProjectTabTest, ASecondInvitationReplacesTheFirst)
{
    ZuMediaProject* project = openProject(kAlice, m_session->projectId());
    m_page->friendsList()->updateList();
    // Without a selected friend nothing opens.
    m_page->inviteFriendToProjectButtonAction();
    EXPECT_EQ(m_page->invitationDialog(), nullptr);

    const QString name = offered().first();
    selectFriend(name);
    // The id is read from the selected item before the dialog opens, so the receiver is checked
    // against the list and not against a name looked up elsewhere.
    const qint64 friendId = m_page->friendsList()->selectedItem()->id();
    m_page->inviteFriendToProjectButtonAction();
    QPointer<CovaMessageDialogView> first = m_page->invitationDialog();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first->messageType(), kProjectInvitation);
    EXPECT_EQ(first->senderId(), m_client->userId());
    EXPECT_EQ(qint64(first->receiverId()), friendId);
    EXPECT_EQ(first->projectId(), quint64(project->projectId()));
    EXPECT_EQ(first->size(), m_page->size());
    EXPECT_EQ(first->parentWidget(), m_page.get());
    EXPECT_FALSE(first->isHidden());

    m_page->inviteFriendToProjectButtonAction();
    // The first dialog is already destroyed when the second call returns, so there is never a pair
    // of invitations on the page.
    EXPECT_TRUE(first.isNull());
    EXPECT_NE(m_page->invitationDialog(), nullptr);
}

TEST_F(ProjectTabTest, AnInvitationReachesTheService)
{
    // A project of alice's without bob.
    ZuMediaProject* project = m_client->createProject(QStringLiteral("Tab Invite Song"));
    ASSERT_NE(project, nullptr);
    m_page->mediaProjectLoaded(project);
    m_page->friendsList()->updateList();
    ASSERT_TRUE(offered().contains(kBob));
    // Opens the friends panel first, because the invite button clicked below is hidden while the
    // members show.
    click(m_page->inviteProjectButton());
    selectFriend(kBob);
    click(m_page->inviteFriendButton());
    CovaMessageDialogView* dialog = m_page->invitationDialog();
    ASSERT_NE(dialog, nullptr);
    // Called directly in place of a press inside the dialog. The store is read straight
    // afterwards, so the request must be complete when this returns, and the local service makes
    // bob a member at once.
    dialog->actionTriggered();
    EXPECT_TRUE(m_session->service().store().members(project->projectId()).contains(m_session->userId(kBob)));
}

TEST_F(ProjectTabTest, TheListLayoutHoldsListHeaderAndProfile)
{
    // The last argument false selects the list layout, which has neither tree nor invite button.
    // This page also gets no message centre, so it has to work without one.
    CovaProjectTabView page(nullptr, m_client.get(), &m_info, nullptr, false);
    EXPECT_EQ(page.projectTreeView(), nullptr);
    EXPECT_EQ(page.inviteProjectButton(), nullptr);
    ASSERT_NE(page.projectListView(), nullptr);
    ASSERT_NE(page.projectHeaderView(), nullptr);
    ASSERT_NE(page.projectProfileView(), nullptr);
    // The sums give x 0, y 60, width 200 and height 556, so the list ends at 616. Header and
    // profile start at x 204, four pixels to its right.
    EXPECT_EQ(page.projectListView()->geometry(), QRect(0, 34 + 20 + 6, 200, 578 - 20 - 2));
    EXPECT_EQ(page.projectHeaderView()->pos(), QPoint(204, 38));
    EXPECT_EQ(page.projectProfileView()->pos(), QPoint(204, 60 + 34 + 4));
    EXPECT_FALSE(page.projectHeaderView()->isEditable());

    // The list's selection reaches header and profile.
    m_client->valueById(ZuMediaProjectClient::kLocalCloudProject)->setValue(1.0);
    CovaProjectListView* list = page.projectListView();
    ASSERT_GT(list->model()->rowCount(), 0);
    list->table()->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    ZuMediaProjectProperties* record = list->selectedProjectRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(qint64(page.projectHeaderView()->projectId()), record->id());
    EXPECT_EQ(qint64(page.projectProfileView()->projectId()), record->id());
    m_client->valueById(ZuMediaProjectClient::kLocalCloudProject)->setValue(0.0);
}

} // namespace
