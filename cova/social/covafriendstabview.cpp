/*
 * Runs the friends tab: three pages lie on the same spot and are switched by raising one and
 * marking its page button. "Find User" and "Profiles" share the friends page and differ in list
 * mode and search view. A row announced by the list in front becomes the current row and decides
 * which action button is enabled. The actions open a message dialog or go straight to the client,
 * and the lists are rebuilt afterwards. The page buttons also record which page is in front, so
 * they have to be set before a row is announced.
 */
#include "cova/social/covafriendstabview.h"

#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetmessage.h"
#include "controls/qguiimage.h"
#include "controls/qguionoffbutton.h"
#include "cova/shell/covaguihelpers.h"
#include "cova/social/covafriendsearchview.h"
#include "cova/social/covafriendsheaderview.h"
#include "cova/social/covafriendslistview.h"
#include "cova/social/covafriendsmessagelistview.h"
#include "cova/social/covafriendsmessageview.h"
#include "cova/social/covafriendsview.h"
#include "cova/social/covafriendtableitem.h"
#include "cova/social/covamessagecenter.h"
#include "cova/social/covamessagedialogview.h"
#include "cova/social/covamessageheaderview.h"
#include "framework/imagepath.h"
#include "framework/qguivalue.h"
#include "framework/zuutilities.h"
#include "framework/zuvaluebasecontainer.h"
#include "views/zutablemodel.h"

#include <QMessageBox>

namespace {

// Pages: 995 x 540 below the page buttons; the list left, the side view right.
const QSize kFriendsTabPageSize(995, 540);
const QPoint kFriendsTabPageAt(0, 30);
const QSize kFriendsTabListSize(725, 540);
constexpr int kFriendsTabSideWidth = 235;
constexpr int kFriendsTabSideHeight = 616;
// The 725 wide list leaves a gap of 7 pixels, and the side view ends at 732 + 235 = 967, inside
// the 995 wide page.
const QPoint kFriendsTabSideAt(732, 0);
// Page buttons right of "Find User", measured back from the list's width.
constexpr int kFriendsTabProfilesBack = 483;
constexpr int kFriendsTabInboxBack = 322;
constexpr int kFriendsTabOutboxBack = 160;
// The action buttons stand this far below the pages.
constexpr int kFriendsTabActionGap = 8;
constexpr int kFriendsTabUnfriendX = 170;
constexpr int kFriendsTabAcceptX = 340;

// Message types: the first two go to the message dialog, the last into a message built here
// without a dialog.
constexpr int kFriendsTabFriendRequest = 9;
constexpr int kFriendsTabFriendAccepted = 10;
constexpr int kFriendsTabFriendshipEnded = 12;

// Friendship codes of the rows.
constexpr int kStateNone = 0;
// Easily swapped: an asked row still offers the invitation, an asking row is the one that can be
// accepted.
constexpr int kStateAsked = 1;
constexpr int kStateAsking = 2;
constexpr int kStateFriends = 3;

// A row's value shows it from this on.
constexpr double kFriendsTabShownFrom = 0.5;

const QColor kFriendsTabHeaderText(177, 177, 177);
const QColor kFriendsTabHeaderLine(90, 96, 102);
const QColor kFriendsTabRowLine(55, 55, 55);
const QColor kFriendsTabColumnColor(59, 63, 63);
const QString kFriendsTabImage = QStringLiteral("onoffbutton.png");
const QString kFriendsListStyle = QStringLiteral(
    "CovaFriendsListView {background-color: rgb(37, 40, 45); selection-background-color: transparent; border: 1px "
    "solid rgb(107, 114, 122); border-radius: 6px;}");
const QString kFriendsListHeaderStyle
    = QStringLiteral("QHeaderView { background: transparent;border: 0px solid transparent; border-radius: 0px;}");
const QString kMessageListStyle = QStringLiteral(
    "CovaFriendsMessageListView {background-color: rgb(37, 40, 45); selection-background-color: transparent; "
    "border: 1px solid rgb(107, 114, 122); border-radius: 6px;}");

// The header of a page's list, set up as every page has it.
template <class Header>
Header* makeHeader(QWidget* parent)
{
    // The parent is only the first owner, as a message list makes the header its own.
    auto* header = new Header(Qt::Horizontal, parent);
    header->setFont(QFont());
    header->setTextColor(kFriendsTabHeaderText);
    header->setSectionsClickable(true);
    header->setHighlightSections(true);
    header->setLineColor(kFriendsTabHeaderLine);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return header;
}

} // namespace

