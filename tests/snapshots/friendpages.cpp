// The friends tab's friends and inbox pages as the tab lays them out, alice
// logged in: the list at (0, 0) with its side panel at (732, 0), bob's row
// selected and his profile open; then the whole tab on its friends, inbox
// and "Find User" pages.
#include "snapshots/snapshotpage.h"
#include "support/cloudsession.h"
#include "support/friendsworld.h"

#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetmessage.h"
#include "cloudservice.h"
#include "controls/zuqlineedit.h"
#include "cova/social/covafriendsearchview.h"
#include "cova/social/covafriendslistview.h"
#include "cova/social/covafriendsmessagelistview.h"
#include "cova/social/covafriendsmessageview.h"
#include "cova/social/covafriendstabview.h"
#include "cova/social/covafriendsview.h"
#include "cova/social/covafriendtableitem.h"
#include "cova/social/covamessagecenter.h"
#include "views/zuguiheaderview.h"
#include "views/zutablemodel.h"

#include <QHeaderView>
#include <gtest/gtest.h>

namespace orvanta::test {
namespace {

// Builds five scenes of the friends pages and registers them, with the pixels to check, at the
// foot of the file. A scene function calls startPage() for a logged-in client, a message centre
// and an empty page, puts the views under test on that page, fills them, selects a row or opens a
// dialog, and returns through sceneOf(). That wraps the page with a clean-up which takes the
// shared objects down in a fixed order. When the start fails the page is null, the failure is
// already recorded, and the function hands back the empty scene at once. Order matters within a
// scene: messages go into the client before a list is updated, and a list is updated before a row
// is selected.
constexpr int kPageWidth = 968;
constexpr int kPageHeight = 616;
constexpr int kListWidth = 725;
constexpr int kListHeight = 540;
// The list ends at x 725, so a gap of 7 pixels precedes the panel; 732 + 235 = 967 leaves one
// column of the 968-pixel page free.
constexpr int kSideLeft = 732;
constexpr int kSideWidth = 235;
constexpr int kSideHeight = 616;
const QColor kLines(55, 55, 55);
const QColor kHeaderColumn(59, 63, 63);

// The service's client with an inbox the page fills.
class MailboxClient : public ZuMediaProjectClient
{
public:
    using ZuMediaProjectClient::ZuMediaProjectClient;
    // The client owns its messages, while receivedMessages() hands out the bare pointers. Views
    // that may hold them have to go before the client does, which sceneOf() sees to.
    ~MailboxClient() override { qDeleteAll(m_received); }
    QList<ZuNetMessage*> receivedMessages() override { return m_received; }

    // Stores a message without emitting any signal, so a list that should show it needs
    // updateList() afterwards. The logged-in user's id is read at the time of the call, so log in
    // first, as startPage() does.
    void receive(int type, qint64 sender, qint64 date, const QString& text)
    {
        auto* message = new ZuNetMessage(type, quint64(sender), text, userId(), 0);
        message->m_date = date;
        // The date doubles as the id: two messages given the same date would share an id. The
        // pages below keep their dates 100000000 apart.
        message->m_id = quint64(date);
        m_received.append(message);
    }

