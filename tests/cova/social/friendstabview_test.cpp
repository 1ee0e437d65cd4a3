// The friends tab against the local service, logged in as alice: which
// action buttons a chosen row turns on, what each page button shows, the
// four values, the badges, the search dialog's life, Delete Message on
// real mailboxes and their caches, rows freed under the tab, and the
// column headers' fixed titles.
#include "friendsfixture.h"

#include "cloud/zumediaprojectbuddy.h"
#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetmessage.h"
#include "cloud/zunetmessages.h"
#include "cloudservice.h"
#include "cloudstore.h"
#include "controls/qguiimage.h"
#include "controls/qguionoffbutton.h"
#include "controls/zuqlineedit.h"
#include "cova/social/covafriendsearchview.h"
#include "cova/social/covafriendsheaderview.h"
#include "cova/social/covafriendslistview.h"
#include "cova/social/covafriendsmessagelistview.h"
#include "cova/social/covafriendstabview.h"
#include "cova/social/covafriendtableitem.h"
#include "cova/social/covamessagecenter.h"
#include "cova/social/covamessageheaderview.h"
#include "framework/qguivalue.h"
#include "support/testboxes.h"
#include "views/zutablemodel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPaintEngine>
#include <QPainter>
#include <QStandardItemModel>
#include <QTextItem>
#include <gtest/gtest.h>

#include <memory>

using namespace orvanta::test;

namespace {

const QString kAlice = QLatin1String(CloudSession::kAlice);
const QString kBob = QLatin1String(CloudSession::kBob);
constexpr int kTabWidth = 968;
constexpr int kTabHeight = 616;

// The page on top of the other two.
QWidget* topPage(CovaFriendsTabView* tab)
{
    // Qt keeps children() in stacking order and raise() moves a widget to its end, so the page
    // with the highest index is the one drawn in front. With highest starting at -1, a page that
    // is not a child of the tab (indexOf gives -1) can never be chosen.
    QWidget* top = nullptr;
    int highest = -1;
    for (QWidget* page : {tab->friendsPage(), tab->inboxPage(), tab->outboxPage()}) {
        const int at = tab->children().indexOf(page);
        if (at > highest) {
            highest = at;
            top = page;
        }
    }
    return top;
}

// "invite unfriend accept", each 1 when enabled.
QString actionStates(CovaFriendsTabView* tab)
{
    // This reads the enabled flags and not visibility, so a button hidden on the page in front
    // still reports its state. With bob chosen the result is "0 1 0".
    return QStringLiteral("%1 %2 %3")
        .arg(int(tab->inviteButton()->isEnabled()))
        .arg(int(tab->unfriendButton()->isEnabled()))
        .arg(int(tab->acceptButton()->isEnabled()));
}

// The order of the mailbox is kept, so a comparison with an expected list checks position as well
// as content.
QStringList texts(const QList<ZuNetMessage*>& messages)
{
    QStringList list;
    for (const ZuNetMessage* message : messages)
        list.append(message->text());
    return list;
}

// The tab is built by makeTab() and not in SetUp, which lets a test change the client's mailboxes
// or session before the tab first reads them.
class FriendsTabViewTest : public FriendsFixture
{
protected:
    void TearDown() override
    {
        // The tab was given plain pointers to the client and the message centre, so it has to go
        // before the fixture takes those down.
        m_tab.reset();
        FriendsFixture::TearDown();
    }

    void makeTab()
    {
        // There is no parent widget, so the unique_ptr is the sole owner and reset() really
        // destroys the tab.
        m_tab = std::make_unique<CovaFriendsTabView>(nullptr, m_client.get(), m_center.get());
        m_tab->resize(kTabWidth, kTabHeight);
    }

    // The row is looked up anew at each call, because a rebuild of the list frees the old one.
    // Don't keep the result across anything that can rebuild the list; use a QPointer where the
    // old row has to be watched.
    CovaFriendTableItem* bobRow() { return friendRow(m_tab->friendsList(), kBob); }