CovaFriendsTabView::CovaFriendsTabView(QWidget* parent, ZuMediaProjectClient* client,
                                       CovaMessageCenter* messageCenter)
    : QWidget(parent)
    , m_client(client)
    , m_messageCenter(messageCenter)
{
    // With no centre nothing is built and m_values stays null, which the destructor and value()
    // rely on.
    if (!messageCenter)
        return;

    // Keeps filterFriendRows out while the values are only partly added, since it reads three of
    // them without a null check.
    m_busy = true;
    m_values = std::make_unique<ZuValueBaseContainer>(this);
    m_values->addValue(QStringLiteral("Friend"), kFriendValue, 1.0, true, false);
    m_values->addValue(QStringLiteral("FriendInvite"), kFriendInviteValue, 1.0, true, false);
    m_values->addValue(QStringLiteral("FriendConfirm"), kFriendConfirmValue, 1.0, true, false);
    // No row filter hangs on this value; valueChanged passes it by.
    m_values->addValue(QStringLiteral("SearchFriend"), kSearchFriendValue, 0.0, true, false);
    m_busy = false;

    m_findUserButton = makePageButton(tr("Find User"), 0, &CovaFriendsTabView::findUserAction);
    m_findUserButton->setOnState(false);

    buildFriendsPage();
    buildInboxPage();
    buildOutboxPage();

    // The pages must be built by now, because the buttons are placed by the list's real width: 725
    // puts them at x 242, 403 and 565.
    const int listWidth = m_friendsList->width();
    m_profilesButton
        = makePageButton(tr("Profiles"), listWidth - kFriendsTabProfilesBack, &CovaFriendsTabView::profilesAction);
    m_profilesButton->setOnState(true);
    m_inboxButton = makePageButton(tr("Inbox"), listWidth - kFriendsTabInboxBack, &CovaFriendsTabView::inboxAction);
    m_inboxButton->setOnState(false);
    m_inboxBadge = makeBadge(m_inboxButton);
    m_outboxButton
        = makePageButton(tr("Outbox"), listWidth - kFriendsTabOutboxBack, &CovaFriendsTabView::outboxAction);
    m_outboxButton->setOnState(false);
    m_outboxBadge = makeBadge(m_outboxButton);

    // With the page at y 30 and 540 high, the action buttons stand at 30 + 540 + 8 = 578.
    const int actionY = m_friendsPage->y() + m_friendsPage->height() + kFriendsTabActionGap;
    m_inviteButton = makeActionButton(tr("Invite Friend"), 0, actionY, &CovaFriendsTabView::inviteFriendAction);
    m_inviteButton->setFont(boldFont());
    m_inviteButton->setEnabled(false);
    m_inviteGroup.append(m_inviteButton);
    // Shares x 0 with the invite button, so the two groups must not be visible together; each page
    // action shows one and hides the other.
    QGuiOnOffButton* deleteButton
        = makeActionButton(tr("Delete Message"), 0, actionY, &CovaFriendsTabView::deleteMessageAction);
    deleteButton->setTextFont(boldFont());
    deleteButton->hide();
    m_deleteGroup.append(deleteButton);
    m_unfriendButton = makeActionButton(tr("Unfriend"), kFriendsTabUnfriendX, actionY,
                                        &CovaFriendsTabView::unfriendFriendAction);
    m_unfriendButton->setTextFont(boldFont());
    m_answerGroup.append(m_unfriendButton);
    m_acceptButton = makeActionButton(tr("Accept Invitation"), kFriendsTabAcceptX, actionY,
                                      &CovaFriendsTabView::acceptFriendAction);
    m_acceptButton->setTextFont(boldFont());
    m_acceptButton->setEnabled(false);
    m_answerGroup.append(m_acceptButton);

    if (client) {
        connect(client, &ZuMediaProjectClient::loginChanged, this, &CovaFriendsTabView::loginChanged);
        // A sent notice counts on the outbox button at once.
        connect(client, &ZuMediaProjectClient::messageSent, this, &CovaFriendsTabView::updateBadges);
    }

    // From here on messageReceived can arrive, so the lists and badges it reads are built before
    // this.
    messageCenter->addListener(this);

    m_friendsList->updateList();
    // Sets the list mode, the marked page button and the visible button groups for the first page.
    profilesAction();
    updateBadges();
    m_friendsPage->raise();
    // Connected last: the first page's announcement of no row would turn
    // "Unfriend" off before anything was chosen.
    connect(m_friendsList, &CovaFriendsListView::itemSelected, this,
            [this](CovaFriendTableItem* item) { listItemSelected(m_friendsList, item); });
    // The list travels with its row, so that listItemSelected can tell whether it is the one in
    // front.
    for (CovaFriendsMessageListView* list : {m_inboxList, m_outboxList}) {
        connect(list, &CovaFriendsMessageListView::itemSelected, this,
                [this, list](CovaFriendTableItem* item) { listItemSelected(list, item); });
    }
}