    QList<ZuNetMessage*> m_received;
};

// The header of a friends-tab list, set up as the tab does.
ZuGuiHeaderView* tabHeader()
{
    // Made without a parent; the caller passes it straight to the constructor of the list it
    // belongs to.
    auto* header = new ZuGuiHeaderView(Qt::Horizontal, nullptr);
    header->setFont(QFont());
    header->setTextColor(QColor(177, 177, 177));
    header->setSectionsClickable(true);
    header->setHighlightSections(true);
    header->setLineColor(QColor(90, 96, 102));
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return header;
}

struct FriendsPage
{
    // The page is the member to test: startPage() makes it last, so a non-null page means that the
    // client and the centre exist too.
    QWidget* page = nullptr;
    MailboxClient* client = nullptr;
    CovaMessageCenter* center = nullptr;
};

// An empty page and alice's logged-in client; null members on failure.
FriendsPage startPage()
{
    FriendsPage made;
    CloudSession* session = CloudSession::instance();
    // Stops before a client is made, so all three members are still null in the returned value.
    if (!session || !seedFriendsWorld(session)) {
        ADD_FAILURE() << "no session";
        return made;
    }
    // The client is given the address and port of the session's own service, the one just seeded,
    // so it sees the users and friendships made there.
    made.client = new MailboxClient(nullptr, QStringList{session->service().serviceAddress()},
                                    session->service().port(), QStringLiteral("cova"));
    if (!logIn(made.client, QLatin1String(CloudSession::kAlice))) {
        ADD_FAILURE() << "no log-in";
        delete made.client;
        // Nulled after the delete because the clean-up in sceneOf() also logs out and deletes
        // whatever client it finds here; a stale pointer would be deleted twice.
        made.client = nullptr;
        return made;
    }
    // The centre works on this client, so it is made after the log-in has succeeded and is deleted
    // before the client.
    made.center = new CovaMessageCenter(nullptr, made.client);
    made.page = new QWidget;
    made.page->setFixedSize(kPageWidth, kPageHeight);
    // The rule has no selector, so Qt applies it to the child widgets as well. That is why the
    // lists below set a background of their own.
    made.page->setStyleSheet(QStringLiteral("background-color: rgb(28, 30, 34);"));
    made.page->setAttribute(Qt::WA_StyledBackground);
    return made;
}

// Turns the start's result into a scene, also for a failed start, where deleting the null members
// does nothing.
SnapshotScene sceneOf(const FriendsPage& made)
{
    // The lambda copies the three pointers, since the caller's FriendsPage is a local that is gone
    // when the clean-up runs. The page goes first, with its child views that use the centre and
    // the client; then the centre, which uses the client; the client is logged out and deleted
    // last.
    return {made.page, [made] {
                delete made.page;
                delete made.center;
                if (made.client)
                    made.client->logout();
                delete made.client;
            }};
}

// Selects the first row as a click does.
void selectFirstRow(QTableView* list)
{
    // An empty list is recorded as a failure instead of being skipped, because the probes for the
    // selected row would otherwise fail with no hint of the cause. The index is made both current
    // and selected.
    if (list->model() && list->model()->rowCount() > 0)
        list->selectionModel()->setCurrentIndex(list->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    else
        ADD_FAILURE() << "no rows";
}

SnapshotScene friendListPage()
{
    const FriendsPage made = startPage();
    if (!made.page)
        return sceneOf(made);
    auto* list = new CovaFriendsListView(made.page, made.client, made.center, tabHeader());
    list->setHiddenStates({static_cast<CovaBuddyType>(2), static_cast<CovaBuddyType>(1)});
    list->setLineColor(kLines);
    list->setColumnColor(0, kHeaderColumn);
    list->setStyleSheet(QStringLiteral("CovaFriendsListView {background-color: rgb(37, 40, 45); "
                                       "selection-background-color: transparent; border: 1px solid rgb(107, 114, "
                                       "122); border-radius: 6px;}"));
    list->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView { background: transparent;border: 0px solid transparent; border-radius: 0px;}"));
    list->resize(kListWidth, kListHeight);
    auto* side = new CovaFriendsView(made.page, made.client, made.center, kSideWidth, kSideHeight);
    side->move(kSideLeft, 0);
    // Connected before the row is selected, since a signal emitted earlier would not reach the
    // panel and its profile would stay closed.
    QObject::connect(list, &CovaFriendsListView::itemSelected, side, &CovaFriendsView::itemSelected);
    // Fills the rows that selectFirstRow() needs; it reports a failure on a list without any.
    list->updateList();
    selectFirstRow(list);
    return sceneOf(made);
}

SnapshotScene mailboxPage()
{
    const FriendsPage made = startPage();
    if (!made.page)
        return sceneOf(made);
    CloudSession* session = CloudSession::instance();
    // Asked for again to get at dave's id; startPage() has already made the same call on this
    // session and checked its result.
    const FriendsWorld* world = seedFriendsWorld(session);
    const qint64 bob = session->userId(QLatin1String(CloudSession::kBob));
    made.client->receive(13, bob, 1765800000000, QStringLiteral("alice has joined project First Song"));
    made.client->receive(9, world->dave, 1765900000000, QStringLiteral("dave wants to be friends with you."));
    made.client->receive(16, 0, 1766000000000, QStringLiteral("Project Old Song has been deleted."));
    auto* list = new CovaFriendsMessageListView(made.page, made.client, made.center, true, tabHeader());
    list->setLineColor(kLines);
    list->setColumnColor(0, kHeaderColumn);
    list->setStyleSheet(QStringLiteral("CovaFriendsMessageListView {background-color: rgb(37, 40, 45); "
                                       "selection-background-color: transparent; border: 1px solid rgb(107, 114, "
                                       "122); border-radius: 6px;}"));
    list->resize(kListWidth, kListHeight);
    auto* side = new CovaFriendsMessageView(made.page, made.client, made.center, kSideWidth, kSideHeight);
    side->move(kSideLeft, 0);
    QObject::connect(list, &CovaFriendsMessageListView::itemSelected, side, &CovaFriendsMessageView::itemSelected);
    // Reads the messages put into the client above, which announced nothing when they arrived.
    list->updateList();
    selectFirstRow(list);
    return sceneOf(made);
}

// The tab over the whole page, built by its constructor and painted as
// the main window does: its own colour under the window's transparent
// style sheet.
CovaFriendsTabView* startTab(const FriendsPage& made)
{
    // Replaces the sheet set by startPage(). Its colour would reach the tab too and hide the
    // palette colour set below.
    made.page->setStyleSheet(QStringLiteral("background-color: transparent;"));
    auto* tab = new CovaFriendsTabView(made.page, made.client, made.center);
    tab->setFixedSize(kPageWidth, kPageHeight);
    QPalette palette = tab->palette();
    palette.setColor(QPalette::All, QPalette::Window, QColor(37, 40, 45));
    tab->setPalette(palette);
    // Qt fills a child widget with its palette's Window colour only when this is on; without it
    // the colour above would not be painted.
    tab->setAutoFillBackground(true);
    return tab;
}

SnapshotScene friendsTabPage()
{
    const FriendsPage made = startPage();
    if (!made.page)
        return sceneOf(made);
    CovaFriendsTabView* tab = startTab(made);
    // Shown first: showing announces the chosen row again, which turns the
    // action buttons off.
    made.page->show();
    // The row chosen after show() leaves "Unfriend" enabled; the probe at (175, 583) compares it
    // with the button picture's upper frame.
    selectFirstRow(tab->friendsList());
    return sceneOf(made);
}

SnapshotScene inboxTabPage()
{
    const FriendsPage made = startPage();
    if (!made.page)
        return sceneOf(made);
    CloudSession* session = CloudSession::instance();
    const FriendsWorld* world = seedFriendsWorld(session);
    made.client->receive(9, world->dave, 1765900000000, QStringLiteral("dave wants to be friends with you."));
    made.client->receive(16, 0, 1766000000000, QStringLiteral("Project Old Song has been deleted."));
    CovaFriendsTabView* tab = startTab(made);
    // Goes through the tab's own action, so that the page buttons change with the page: the probes
    // expect "Inbox" on and "Profiles" off.
    tab->inboxAction();
    // The boxes fill on the client's signals, which came before the tab.
    tab->inboxList()->updateList();
    selectFirstRow(tab->inboxList());
    return sceneOf(made);
}

SnapshotScene findUserTabPage()
{
    const FriendsPage made = startPage();
    if (!made.page)
        return sceneOf(made);
    CovaFriendsTabView* tab = startTab(made);
    tab->findUserAction();
    // The dialog is looked up after the action that opens it, and a missing one is recorded as a
    // failure.
    if (tab->searchView())
        tab->searchView()->keywordEdit()->setText(QStringLiteral("erin"));
    else
        ADD_FAILURE() << "no search dialog";
    return sceneOf(made);
}

// Rows inside the list's one-pixel border, under its 30-pixel header.
constexpr int kRowsLeft = 1;
// The first row starts at y 31 and the separator under it lies at 31 + 60 = 91. On the whole tab
// kTabPageTop is added, which puts the same row at y 61.
constexpr int kRowsTop = 1 + 30;
constexpr int kRowHeight = 60;
// The open "Information" button: the side panel's slide views, 5 in; the
// slide buttons' frame height; "Messages" last, under the open page.
constexpr int kInfoButtonLeft = kSideLeft + 5;
constexpr int kInfoButtonTop = 5;
constexpr int kSlideButton = 22;
// Adds up to 512. On the whole tab the button starts at 30 + 512 = 542 and the probe near its
// lower edge reads y 542 + 22 - 2 = 562, so a button cut off by the page's end would be noticed.
constexpr int kMessagesButtonTop = 5 + kSlideButton + 5 + 448 + 5 + kSlideButton + 5;
// The whole tab: page buttons at y 0, pages at y 30, action buttons at y 578.
constexpr int kTabPageTop = 30;
constexpr int kProfilesLeft = 242;
constexpr int kInboxLeft = 403;
constexpr int kFindUserLeft = 0;
constexpr int kButtonHeight = 28;
constexpr int kActionTop = 578;
constexpr int kUnfriendLeft = 170;
// The inbox page has "Delete Message" at this same place, so its probe uses this constant too.
constexpr int kInviteLeft = 0;
// The search dialog's box, centred on the friends list, and its field.
constexpr int kSearchBoxLeft = 362 - 224;
// The box's corner comes out at (138, 30 + 269 - 124) = (138, 175), in page coordinates.
constexpr int kSearchBoxTop = kTabPageTop + 269 - 124;
// Four pixels inside the field's right end, clear of the short keyword typed at its left. With the
// box's corner added, the probe reads (138 + 426, 175 + 103) = (564, 278).
constexpr int kSearchFieldRight = 20 + 410 - 4;
constexpr int kSearchFieldMiddle = 88 + 15;

// Constructed at program start, which registers the scenes by name. An image probe takes a point
// on the page and the matching point in the picture file. The button pictures hold their states
// one above the other: "off" is compared at y 5 and "on" one frame lower, at 28 + 5 = 33; an open
// slide button is compared at 22 + 4 = 26. If a button's frame height changes, its constant has to
// follow.
const SnapshotRegistrar kFriendPages({
    {"social-friend-list",
     friendListPage,
     {
         colorProbe("selected row from x 0", QPoint(kRowsLeft, kRowsTop + 5), QColor(47, 56, 65)),
         colorProbe("selected row under the texts", QPoint(kRowsLeft + 400, kRowsTop + 55), QColor(47, 56, 65)),
         colorProbe("bob's offline dot", QPoint(kRowsLeft + 15, kRowsTop + 20), QColor(64, 64, 64)),
         colorProbe("separator under bob", QPoint(kRowsLeft + 300, kRowsTop + kRowHeight), QColor(55, 55, 55)),
         colorProbe("list border", QPoint(0, 300), QColor(107, 114, 122)),
         imageProbe("open \"Information\" button", QPoint(kInfoButtonLeft + 8, kInfoButtonTop + 4),
                    "inspectorbutton.png", QPoint(8, kSlideButton + 4)),
     }},
    {"social-mailbox",
     mailboxPage,
     {
         colorProbe("selected row from x 0", QPoint(kRowsLeft, kRowsTop + 5), QColor(47, 56, 65)),
         colorProbe("separator under the first row", QPoint(kRowsLeft + 300, kRowsTop + kRowHeight),
                    QColor(55, 55, 55)),
         colorProbe("list border", QPoint(0, 300), QColor(107, 114, 122)),
         imageProbe("open \"Information\" button", QPoint(kInfoButtonLeft + 8, kInfoButtonTop + 4),
                    "inspectorbutton.png", QPoint(8, kSlideButton + 4)),
     }},
    {"social-friends",
     friendsTabPage,
     {
         imageProbe("\"Profiles\" on", QPoint(kProfilesLeft + 5, 5), "onoffbutton.png", QPoint(5, kButtonHeight + 5)),
         imageProbe("\"Find User\" off", QPoint(kFindUserLeft + 5, 5), "onoffbutton.png", QPoint(5, 5)),
         imageProbe("\"Unfriend\" at y 578, enabled for bob", QPoint(kUnfriendLeft + 5, kActionTop + 5),
                    "onoffbutton.png", QPoint(5, 5)),
         colorProbe("bob's row selected", QPoint(kRowsLeft, kTabPageTop + kRowsTop + 5), QColor(47, 56, 65)),
         colorProbe("list border", QPoint(0, kTabPageTop + 300), QColor(107, 114, 122)),
         imageProbe("\"Messages\" whole: its last row", QPoint(kInfoButtonLeft + 8, kTabPageTop + kMessagesButtonTop + kSlideButton - 2),
                    "inspectorbutton.png", QPoint(8, kSlideButton - 2)),
     }},
    {"social-inbox",
     inboxTabPage,
     {
         imageProbe("\"Inbox\" on", QPoint(kInboxLeft + 5, 5), "onoffbutton.png", QPoint(5, kButtonHeight + 5)),
         imageProbe("\"Profiles\" off", QPoint(kProfilesLeft + 5, 5), "onoffbutton.png", QPoint(5, 5)),
         imageProbe("\"Delete Message\" at y 578", QPoint(kInviteLeft + 5, kActionTop + 5), "onoffbutton.png",
                    QPoint(5, 5)),
         colorProbe("first message selected", QPoint(kRowsLeft, kTabPageTop + kRowsTop + 5), QColor(47, 56, 65)),
     }},
    {"social-find-user",
     findUserTabPage,
     {
         imageProbe("\"Find User\" on", QPoint(kFindUserLeft + 5, 5), "onoffbutton.png",
                    QPoint(5, kButtonHeight + 5)),
         colorProbe("search box", QPoint(kSearchBoxLeft + 10, kSearchBoxTop + 150), QColor(48, 55, 62)),
         colorProbe("keyword field", QPoint(kSearchBoxLeft + kSearchFieldRight, kSearchBoxTop + kSearchFieldMiddle),
                    QColor(204, 204, 204)),
     }},
});

} // namespace
} // namespace orvanta::test
