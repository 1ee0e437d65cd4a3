// The friends tab's friends and inbox pages as the tab lays them out, alice
// logged in: the list at (0, 0) with its side panel at (732, 0), bob's row
// selected and his profile open.
#include "snapshots/snapshotpage.h"
#include "support/cloudsession.h"
#include "support/friendsworld.h"

#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetmessage.h"
#include "cloudservice.h"
#include "cova/social/covafriendslistview.h"
#include "cova/social/covafriendsmessagelistview.h"
#include "cova/social/covafriendsmessageview.h"
#include "cova/social/covafriendsview.h"
#include "cova/social/covafriendtableitem.h"
#include "cova/social/covamessagecenter.h"
#include "views/zuguiheaderview.h"
#include "views/zutablemodel.h"

#include <QHeaderView>
#include <gtest/gtest.h>

namespace orvanta::test {
namespace {

constexpr int kPageWidth = 968;
constexpr int kPageHeight = 616;
constexpr int kListWidth = 725;
constexpr int kListHeight = 540;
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
    ~MailboxClient() override { qDeleteAll(m_received); }
    QList<ZuNetMessage*> receivedMessages() override { return m_received; }

    void receive(int type, qint64 sender, qint64 date, const QString& text)
    {
        auto* message = new ZuNetMessage(type, quint64(sender), text, userId(), 0);
        message->m_date = date;
        message->m_id = quint64(date);
        m_received.append(message);
    }

    QList<ZuNetMessage*> m_received;
};

// The header of a friends-tab list, set up as the tab does.
ZuGuiHeaderView* tabHeader()
{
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
    QWidget* page = nullptr;
    MailboxClient* client = nullptr;
    CovaMessageCenter* center = nullptr;
};

// An empty page and alice's logged-in client; null members on failure.
FriendsPage startPage()
{
    FriendsPage made;
    CloudSession* session = CloudSession::instance();
    if (!session || !seedFriendsWorld(session)) {
        ADD_FAILURE() << "no session";
        return made;
    }
    made.client = new MailboxClient(nullptr, QStringList{session->service().serviceAddress()},
                                    session->service().port(), QStringLiteral("cova"));
    if (!logIn(made.client, QLatin1String(CloudSession::kAlice))) {
        ADD_FAILURE() << "no log-in";
        delete made.client;
        made.client = nullptr;
        return made;
    }
    made.center = new CovaMessageCenter(nullptr, made.client);
    made.page = new QWidget;
    made.page->setFixedSize(kPageWidth, kPageHeight);
    made.page->setStyleSheet(QStringLiteral("background-color: rgb(28, 30, 34);"));
    made.page->setAttribute(Qt::WA_StyledBackground);
    return made;
}

SnapshotScene sceneOf(const FriendsPage& made)
{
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
    QObject::connect(list, &CovaFriendsListView::itemSelected, side, &CovaFriendsView::itemSelected);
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
    list->updateList();
    selectFirstRow(list);
    return sceneOf(made);
}

// Rows inside the list's one-pixel border, under its 30-pixel header.
constexpr int kRowsLeft = 1;
constexpr int kRowsTop = 1 + 30;
constexpr int kRowHeight = 60;
// The open "Information" button: the side panel's slide views, 5 in.
constexpr int kInfoButtonLeft = kSideLeft + 5;
constexpr int kInfoButtonTop = 5;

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
                    "inspectorbutton.png", QPoint(8, 30 + 4)),
     }},
    {"social-mailbox",
     mailboxPage,
     {
         colorProbe("selected row from x 0", QPoint(kRowsLeft, kRowsTop + 5), QColor(47, 56, 65)),
         colorProbe("separator under the first row", QPoint(kRowsLeft + 300, kRowsTop + kRowHeight),
                    QColor(55, 55, 55)),
         colorProbe("list border", QPoint(0, 300), QColor(107, 114, 122)),
         imageProbe("open \"Information\" button", QPoint(kInfoButtonLeft + 8, kInfoButtonTop + 4),
                    "inspectorbutton.png", QPoint(8, 30 + 4)),
     }},
});

} // namespace
} // namespace orvanta::test