CovaFriendsTabView::~CovaFriendsTabView()
{
    // The values exist only if the constructor got past its centre check, which is also the only
    // case in which the listener was added.
    if (m_messageCenter && m_values)
        m_messageCenter->removeListener(this);
}

// Null for a tab built without a message centre, so callers have to check.
QGuiValue* CovaFriendsTabView::value(int id) const
{
    return m_values ? m_values->valueById(id) : nullptr;
}

// The cast holds because the constructor puts nothing but the one delete button into this group;
// without a centre the group is empty.
QGuiOnOffButton* CovaFriendsTabView::deleteButton() const
{
    return m_deleteGroup.isEmpty() ? nullptr : static_cast<QGuiOnOffButton*>(m_deleteGroup.first());
}

// Joining the page group is what lets selectPageButton turn this button off when another page is
// picked; the first on state is left to the caller.
QGuiOnOffButton* CovaFriendsTabView::makePageButton(const QString& text, int x,
                                                    void (CovaFriendsTabView::*slot)())
{
    auto* button = new QGuiOnOffButton(this, imagePath(kFriendsTabImage), false, true);
    button->setFont(boldFont());
    button->setText(text);
    button->move(x, 0);
    m_pageButtonGroup.append(button);
    connect(button, &QGuiOnOffButton::buttonReleased, this, slot);
    return button;
}

// Unlike a page button it joins no group here: the caller appends it to the group that decides on
// which pages it shows.
QGuiOnOffButton* CovaFriendsTabView::makeActionButton(const QString& text, int x, int y,
                                                      void (CovaFriendsTabView::*slot)())
{
    auto* button = new QGuiOnOffButton(this, imagePath(kFriendsTabImage), true, true);
    button->setText(text);
    button->move(x, y);
    connect(button, &QGuiOnOffButton::buttonReleased, this, slot);
    return button;
}

// A square as high as the button, at its right end: on a button 150 wide and 24 high it sits at x
// 126. As a child of the button it moves and hides with it.
QGuiImage* CovaFriendsTabView::makeBadge(QGuiOnOffButton* button)
{
    const int side = button->height();
    auto* badge = new QGuiImage(button, Qt::transparent, QString(), Qt::black, side, side);
    badge->setFont(smallBoldFont());
    badge->setTextAlignment(Qt::AlignCenter);
    badge->move(button->width() - badge->width(), 0);
    return badge;
}

// All pages get the same size and place, so the one raised last covers the others and none has to
// be hidden.
QWidget* CovaFriendsTabView::makePage()
{
    auto* page = new QWidget(this);
    page->resize(kFriendsTabPageSize);
    page->move(kFriendsTabPageAt);
    return page;
}