    std::unique_ptr<CovaFriendsTabView> m_tab;
};

// At the start Unfriend is enabled although no row is current, so the action itself has to cope
// with a missing item. That is what the last part of the test checks.
TEST_F(FriendsTabViewTest, StartsOnProfilesWithUnfriendOnlyEnabledAndInert)
{
    makeTab();
    EXPECT_TRUE(m_tab->profilesButton()->isDrawnOn());
    for (QGuiOnOffButton* button : {m_tab->findUserButton(), m_tab->inboxButton(), m_tab->outboxButton()})
        EXPECT_FALSE(button->isDrawnOn()) << button->text().toStdString();
    EXPECT_EQ(topPage(m_tab.get()), m_tab->friendsPage());
    EXPECT_EQ(m_tab->friendsList()->listMode(), int(CovaFriendsListView::kBuddiesList));
    EXPECT_EQ(actionStates(m_tab.get()), QStringLiteral("0 1 0"));
    EXPECT_FALSE(m_tab->unfriendButton()->isHidden());
    // isHidden() is used instead of isVisible() because the tab is never shown here: isVisible()
    // would be false for each child, while isHidden() tells whether the child itself is hidden.
    EXPECT_FALSE(m_tab->inviteButton()->isHidden());
    EXPECT_TRUE(m_tab->deleteButton()->isHidden());
    EXPECT_EQ(m_tab->deleteButton()->text(), QStringLiteral("Delete Message"));
    EXPECT_EQ(m_tab->currentItem(), nullptr);
    EXPECT_EQ(m_tab->searchView(), nullptr);

    // Fixed geometry: page buttons placed back from the list's width, actions at y 578.
    EXPECT_EQ(m_tab->profilesButton()->pos(), QPoint(242, 0));
    EXPECT_EQ(m_tab->inboxButton()->pos(), QPoint(403, 0));
    EXPECT_EQ(m_tab->outboxButton()->pos(), QPoint(565, 0));
    EXPECT_EQ(m_tab->unfriendButton()->pos(), QPoint(170, 578));
    EXPECT_EQ(m_tab->acceptButton()->pos(), QPoint(340, 578));
    // QRect::right() is the last column inside the rectangle, left + width - 1, hence the - 1 on
    // the button's side: the badge ends on the button's last column.
    EXPECT_EQ(m_tab->inboxBadge()->geometry().right(), m_tab->inboxButton()->width() - 1);

    // No current item: no message, no box, no request.
    const int before = requests("removebuddy");
    // The slot is called directly, as a press of the enabled button would run it. Requests are
    // compared with the count taken just before, so whatever the fixture sent earlier doesn't
    // matter.
    m_tab->unfriendFriendAction();
    EXPECT_EQ(requests("removebuddy"), before);
    EXPECT_TRUE(shownBoxes().isEmpty());
}

// States 0 and 1 turn on Invite, 2 turns on Accept and 3 turns on Unfriend. Values outside that
// range, tried here with -1 and 4, leave the three buttons off.
TEST_F(FriendsTabViewTest, FriendshipStateChoosesTheActionButton)
{
    makeTab();
    struct Case
    {
        int state;
        const char* expected;
    };
    const Case cases[] = {{0, "1 0 0"}, {1, "1 0 0"}, {2, "0 0 1"}, {3, "0 1 0"}, {-1, "0 0 0"}, {4, "0 0 0"}};
    ZuTableModel* model = m_tab->friendsList()->model();
    // The id is raised before each use, so the first row gets bob's id plus one and each later
    // case is a different user from the row before it.
    qint64 id = userId(kBob);
    for (const Case& c : cases) {
        // The row is created for the model but not added to it, so the test has to let it go
        // itself with release().
        auto* row = new CovaFriendTableItem(model, m_client.get());
        row->setId(++id);
        row->setBuddyType(c.state);
        m_tab->itemSelected(row);
        EXPECT_EQ(actionStates(m_tab.get()), QLatin1String(c.expected)) << "state " << c.state;
        EXPECT_EQ(m_tab->currentItem(), row);

        // The current row announced again keeps its button.
        m_tab->itemSelected(row);
        EXPECT_EQ(actionStates(m_tab.get()), QLatin1String(c.expected)) << "current row again";
        row->release();
        // No itemSelected() call comes between the release and this check: the tab must notice by
        // itself that its row is gone, or the next button press would work on a freed row.
        EXPECT_EQ(m_tab->currentItem(), nullptr);
    }
    // The user's own row carries state 3, which would turn on Unfriend for anybody else. The own
    // id takes precedence: no button goes on and the row does not become current.
    auto* own = new CovaFriendTableItem(model, m_client.get());
    own->setId(userId(kAlice));
    own->setBuddyType(3);
    m_tab->itemSelected(own);
    EXPECT_EQ(actionStates(m_tab.get()), QStringLiteral("0 0 0"));
    EXPECT_EQ(m_tab->currentItem(), nullptr);
    own->release();
    // A null row is a valid announcement and means that nobody is chosen.
    m_tab->itemSelected(nullptr);
    EXPECT_EQ(actionStates(m_tab.get()), QStringLiteral("0 0 0"));
}

// Each page button has to do four things together: drop the search dialog, bring its page to the
// front, show its group of action buttons and draw itself on. The table holds the expected outcome
// of each press.
TEST_F(FriendsTabViewTest, PageButtonsSwitchPagesListModeAndButtonGroups)
{
    makeTab();
    using Slot = void (CovaFriendsTabView::*)();
    struct Case
    {
        const char* name;
        Slot slot;
        bool search;
        // The list mode expected afterwards. findUserAction() runs before each case and leaves 2,
        // so the 2 for Inbox and Outbox means that they don't touch the mode, while Profiles sets
        // it back to 1.
        int mode;
        // An index into pages below: 0 is the friends page, 1 the inbox and 2 the outbox.
        int page;
        // These three are about which buttons are shown, not which are enabled: invite for Invite,
        // remove for Delete Message, and answer for Unfriend and Accept, which come and go as a
        // pair.
        bool invite;
        bool remove;
        bool answer;
    };
    // Every case starts from an open search dialog and search results.
    const Case cases[] = {
        {"Find User", &CovaFriendsTabView::findUserAction, true, 2, 0, true, false, false},
        {"Profiles", &CovaFriendsTabView::profilesAction, false, 1, 0, true, false, true},
        {"Inbox", &CovaFriendsTabView::inboxAction, false, 2, 1, false, true, true},
        {"Outbox", &CovaFriendsTabView::outboxAction, false, 2, 2, false, true, true},
    };
    const QList<QWidget*> pages{m_tab->friendsPage(), m_tab->inboxPage(), m_tab->outboxPage()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_tab->findUserAction();
        // The QPointer turns null when the dialog is destroyed, which tells a deleted dialog from
        // one that is merely hidden. For the Find User case it also shows that the old dialog was
        // replaced and not reused.
        const QPointer<CovaFriendSearchView> before = m_tab->searchView();
        ASSERT_FALSE(before.isNull());
        (m_tab.get()->*c.slot)();
        EXPECT_TRUE(before.isNull()) << "the open dialog goes";
        EXPECT_EQ(m_tab->searchView() != nullptr, c.search);
        if (c.search) {
            EXPECT_FALSE(m_tab->searchView()->isHidden());
        }
        EXPECT_EQ(m_tab->friendsList()->listMode(), c.mode);
        EXPECT_EQ(topPage(m_tab.get()), pages.at(c.page));
        EXPECT_EQ(!m_tab->inviteButton()->isHidden(), c.invite);
        EXPECT_EQ(!m_tab->deleteButton()->isHidden(), c.remove);
        EXPECT_EQ(!m_tab->unfriendButton()->isHidden(), c.answer);
        EXPECT_EQ(!m_tab->acceptButton()->isHidden(), c.answer);
        QStringList on;
        for (QGuiOnOffButton* button :
             {m_tab->findUserButton(), m_tab->profilesButton(), m_tab->inboxButton(), m_tab->outboxButton()}) {
            if (button->isDrawnOn())
                on.append(button->text());
        }
        // Comparing the whole list proves two things at once: the pressed button is drawn on, and
        // the other three are off.
        EXPECT_EQ(on, QStringList{QLatin1String(c.name)});
    }
}

TEST_F(FriendsTabViewTest, FindUserTwiceGivesANewEmptyDialog)
{
    makeTab();
    m_tab->findUserAction();
    const QPointer<CovaFriendSearchView> first = m_tab->searchView();
    ASSERT_FALSE(first.isNull());
    // The text is left behind on purpose: an empty field after the second press can then come only
    // from a fresh dialog.
    first->keywordEdit()->setText(QStringLiteral("abcd"));
    m_tab->findUserAction();
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(m_tab->searchView(), nullptr);
    EXPECT_TRUE(m_tab->searchView()->keywordEdit()->text().isEmpty());
    // It covers the friends page, its box centred on the list.
    EXPECT_EQ(m_tab->searchView()->geometry(), m_tab->friendsPage()->geometry());
    // This is the centre of a 725 by 540 rectangle at the origin. QRect::center() works from the
    // last column and row, so it gives (0 + 724) / 2 = 362 and (0 + 539) / 2 = 269.
    EXPECT_EQ(m_tab->searchView()->innerFrame()->geometry().center(), QPoint(362, 269));

    // A cancel only hides it.
    emit m_tab->searchView()->searchCancelled();
    // The dialog object outlives a cancel, so searchView() being non-null does not mean that a
    // search is on screen; isHidden() has to be asked as well.
    ASSERT_NE(m_tab->searchView(), nullptr);
    EXPECT_TRUE(m_tab->searchView()->isHidden());
}

// Three searches in a row: one that finds nobody, one that finds a stranger, and one that finds a
// user the list will not show.
TEST_F(FriendsTabViewTest, SearchFillsTheListAndHidesTheDialogOnlyWithResults)
{
    makeTab();
    m_tab->findUserAction();
    CovaFriendSearchView* search = m_tab->searchView();
    ASSERT_NE(search, nullptr);
    search->keywordEdit()->setText(QStringLiteral("nobody-here"));
    search->actionTriggered();
    // With nothing found the dialog stays open for another try, while the list behind it is
    // emptied of the friends it held.
    EXPECT_FALSE(search->isHidden());
    EXPECT_TRUE(m_tab->friendsList()->friendItems().isEmpty());

    search->keywordEdit()->setText(QStringLiteral("erin"));
    search->actionTriggered();
    EXPECT_TRUE(search->isHidden());
    EXPECT_EQ(m_tab->friendsList()->listMode(), int(CovaFriendsListView::kSearchList));
    ASSERT_NE(friendRow(m_tab->friendsList(), QLatin1String(FriendsWorld::kErin)), nullptr);
    // erin is the one row looked for here and a stranger to alice, so choosing her row turns on
    // Invite alone.
    selectRow(m_tab->friendsList(), 0);
    EXPECT_EQ(actionStates(m_tab.get()), QStringLiteral("1 0 0"));

    // A user with a request pending is found but not listed on this page;
    // the chosen stranger's row went with the rebuild, and his button.
    m_tab->findUserAction();
    // The pointer has to be fetched again: findUserAction() destroyed the dialog that search
    // pointed to and made a new one.
    search = m_tab->searchView();
    search->keywordEdit()->setText(QLatin1String(FriendsWorld::kCarol));
    search->actionTriggered();
    // Hiding goes by the users found, not by the rows listed, so the dialog closes here although
    // the list below it is empty.
    EXPECT_TRUE(search->isHidden());
    EXPECT_TRUE(m_tab->friendsList()->friendItems().isEmpty());
    EXPECT_EQ(m_tab->currentItem(), nullptr);
    EXPECT_EQ(actionStates(m_tab.get()), QStringLiteral("0 0 0"));
}

TEST_F(FriendsTabViewTest, ValuesShowAndHideRowsOfTheirStateOnly)
{
    makeTab();
    ASSERT_NE(bobRow(), nullptr);
    // The position in friendItems() serves as the row number for isRowHidden(), so the two must
    // stay in the same order. The index stays good for the whole test because hiding a row doesn't
    // remove it.
    const int bob = m_tab->friendsList()->friendItems().indexOf(bobRow());
    const int rows = m_tab->friendsList()->model()->rowCount();
    // The row count is captured once, by value, which holds as long as nothing in the test
    // rebuilds the list.
    const auto hiddenRows = [this, rows] {
        int hidden = 0;
        for (int i = 0; i < rows; ++i)
            hidden += m_tab->friendsList()->isRowHidden(i) ? 1 : 0;
        return hidden;
    };
    // The value works as a switch on the rows of one friendship state: 0.0 hides them and 1.0
    // shows them again. bob is a friend, so his row follows this one.
    m_tab->value(CovaFriendsTabView::kFriendValue)->setValue(0.0);
    EXPECT_TRUE(m_tab->friendsList()->isRowHidden(bob));
    m_tab->value(CovaFriendsTabView::kFriendValue)->setValue(1.0);
    EXPECT_FALSE(m_tab->friendsList()->isRowHidden(bob));

    // Asked users are never listed on this page; the search value does nothing.
    m_tab->value(CovaFriendsTabView::kFriendInviteValue)->setValue(0.0);
    EXPECT_EQ(hiddenRows(), 0);
    m_tab->value(CovaFriendsTabView::kSearchFriendValue)->setValue(1.0);
    EXPECT_EQ(hiddenRows(), 0);
    // Nothing in this test sets the confirm value, so 1.0 is what it starts with.
    EXPECT_EQ(m_tab->value(CovaFriendsTabView::kFriendConfirmValue)->value(), 1.0);
}

// Without a message centre the constructor builds no child widgets and no values. The slots can
// still be reached from outside, so each one has to return before it uses a page, list or button
// that was never made.
TEST_F(FriendsTabViewTest, WithoutMessageCentreThePageStaysEmptyAndInert)
{
    CovaFriendsTabView tab(nullptr, m_client.get(), nullptr);
    EXPECT_TRUE(tab.findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(tab.value(CovaFriendsTabView::kFriendValue), nullptr);
    // The client's signal is sent too, because a connection made before the constructor gave up
    // would run a slot on the empty tab.
    emit m_client->loginChanged();
    // Member function pointers let one loop run the slots that take no argument; the two that take
    // a pointer follow by hand. A new slot without arguments belongs in this list.
    for (void (CovaFriendsTabView::*slot)() :
         {&CovaFriendsTabView::findUserAction, &CovaFriendsTabView::profilesAction, &CovaFriendsTabView::inboxAction,
          &CovaFriendsTabView::outboxAction, &CovaFriendsTabView::inviteFriendAction,
          &CovaFriendsTabView::deleteMessageAction, &CovaFriendsTabView::unfriendFriendAction,
          &CovaFriendsTabView::acceptFriendAction, &CovaFriendsTabView::acceptFriendshipDone,
          &CovaFriendsTabView::searchWillPressed, &CovaFriendsTabView::searchPressed,
          &CovaFriendsTabView::searchCancelled, &CovaFriendsTabView::loginChanged})
        (tab.*slot)();
    tab.itemSelected(nullptr);
    tab.messageReceived(nullptr);
    // Asked a second time because a slot could also build its widgets late, for example the search
    // dialog of findUserAction().
    EXPECT_TRUE(tab.findChildren<QWidget*>().isEmpty());
    EXPECT_TRUE(shownBoxes().isEmpty());
}

// A rebuild while the tab holds a row: the tab takes the new row of the
// same user and never reads the freed one; a user gone leaves nothing to act on.
TEST_F(FriendsTabViewTest, RebuiltRowsAreNeverUsed)
{
    makeTab();
    ASSERT_NE(bobRow(), nullptr);
    selectRow(m_tab->friendsList(), m_tab->friendsList()->friendItems().indexOf(bobRow()));
    // bob's row is watched through a QPointer, so the test can see that the rebuild really freed
    // it. Without that check, an unchanged row would pass as a new one.
    const QPointer<CovaFriendTableItem> before = bobRow();
    ASSERT_EQ(m_tab->currentItem(), before.data());
    emit m_client->userListChanged();
    EXPECT_TRUE(before.isNull());
    // bobRow() searches the list again and returns the new row, so the tab must have moved on to
    // it by itself.
    EXPECT_EQ(m_tab->currentItem(), bobRow());
    EXPECT_EQ(actionStates(m_tab.get()), QStringLiteral("0 1 0"));

    ZuMediaProjectBuddy* bob = m_client->buddyById(quint64(userId(kBob)));
    ASSERT_NE(bob, nullptr);
    // Excluding bob takes his row off the list while he remains alice's friend on the service. The
    // tab must go by the listed rows, not by the friendship.
    m_tab->friendsList()->setExcludedBuddies({bob});
    EXPECT_EQ(m_tab->currentItem(), nullptr);
    EXPECT_EQ(actionStates(m_tab.get()), QStringLiteral("0 0 0"));
    const int removals = requests("removebuddy");
    // Each action is now run without a current row: Accept must open no dialog, Unfriend must send
    // no request, and none may put up a box.
    m_tab->acceptFriendAction();
    EXPECT_EQ(m_tab->messageDialog(), nullptr);
    m_tab->unfriendFriendAction();
    m_tab->deleteMessageAction();
    EXPECT_EQ(requests("removebuddy"), removals);
    EXPECT_TRUE(shownBoxes().isEmpty());
}

// The buttons act on the row chosen on the page in front, and on nothing
// when that page has none chosen.
TEST_F(FriendsTabViewTest, ButtonsFollowThePageInFront)
{
    makeTab();
    ASSERT_NE(bobRow(), nullptr);
    selectRow(m_tab->friendsList(), m_tab->friendsList()->friendItems().indexOf(bobRow()));
    ASSERT_EQ(actionStates(m_tab.get()), QStringLiteral("0 1 0"));

    // The tab shown again: the friends list announces bob once more.
    m_tab->friendsList()->showEvent(nullptr);
    // The repeated announcement carries the row that is already current. It must leave the button
    // on, not switch it over or off.
    EXPECT_EQ(actionStates(m_tab.get()), QStringLiteral("0 1 0"));
    EXPECT_EQ(m_tab->currentItem(), bobRow());
    // A list behind the page in front changes nothing.
    m_tab->inboxList()->emitSelectedItem();
    // Nothing is chosen in the inbox, so its announcement would clear bob and turn his button off
    // if the tab listened to a list that isn't in front.
    EXPECT_EQ(actionStates(m_tab.get()), QStringLiteral("0 1 0"));

    // The inbox with nothing chosen: "Unfriend" acts on nobody.
    m_tab->inboxAction();
    // Changing the page replaces the current row with the choice of the new page, here none.
    // Keeping bob would let Unfriend work on somebody the user can no longer see.
    EXPECT_EQ(m_tab->currentItem(), nullptr);
    EXPECT_EQ(actionStates(m_tab.get()), QStringLiteral("0 0 0"));
    const int removals = requests("removebuddy");
    m_tab->unfriendFriendAction();
    EXPECT_EQ(requests("removebuddy"), removals);
    EXPECT_TRUE(shownBoxes().isEmpty());

    // Back on the friends page, bob is chosen and his button with him.
    m_tab->profilesAction();
    // The friends list kept its own choice while it was behind the inbox, and coming back makes
    // that choice current again without a new click.
    EXPECT_EQ(m_tab->currentItem(), bobRow());
    EXPECT_EQ(actionStates(m_tab.get()), QStringLiteral("0 1 0"));
}

TEST_F(FriendsTabViewTest, InviteAndAcceptOpenTheirDialogOverTheFriendsList)
{
    makeTab();
    m_tab->findUserAction();
    m_tab->searchView()->keywordEdit()->setText(QStringLiteral("erin"));
    m_tab->searchView()->actionTriggered();
    // erin is a stranger found by the search, so her row is the kind that Invite is meant for.
    selectRow(m_tab->friendsList(), 0);
    m_tab->inviteFriendAction();
    const QPointer<CovaMessageDialogView> invite = m_tab->messageDialog();
    ASSERT_FALSE(invite.isNull());
    EXPECT_EQ(invite->titleLabel()->text(), QStringLiteral("Invite Friend"));
    // Type 9 is also what the mailbox tests below use for a friend request, while the Accept
    // dialog further down sends type 10.
    EXPECT_EQ(invite->messageType(), 9);
    EXPECT_EQ(invite->senderId(), quint64(userId(kAlice)));
    EXPECT_EQ(invite->receiverId(), quint64(m_world->erin));
    // The same centre as the search dialog's box: both are placed over the friends list, not over
    // the whole tab.
    EXPECT_EQ(invite->innerFrame()->geometry().center(), QPoint(362, 269));
    EXPECT_FALSE(invite->isHidden());

    // Accept answers the current row; a new dialog replaces the old one.
    auto* asking = new CovaFriendTableItem(m_tab->friendsList()->model(), m_client.get());
    // A row of state 2 is handed to the tab directly, since users in that state have no row on
    // this page that could be clicked.
    asking->setId(m_world->dave);
    asking->setBuddyType(2);
    m_tab->itemSelected(asking);
    m_tab->acceptFriendAction();
    // There is at most one message dialog at a time: opening the Accept dialog destroys the Invite
    // dialog, so a pointer to the earlier one must not be kept.
    EXPECT_TRUE(invite.isNull());
    ASSERT_NE(m_tab->messageDialog(), nullptr);
    EXPECT_EQ(m_tab->messageDialog()->titleLabel()->text(), QStringLiteral("Accept Friendship"));
    EXPECT_EQ(m_tab->messageDialog()->messageType(), 10);
    EXPECT_EQ(m_tab->messageDialog()->receiverId(), quint64(m_world->dave));
    EXPECT_EQ(m_tab->messageDialog()->projectId(), 0u);
    // The row never belonged to the model, so it is released here, after the last check of the
    // dialog opened for it.
    asking->release();
}

// alice's mailboxes replaced by these messages: the local caches written
// while logged out, read again by a new log-in (the service's copies
// emptied first).
class FriendsTabMailTest : public FriendsTabViewTest
{
protected:
    struct Mail
    {
        int type;
        // Zero stands for a message without a service id. Such a message can't be told apart by id
        // when it is deleted.
        quint64 id;
        // The user at the other end: the sender of a received message, or the receiver of a sent
        // one. alice is filled in on the opposite side.
        qint64 other;
        qint64 date;
        const char* text;
    };

    // The ASSERT macros leave only this function when they fail, so each caller has to check
    // HasFatalFailure() before it goes on. Call it before makeTab(), because it logs the client
    // out and in again.
    void seedBoxes(const QList<Mail>& received, const QList<Mail>& sent)
    {
        m_client->receivedMessages();
        m_client->sentMessages();
        m_client->clearMessages(true, true);
        // Both paths are taken before logout() and kept as members, since the tests read the cache
        // files again after a deletion.
        m_inboxFile = m_client->localInboxFile();
        m_outboxFile = m_client->localOutboxFile();
        const quint64 alice = quint64(userId(kAlice));
        m_client->logout();
        for (bool inbox : {true, false}) {
            QList<ZuNetMessage*> messages;
            for (const Mail& mail : inbox ? received : sent) {
                // The two ends swap with the box: a mail with other = dave goes from dave to alice
                // in the inbox, and from alice to dave in the outbox.
                auto* message = new ZuNetMessage(mail.type, inbox ? quint64(mail.other) : alice,
                                                 QLatin1String(mail.text), inbox ? alice : quint64(mail.other), 0);
                // The constructor call carries neither id nor date, so both are set on the
                // members. Dates matter because the rows are ordered by them.
                message->m_id = mail.id;
                message->m_date = mail.date;
                messages.append(message);
            }
            const QString file = inbox ? m_inboxFile : m_outboxFile;
            ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
            // The file object goes out of scope at the end of each pass, which flushes and closes
            // it. Both caches are therefore complete on disk before logIn() reads them.
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(ZuNetMessages::cacheText(messages).toUtf8());
            // The cache text has been written by now, so these temporary messages can go; the
            // client makes its own when it reads the file.
            qDeleteAll(messages);
        }
        ASSERT_TRUE(logIn(m_client.get(), kAlice));
    }

    // dave's request and bob's notice in the inbox, the tab on its inbox page.
    void openDavesAndBobsInbox()
    {
        // Rows follow the dates, oldest first, so dave's request (1000) is row 0 and bob's notice
        // (2000) is row 1. The tests that use this choose rows by those numbers.
        seedBoxes({{9, 0, m_world->dave, 1000, "dave asks"}, {14, 0, userId(kBob), 2000, "bob's notice"}}, {});
        if (HasFatalFailure())
            return;
        makeTab();
        m_tab->inboxAction();
        m_tab->inboxList()->updateList();
    }

    // A file that can't be opened reads as an empty string, so a check that some text is absent
    // would also pass for a missing file. Pair it with a check for text that must be there, as the
    // outbox checks below do.
    static QString cache(const QString& file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
    }

    void TearDown() override
    {
        // The order matters: first the tab, so that it doesn't react to the clearing, then the
        // mailboxes while the session can still reach the service, and last the fixture. The
        // client is tested for null because a failed set-up also ends here.
        m_tab.reset();
        if (m_client && m_client->isLoggedIn())
            m_client->clearMessages(true, true);
        FriendsFixture::TearDown();
    }

    QString m_inboxFile;
    QString m_outboxFile;
};

// Two choices are alive at once here, a row in the outbox and bob in the friends list. Deleting
// must go by the list in front and leave the other box and its cache as they were.
TEST_F(FriendsTabMailTest, DeleteMessageTakesTheVisibleListsSelectedMessageOnly)
{
    const qint64 bob = userId(kBob);
    // Notices without a service id in both boxes, one with an id.
    seedBoxes({{14, 0, 0, 1000, "Notice without id"}, {14, 0, bob, 2000, "Another notice"},
               {13, 77, bob, 3000, "Notice with id"}},
              {{9, 0, m_world->erin, 4000, "Hi erin"}, {9, 0, m_world->dave, 5000, "Hi dave"}});
    if (HasFatalFailure())
        return;
    makeTab();
    m_tab->inboxList()->updateList();
    m_tab->outboxList()->updateList();
    EXPECT_EQ(m_tab->inboxBadge()->text(), QStringLiteral("3"));
    EXPECT_EQ(m_tab->outboxBadge()->text(), QStringLiteral("2"));

    // The outbox's chosen row stays chosen while a friend becomes current.
    selectRow(m_tab->outboxList(), 0);
    m_tab->profilesAction();
    selectRow(m_tab->friendsList(), m_tab->friendsList()->friendItems().indexOf(bobRow()));
    ASSERT_EQ(m_tab->currentItem(), bobRow());
    // Bringing the outbox to the front makes its chosen row, "Hi erin", current in place of bob.
    // Without that step the deletion would start from a friend's row that holds no message.
    m_tab->outboxAction();
    m_tab->deleteMessageAction();
    EXPECT_EQ(texts(m_client->sentMessages()), QStringList{QStringLiteral("Hi dave")});
    EXPECT_EQ(texts(m_client->receivedMessages()),
              (QStringList{QStringLiteral("Notice without id"), QStringLiteral("Another notice"),
                           QStringLiteral("Notice with id")}));
    // The file is read straight after the deletion, so the cache has to be written at once;
    // otherwise the deleted message would come back with the next log-in.
    EXPECT_FALSE(cache(m_outboxFile).contains(QStringLiteral("Hi erin")));
    EXPECT_TRUE(cache(m_outboxFile).contains(QStringLiteral("Hi dave")));
    EXPECT_TRUE(cache(m_inboxFile).contains(QStringLiteral("Notice without id")));
    EXPECT_EQ(m_tab->outboxBadge()->text(), QStringLiteral("1"));

    // The next row is chosen and current; dave asked alice, so Accept is on.
    ASSERT_NE(m_tab->currentItem(), nullptr);
    // The list moves the choice to the row that took the deleted one's place, which lets the user
    // delete several messages in a row without choosing again.
    EXPECT_EQ(m_tab->currentItem()->messageText(), QStringLiteral("Hi dave"));
    EXPECT_EQ(actionStates(m_tab.get()), QStringLiteral("0 0 1"));

    // The last row: nothing left to choose, all three off.
    m_tab->deleteMessageAction();
    EXPECT_TRUE(m_client->sentMessages().isEmpty());
    EXPECT_EQ(m_tab->currentItem(), nullptr);
    EXPECT_EQ(actionStates(m_tab.get()), QStringLiteral("0 0 0"));
    // An empty box shows an empty badge, not "0".
    EXPECT_EQ(m_tab->outboxBadge()->text(), QString());
    // Nothing chosen, nothing deleted.
    m_tab->deleteMessageAction();
    // The outbox in front is empty, so this press must not fall through to the three inbox
    // messages.
    EXPECT_EQ(m_client->receivedMessages().size(), 3);

    // In the inbox: by id, and without an id by type, text and date.
    m_tab->inboxAction();
    // Row 2 is "Notice with id", the newest of the three by date and the one that carries id 77.
    selectRow(m_tab->inboxList(), 2);
    m_tab->deleteMessageAction();
    EXPECT_EQ(texts(m_client->receivedMessages()),
              (QStringList{QStringLiteral("Notice without id"), QStringLiteral("Another notice")}));
    // Both remaining notices have id 0 and type 14, so matching on these alone would take both.
    // Text and date make the difference.
    selectRow(m_tab->inboxList(), 0);
    m_tab->deleteMessageAction();
    EXPECT_EQ(texts(m_client->receivedMessages()), QStringList{QStringLiteral("Another notice")});
    EXPECT_EQ(m_tab->inboxBadge()->text(), QStringLiteral("1"));
}

// "Delete Message" pressed as the program presses it, through the button's
// signal: the tab's own step chooses the next row and its button. A call of
// the tab's own counts whatever signal runs it; only a list behind the page
// in front is passed over.
TEST_F(FriendsTabMailTest, TheTabsOwnStepsChooseWhateverSignalRunsThem)
{
    openDavesAndBobsInbox();
    if (HasFatalFailure())
        return;
    // Row 0 is dave's request, and since he is waiting for an answer Accept is on.
    selectRow(m_tab->inboxList(), 0);
    ASSERT_EQ(actionStates(m_tab.get()), QStringLiteral("0 0 1"));

    // Sending the button's signal, rather than calling deleteMessageAction(), makes the button the
    // sender while the tab's code runs. The choice of the next row must still count in that
    // situation.
    emit m_tab->deleteButton()->buttonReleased();
    EXPECT_EQ(texts(m_client->receivedMessages()), QStringList{QStringLiteral("bob's notice")});
    ASSERT_NE(m_tab->currentItem(), nullptr);
    EXPECT_EQ(m_tab->currentItem()->messageText(), QStringLiteral("bob's notice"));
    EXPECT_EQ(actionStates(m_tab.get()), QStringLiteral("0 1 0"));

    struct Case
    {
        const char* caller;
        QObject* sender;
        // Whether the tab should act on a null row announced by this caller, which shows as a
        // cleared current row and three buttons off.
        bool heeded;
    };
    const Case cases[] = {
        {"a step of the tab's own, run by a button", m_tab->deleteButton(), true},
        {"the list in front", m_tab->inboxList(), true},
        {"a list behind the page in front", m_tab->outboxList(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caller);
        CovaFriendTableItem* row = m_tab->inboxList()->firstItem();
        ASSERT_NE(row, nullptr);
        // bob's notice is made current again at the start of each pass, because a case that is
        // heeded leaves nothing chosen.
        m_tab->itemSelected(row);
        ASSERT_EQ(actionStates(m_tab.get()), QStringLiteral("0 1 0"));
        // Nobody chosen, said from inside the caller's signal.
        QMetaObject::Connection once;
        if (c.sender == m_tab->deleteButton()) {
            // The tab is the context object of the connection, so the lambda runs as one of its
            // own slots with the button as sender. buttonPressed is used because buttonReleased
            // would delete the message.
            once = QObject::connect(m_tab->deleteButton(), &QGuiOnOffButton::buttonPressed, m_tab.get(),
                                    [this] { m_tab->itemSelected(nullptr); });
            emit m_tab->deleteButton()->buttonPressed();
        } else {
            // The two cases that are not the button are both message lists, which is what makes
            // this cast valid. A new kind of sender in the table needs its own branch.
            emit static_cast<CovaFriendsMessageListView*>(c.sender)->itemSelected(nullptr);
        }
        // This keeps the lambda from running again after its pass. For the list cases the
        // connection is still a default one, and disconnecting that does nothing.
        QObject::disconnect(once);
        EXPECT_EQ(m_tab->currentItem() == nullptr, c.heeded);
        EXPECT_EQ(actionStates(m_tab.get()), c.heeded ? QStringLiteral("0 0 0") : QStringLiteral("0 1 0"));
    }
}

// The ordinary client is replaced by a MailClient, whose boxes the test fills directly, so no
// message has to travel through the service to be counted.
class FriendsTabBadgeTest : public FriendsTabViewTest
{
protected:
    std::unique_ptr<ZuMediaProjectClient> newClient() override
    {
        auto client = std::make_unique<MailClient>(nullptr, QStringList{m_session->service().serviceAddress()},
                                                   m_session->service().port(), QStringLiteral("cova"));
        // A plain pointer to the client that the fixture owns from here on. It is needed because
        // add() belongs to MailClient and can't be reached through the base type.
        m_boxes = client.get();
        return client;
    }

    MailClient* m_boxes = nullptr;
};

// A message arriving while a row is chosen: the view shows the same
// message chosen (wherever its row went), and "Delete Message" deletes it.
TEST_F(FriendsTabMailTest, ARebuildKeepsTheChosenMessageChosen)
{
    openDavesAndBobsInbox();
    if (HasFatalFailure())
        return;
    // Row 1 is bob's notice, chosen so that the new row placed above it really changes its number.
    selectRow(m_tab->inboxList(), 1);
    ASSERT_NE(m_tab->currentItem(), nullptr);
    ASSERT_EQ(m_tab->currentItem()->messageText(), QStringLiteral("bob's notice"));

    // An older notice arrives: every row moves down one.
    CloudMessage notice;
    notice.receiverId = userId(kAlice);
    notice.senderId = m_world->erin;
    notice.type = 14;
    notice.text = QStringLiteral("erin's notice");
    // Earlier than the 1000 and 2000 already in the box, so the notice becomes row 0, dave's
    // request moves from 0 to 1 and bob's notice from 1 to 2.
    notice.date = 500;
    ASSERT_GT(m_session->service().store().queueMessage(notice), 0);
    pollOnce(m_client.get());
    ASSERT_EQ(m_tab->inboxList()->firstItem()->messageText(), QStringLiteral("erin's notice"));
    // Taken after the rebuild, since the row chosen earlier need not exist any more. What must
    // survive is the choice of the message, not the row object or its number.
    CovaFriendTableItem* shown = m_tab->inboxList()->shownSelectedItem();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->messageText(), QStringLiteral("bob's notice"));
    // Had the list kept the number instead of the message, this would still be 1, and the deletion
    // below would take dave's request.
    EXPECT_EQ(m_tab->inboxList()->model()->selectedRow(), 2);
    EXPECT_EQ(m_tab->currentItem(), shown);
    EXPECT_EQ(actionStates(m_tab.get()), QStringLiteral("0 1 0"));

    m_tab->deleteMessageAction();
    const QStringList left = texts(m_client->receivedMessages());
    EXPECT_FALSE(left.contains(QStringLiteral("bob's notice")));
    EXPECT_TRUE(left.contains(QStringLiteral("dave asks")));
    EXPECT_TRUE(left.contains(QStringLiteral("erin's notice")));
}

TEST_F(FriendsTabBadgeTest, BadgesCountTheBoxesAndStayEmptyAtZero)
{
    makeTab();
    EXPECT_EQ(m_tab->inboxBadge()->text(), QString());
    EXPECT_EQ(m_tab->outboxBadge()->text(), QString());
    const qint64 alice = userId(kAlice);
    for (int i = 0; i < 12; ++i)
        m_boxes->add(true, 9, m_world->dave, alice, 1000 + i, QStringLiteral("hi"));
    // A chat line is not counted.
    m_boxes->add(true, 1, m_world->dave, alice, 2000, QStringLiteral("chat"));
    // add() only fills the box, so the tab learns of it here. One call brings the badge from empty
    // to "12", which shows that it counts the box again and doesn't add one for each announcement.
    // A null message is accepted.
    m_tab->messageReceived(nullptr);
    EXPECT_EQ(m_tab->inboxBadge()->text(), QStringLiteral("12"));
    EXPECT_EQ(m_tab->outboxBadge()->text(), QString());

    // A notice sent counts at once.
    ZuNetMessage* sent = m_boxes->add(false, 9, alice, m_world->erin, 3000, QStringLiteral("hello"));
    // The outbox badge follows the client's signal, without a call to the tab and without a
    // rebuild of the list.
    emit m_boxes->messageSent(sent);
    EXPECT_EQ(m_tab->outboxBadge()->text(), QStringLiteral("1"));
}

// Records where text is drawn.
class TextRecorder : public QPaintEngine
{
public:
    // QPainter becomes active only if begin() returns true; otherwise the drawing calls would be
    // dropped and nothing recorded.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    // Only the x position is kept, since the expected titles differ in their column start; the y
    // position depends on the font in use.
    void drawTextItem(const QPointF& at, const QTextItem& item) override { drawn.append({at.x(), item.text()}); }
    Type type() const override { return User; }

    QList<QPair<qreal, QString>> drawn;
};

// A paint device without pixels: it offers a recording engine and just enough metrics for QPainter
// to lay out text, so titles can be compared as strings instead of as an image.
class RecordingDevice : public QPaintDevice
{
public:
    QPaintEngine* paintEngine() const override { return &m_engine; }
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 800;
        case PdmHeight:
            return 30;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            // A fixed resolution keeps the text layout independent of the screen that the test
            // runs on.
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt divides this metric by the same scale factor, so the device ends up with a pixel
            // ratio of exactly 1.
            return int(devicePixelRatioFScale());
        case PdmDepth:
            return 32;
        default:
            return 0;
        }
    }