void CovaFriendsTabView::buildFriendsPage()
{
    // A second build would put another page over the first and lose the pointers to it.
    if (m_friendsPage)
        return;
    m_friendsPage = makePage();
    m_friendsList = new CovaFriendsListView(m_friendsPage, m_client, m_messageCenter,
                                            makeHeader<CovaFriendsHeaderView>(this));
    m_friendsList->resize(kFriendsTabListSize);
    m_friendsList->move(0, 0);
    // The state constants are plain ints here and must keep the numbers of CovaBuddyType for these
    // casts to name the right states.
    m_friendsList->setHiddenStates({static_cast<CovaBuddyType>(kStateAsking), static_cast<CovaBuddyType>(kStateAsked)});
    m_friendsList->setLineColor(kFriendsTabRowLine);
    m_friendsList->setColumnColor(0, kFriendsTabColumnColor);
    m_friendsList->setStyleSheet(kFriendsListStyle);
    if (QHeaderView* header = m_friendsList->horizontalHeader())
        header->setStyleSheet(kFriendsListHeaderStyle);
    m_friendsView = new CovaFriendsView(m_friendsPage, m_client, m_messageCenter, kFriendsTabSideWidth,
                                        kFriendsTabSideHeight);
    m_friendsView->move(kFriendsTabSideAt);
    // Not tied to the page in front, unlike the tab's own connection: the side view follows its
    // list even while another page covers it.
    connect(m_friendsList, &CovaFriendsListView::itemSelected, m_friendsView, &CovaFriendsView::itemSelected);
}

void CovaFriendsTabView::buildInboxPage()
{
    if (!m_inboxPage)
        buildMessagePage(true, &m_inboxPage, &m_inboxList, &m_inboxView);
}

void CovaFriendsTabView::buildOutboxPage()
{
    if (!m_outboxPage)
        buildMessagePage(false, &m_outboxPage, &m_outboxList, &m_outboxView);
}

// Hands the page, list and side view back through the three pointers. The inbox flag goes on to
// the list, which chooses its messages by it, and also picks the row line colour.
void CovaFriendsTabView::buildMessagePage(bool inbox, QWidget** page, CovaFriendsMessageListView** list,
                                          CovaFriendsMessageView** view)
{
    *page = makePage();
    *list = new CovaFriendsMessageListView(*page, m_client, m_messageCenter, inbox,
                                           makeHeader<CovaMessageHeaderView>(this));
    (*list)->resize(kFriendsTabListSize);
    (*list)->move(0, 0);
    (*list)->setLineColor(inbox ? kFriendsTabRowLine : kFriendsTabHeaderLine);
    (*list)->setColumnColor(0, kFriendsTabColumnColor);
    (*list)->setStyleSheet(kMessageListStyle);
    *view = new CovaFriendsMessageView(*page, m_client, m_messageCenter, kFriendsTabSideWidth,
                                       kFriendsTabSideHeight);
    (*view)->move(kFriendsTabSideAt);
    connect(*list, &CovaFriendsMessageListView::itemSelected, *view, &CovaFriendsMessageView::itemSelected);
}

void CovaFriendsTabView::valueChanged(QGuiValue* value)
{
    if (!value)
        return;
    const int id = value->id();
    // Any of the three friendship values leads to one full pass over the rows, which reads all of
    // them again.
    if (id == kFriendValue || id == kFriendInviteValue || id == kFriendConfirmValue)
        filterFriendRows();
}

// The message itself is not needed, because the badges are counted afresh from the lists.
void CovaFriendsTabView::messageReceived(ZuNetMessage* message)
{
    Q_UNUSED(message)
    updateBadges();
}

// Leaves exactly one page button on, given a button of the group. frontList and
// deleteMessageAction read the page in front from these buttons.
void CovaFriendsTabView::selectPageButton(QGuiOnOffButton* button)
{
    for (QWidget* widget : qAsConst(m_pageButtonGroup))
        static_cast<QGuiOnOffButton*>(widget)->setOnState(widget == button);
}

void CovaFriendsTabView::setGroupVisible(const QList<QWidget*>& group, bool visible)
{
    for (QWidget* widget : group)
        widget->setVisible(visible);
}

void CovaFriendsTabView::findUserAction()
{
    if (!m_friendsList)
        return;
    selectPageButton(m_findUserButton);
    // Raised before the search view is created: a new child widget starts on top of its siblings,
    // while a later raise would cover it with the page.
    m_friendsPage->raise();
    m_friendsList->setListMode(CovaFriendsListView::kSearchList);
    // Called by hand because Qt sends no show event to a list that is already visible when just
    // its mode changes. The list's handler therefore has to accept a null event.
    m_friendsList->showEvent(nullptr);
    showSearchFriendView(true);
    setGroupVisible(m_inviteGroup, true);
    setGroupVisible(m_deleteGroup, false);
    setGroupVisible(m_answerGroup, false);
}

// Also the way back after a login change. The search view goes first, as it would otherwise lie
// over the friends page.
void CovaFriendsTabView::profilesAction()
{
    if (!m_friendsList)
        return;
    selectPageButton(m_profilesButton);
    showSearchFriendView(false);
    m_friendsList->setListMode(CovaFriendsListView::kBuddiesList);
    m_friendsList->showEvent(nullptr);
    m_friendsPage->raise();
    setGroupVisible(m_inviteGroup, true);
    setGroupVisible(m_deleteGroup, false);
    setGroupVisible(m_answerGroup, true);
}

void CovaFriendsTabView::inboxAction()
{
    showMessagePage(m_inboxButton, m_inboxPage);
}

void CovaFriendsTabView::outboxAction()
{
    showMessagePage(m_outboxButton, m_outboxPage);
}

// The button is marked first because the announcement at the end passes through listItemSelected,
// which drops it unless frontList already names this page's list.
void CovaFriendsTabView::showMessagePage(QGuiOnOffButton* button, QWidget* page)
{
    if (!page)
        return;
    selectPageButton(button);
    showSearchFriendView(false);
    page->raise();
    setGroupVisible(m_inviteGroup, false);
    setGroupVisible(m_deleteGroup, true);
    setGroupVisible(m_answerGroup, true);
    // The buttons follow the row this page shows chosen, or none.
    if (CovaFriendsMessageListView* list = page == m_inboxPage ? m_inboxList : m_outboxList)
        list->emitSelectedItem();
}

// Falls through to the friends list for both "Find User" and "Profiles", which share it. QObject
// is the common base of the two list classes, and the result serves only for comparing pointers.
QObject* CovaFriendsTabView::frontList() const
{
    if (m_inboxButton && m_inboxButton->isDrawnOn())
        return m_inboxList;
    if (m_outboxButton && m_outboxButton->isDrawnOn())
        return m_outboxList;
    return m_friendsList;
}

void CovaFriendsTabView::setAnswerButtonsOff()
{
    for (QGuiOnOffButton* button : {m_inviteButton, m_unfriendButton, m_acceptButton}) {
        if (button)
            button->setEnabled(false);
    }
}

void CovaFriendsTabView::listItemSelected(QObject* list, CovaFriendTableItem* item)
{
    // A list behind the page in front names no one the buttons act on.
    if (list == frontList())
        itemSelected(item);
}

// Turns everything off first, so at most one button ends up enabled: codes 0 and 1 give the
// invitation, 2 the acceptance, 3 the unfriending. A null row or an unknown code leaves all three
// off.
void CovaFriendsTabView::itemSelected(CovaFriendTableItem* item)
{
    setAnswerButtonsOff();
    m_currentItem = nullptr;
    if (!item || !m_client || !m_inviteButton)
        return;
    // The user's own row offers no action and does not become the current row; the cast matches
    // the row's signed id to the client's unsigned one.
    if (quint64(item->id()) == m_client->userId())
        return;
    // The row announced again (the page back in front, its list rebuilt)
    // gets its buttons again.
    m_currentItem = item;
    switch (item->buddyType()) {
    case kStateNone:
    case kStateAsked:
        m_inviteButton->setEnabled(true);
        break;
    case kStateAsking:
        m_acceptButton->setEnabled(true);
        break;
    case kStateFriends:
        m_unfriendButton->setEnabled(true);
        break;
    default:
        break;
    }
}

// Keeps one dialog at a time by deleting the previous one. The client is used unchecked, so
// callers test it first, and they test m_messageDialog afterwards because creation can yield null.
void CovaFriendsTabView::openMessageDialog(const QString& title, int type, quint64 receiverId, quint64 projectId)
{
    delete m_messageDialog.data();
    m_messageDialog = createMessageDialog(this, title, m_client, type, m_client->userId(), receiverId, projectId);
    if (!m_messageDialog)
        return;
    const QRect list = m_friendsList->geometry();
    // For a list at x 0 sized 725 x 540 this is the point (362, 269), the halves rounded down.
    m_messageDialog->centerAt(QPoint(list.x() / 2 + (list.width() - 1) / 2, (list.height() - 1) / 2));
    m_messageDialog->show();
}