    // Mutable because paintEngine() is const but has to hand out a pointer through which the
    // engine can be changed.
    mutable TextRecorder m_engine;
};

TEST(FriendsTabHeaders, FixedTitlesInPlaceOfTheModelsTitle)
{
    QStandardItemModel model(0, 1);
    // A title of the model's own is set so that the comparison would fail if the header drew it in
    // place of its fixed ones.
    model.setHorizontalHeaderLabels({QStringLiteral("Model title")});
    CovaFriendsHeaderView friends(Qt::Horizontal, nullptr);
    CovaMessageHeaderView messages(Qt::Horizontal, nullptr);
    struct Case
    {
        ZuGuiHeaderView* header;
        QList<QPair<qreal, QString>> expected;
    };
    const Case cases[] = {
        {&friends,
         {{12, QStringLiteral("Userame")}, {250, QStringLiteral("Instruments/Skills")}, {500, QStringLiteral("Band/City")}}},
        {&messages, {{12, QStringLiteral("Userame")}, {250, QStringLiteral("Date/Message")}}},
    };
    for (const Case& c : cases) {
        RecordingDevice device;
        QPainter painter(&device);
        c.header->paintSectionText(&painter, QRect(0, 0, 750, 30), 0);
        // Before setModel() the header must draw nothing at all, so the recording that follows
        // starts out empty.
        EXPECT_TRUE(device.m_engine.drawn.isEmpty()) << "nothing without a model";
        c.header->setModel(&model);
        c.header->paintSectionText(&painter, QRect(0, 0, 750, 30), 0);
        c.header->paintSectionText(nullptr, QRect(0, 0, 750, 30), 0);
        painter.end();
        // The exact comparison covers the null painter too: that call must neither crash nor add a
        // second set of titles.
        EXPECT_EQ(device.m_engine.drawn, c.expected);
    }
}

} // namespace