void CovaFriendsTabView::inviteFriendAction()
{
    if (!m_friendsList || !m_client)
        return;
    // Asks the friends list itself instead of m_currentItem, as the invite button shows only on
    // the friends page.
    CovaFriendTableItem* row = m_friendsList->selectedItem();
    if (!row)
        return;
    openMessageDialog(tr("Invite Friend"), kFriendsTabFriendRequest, quint64(row->id()), row->projectId());
    // Each call makes a new dialog, so the connection ends with the old one and repeated
    // invitations do not pile up updates.
    if (m_messageDialog)
        connect(m_messageDialog, &CovaMessageDialogView::messageSent, m_friendsList, &CovaFriendsListView::updateList);
}

// Works on m_currentItem because this button serves the friends list as well as both message
// lists.
void CovaFriendsTabView::acceptFriendAction()
{
    if (!m_currentItem || !m_client || !m_friendsList)
        return;
    openMessageDialog(tr("Accept Friendship"), kFriendsTabFriendAccepted, quint64(m_currentItem->id()), 0);
    if (m_messageDialog)
        connect(m_messageDialog, &CovaMessageDialogView::messageSent, this, &CovaFriendsTabView::acceptFriendshipDone);
}

// Rebuilds both message lists before the inbox announces its row. That announcement always reaches
// the inbox's side view, but changes the buttons only while the inbox is in front.
void CovaFriendsTabView::acceptFriendshipDone()
{
    if (!m_inboxList || !m_outboxList)
        return;
    m_outboxList->updateList();
    m_inboxList->updateList();
    m_inboxList->emitSelectedItem();
    if (m_friendsList)
        m_friendsList->updateList();
}

void CovaFriendsTabView::unfriendFriendAction()
{
    if (!m_currentItem || !m_friendsList || !m_client)
        return;
    auto* message = new ZuNetMessage(kFriendsTabFriendshipEnded, m_client->userId(), QString(),
                                     quint64(m_currentItem->id()), 0);
    const bool done = m_client->handleMessage(message, true);
    // The guard has to be tested before m_friendsList below, since reading a member of a destroyed
    // view would already be invalid.
    const QPointer<CovaFriendsTabView> self(this);
    showWarningMessage(this, tr("Unfriend"), done ? tr("Friendship deleted") : tr("Error dissolving friendship"),
                       QMessageBox::Ok, QMessageBox::NoButton);
    // The box's loop may have closed the view.
    if (self && m_friendsList)
        m_friendsList->updateList();
}

void CovaFriendsTabView::deleteMessageAction()
{
    if (!m_client || !m_inboxList || !m_outboxList || !m_inboxButton)
        return;
    const bool inbox = m_inboxButton->isDrawnOn();
    CovaFriendsMessageListView* list = inbox ? m_inboxList : m_outboxList;
    // The row the user sees chosen, not whatever list last announced one.
    CovaFriendTableItem* row = list->shownSelectedItem();
    if (!row)
        return;
    // The neighbour is looked up while the old rows still stand. From the last of three rows there
    // is no next one, so the first is taken; with a single row that is the row being deleted, and
    // selectItem later finds nothing to select.
    CovaFriendTableItem* next = list->nextItem();
    if (!next)
        next = list->firstItem();
    // Id and text are copied because the rebuild below replaces the rows, after which row and next
    // must not be used.
    const qint64 nextId = next ? next->id() : 0;
    const QString nextText = next ? next->text() : QString();
    // A flag of its own, so that an id of 0 is not mistaken for having no neighbour.
    const bool hasNext = next != nullptr;

    // Without a service id the message is known by type, text and date.
    if (row->messageId() != 0)
        m_client->removeMessageById(row->messageId(), inbox, !inbox);
    else
        m_client->removeMessages(row->messageType(), row->messageText(), qint64(row->date()), inbox, !inbox);
    // Dropped before the rebuild, which would leave it pointing at a row that is gone.
    m_currentItem = nullptr;

    list->updateList();
    if (hasNext)
        list->selectItem(nextId, nextText);
    // Applied directly because selectItem announces nothing when the wanted row is already
    // selected, and the buttons must still match it.
    itemSelected(list->selectedItem());
    updateBadges();
}

// Starts every search with a fresh view, and with show false just removes the old one. The
// deletion is immediate, so this must not be called from a slot that the search view itself
// triggers.
void CovaFriendsTabView::showSearchFriendView(bool show)
{
    delete m_searchView.data();
    if (!show || !m_friendsPage)
        return;
    m_searchView = new CovaFriendSearchView(this, m_client);
    m_searchView->move(m_friendsPage->pos());
    m_searchView->resize(m_friendsPage->size());
    m_searchView->centerAt(QPoint((m_friendsList->width() - 1) / 2, (m_friendsList->height() - 1) / 2));
    connect(m_searchView, &CovaFriendSearchView::searchWillPress, this, &CovaFriendsTabView::searchWillPressed);
    connect(m_searchView, &CovaFriendSearchView::searchPressed, this, &CovaFriendsTabView::searchPressed);
    connect(m_searchView, &CovaFriendSearchView::searchCancelled, this, &CovaFriendsTabView::searchCancelled);
    m_searchView->show();
}

// Empties the list for the time of the search, so earlier results do not stand there;
// searchPressed switches it back.
void CovaFriendsTabView::searchWillPressed()
{
    if (m_friendsList)
        m_friendsList->setListMode(CovaFriendsListView::kEmptyList);
}

void CovaFriendsTabView::searchPressed()
{
    if (!m_friendsList)
        return;
    m_friendsList->setListMode(CovaFriendsListView::kSearchList);
    // Without results the search view stays open for another try.
    if (m_searchView && m_searchView->hasResults())
        m_searchView->hide();
    if (CovaFriendTableItem* row = m_friendsList->selectedItem())
        itemSelected(row);
}

// Hiding is enough, as the next page change deletes the view and "Find User" makes a new one.
void CovaFriendsTabView::searchCancelled()
{
    if (m_searchView)
        m_searchView->hide();
}

// Brings the profiles page to the front whatever was shown before. Only the friends list is
// refilled here; the message lists have a loginChanged slot of their own.
void CovaFriendsTabView::loginChanged()
{
    if (m_friendsList)
        m_friendsList->updateList();
    profilesAction();
    updateBadges();
}

// Shows how many messages each list holds, read or not: three give "3", none gives an empty text.
// A badge or list that does not exist is skipped.
void CovaFriendsTabView::updateBadges()
{
    const QList<QPair<QGuiImage*, CovaFriendsMessageListView*>> boxes{{m_inboxBadge, m_inboxList},
                                                                        {m_outboxBadge, m_outboxList}};
    for (const auto& box : boxes) {
        if (!box.first || !box.second)
            continue;
        const int count = box.second->messages().size();
        box.first->setText(count > 0 ? QStringLiteral("%1").arg(count) : QString());
        box.first->repaint();
    }
}

void CovaFriendsTabView::filterFriendRows()
{
    // The busy flag also stops a nested call, should showing or hiding a row lead back here.
    if (m_busy || !m_friendsList || !m_friendsList->model() || !m_values)
        return;
    m_busy = true;
    const double friends = m_values->valueById(kFriendValue)->value();
    const double asked = m_values->valueById(kFriendInviteValue)->value();
    const double asking = m_values->valueById(kFriendConfirmValue)->value();
    // The position in this list is used as the view's row number, so the items have to come in row
    // order without gaps.
    const QList<ZuTableItem*> rows = m_friendsList->model()->columnItems(0);
    for (int i = 0; i < rows.size(); ++i) {
        const auto* row = qobject_cast<const CovaFriendTableItem*>(rows.at(i));
        if (!row)
            continue;
        double shown = 0.0;
        switch (row->buddyType()) {
        case kStateAsked:
            shown = asked;
            break;
        case kStateAsking:
            shown = asking;
            break;
        case kStateFriends:
            shown = friends;
            break;
        default:
            // Continues the loop, not just the switch: a row with no friendship state, or an
            // unknown one, keeps its present visibility.
            continue;
        }
        // The value acts as a switch with its threshold included: 0.5 shows the row, 0.49 hides
        // it.
        if (shown >= kFriendsTabShownFrom)
            m_friendsList->showRow(i);
        else
            m_friendsList->hideRow(i);
    }
    m_busy = false;
}
