/*
 * Fills a one-column table with cloud users and keeps the client's buddy values in step with the
 * selected row. Client signals lead to updateList(), which rebuilds the rows from the list of the
 * current mode and selects the earlier user again. A selection stores the user's name, refreshes
 * the values and emits buddySelected. In the other direction valueChanged() turns a pressed value
 * into a mode switch, a search, a friend request or a project invitation. Two flags break the
 * loops: m_updating stops a nested rebuild, and m_stateUpdating marks a state code written by the
 * view itself.
 */
#include "cova/social/covabuddylistview.h"

#include "cloud/zumediaprojectbuddy.h"
#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetmessage.h"
#include "controls/controlimages.h"
#include "controls/qguiimage.h"
#include "controls/zuguitableview.h"
#include "cova/shell/covaguihelpers.h"
#include "cova/social/covabuddytableitem.h"
#include "framework/imagepath.h"
#include "framework/qguivalue.h"
#include "framework/zuutilities.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "views/zutablemodel.h"

#include <QEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

namespace {
constexpr int kListFontPixelSize = 16;
constexpr int kListCentred = 128;
constexpr int kListFriendRequest = 9;
constexpr int kListProjectInvitation = 13;
constexpr double kListModeSteps = 3.0;
// Codes written to the buddy state value; updateBuddyState() picks one, and 0.0 stands for no
// selected user.
constexpr double kListStateFriends = 1.0;
constexpr double kListStateTheyAsked = 0.51;
constexpr double kListStateNone = 0.26;
const QColor kListSelection(8, 80, 208);
const QColor kListRowText(230, 230, 230);
const QColor kListMutualText(60, 217, 208);
const QColor kListOneSidedText(232, 158, 239);

// Friendship needs a positive flag in both directions: flags 1 and 0 are not mutual, and such a
// row is shown as one-sided.
bool isMutualFriend(const ZuMediaProjectBuddy* buddy)
{
    return buddy->m_love12 > 0 && buddy->m_love21 > 0;
}

// An image's size in device-independent pixels.
QSizeF iconSize(const QPixmap& pixmap)
{
    return QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
}

// Centres an icon in the row: a row at top 40 with height 30 and an icon of height 20 gives (30 -
// 20) * 0.5 + 40 = 45.
int iconTop(const QStyleOptionViewItem& option, qreal height)
{
    return int((option.rect.height() - height) * 0.5 + option.rect.top());
}
} // namespace

CovaBuddyListView::CovaBuddyListView(QWidget* parent, ZuMediaProjectClient* client)
    : QWidget(parent)
    , m_client(client)
{
    auto* background = new QGuiImage(this, imagePath(QStringLiteral("mainsmallbg.png")));
    setFixedSize(background->size());

    m_font.setPixelSize(kListFontPixelSize);
    m_font.setFamily(QStringLiteral("PT sans"));
    setFont(m_font);

    m_model = new ZuTableModel(this, this, 1);

    m_tableView = createListTable(this, m_model, this, m_font, kListSelection);
    // Column 0 is as wide as the whole view, so the scroll bar covers its right end. Watching the
    // bar show and hide lets paintDecoration() keep the friendship icon clear of it.
    m_tableView->verticalScrollBar()->installEventFilter(this);

    loadCachedPixmap(imagePath(QStringLiteral("buddy.png")), m_buddyImage);
    loadCachedPixmap(imagePath(QStringLiteral("buddyoffline.png")), m_offlineImage);
    loadCachedPixmap(imagePath(QStringLiteral("buddyonline.png")), m_onlineImage);
    loadCachedPixmap(imagePath(QStringLiteral("invite.png")), m_inviteImage);

    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CovaBuddyListView::selectionChanged);
    if (m_client) {
        connect(m_client, &ZuMediaProjectClient::userListChanged, this, &CovaBuddyListView::updateList);
        connect(m_client, &ZuMediaProjectClient::loginChanged, this, &CovaBuddyListView::updateList);
        connect(m_client, &ZuMediaProjectClient::onlineStateChanged, this, &CovaBuddyListView::onlineStateChanged);
        // Only these four values are listened to. The call, video, audio and conference values are
        // just enabled or disabled by updateValueStates().
        for (int id : {ZuMediaProjectClient::kBuddyState, ZuMediaProjectClient::kInviteBuddy,
                       ZuMediaProjectClient::kBuddies, ZuMediaProjectClient::kSearchBuddies}) {
            if (QGuiValue* value = clientValue(id))
                value->connectListener(this);
        }
    }
    updateList();
}

// Null once the client is gone or when it has no such value, so each caller tests the result.
QGuiValue* CovaBuddyListView::clientValue(int id) const
{
    return m_client ? m_client->valueById(id) : nullptr;
}

// Qt holds back the resize event of a hidden widget until it is shown, so the size set in the
// constructor arrives here after the table has been built.
void CovaBuddyListView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_tableView->resize(size());
    m_model->setColumnSize(0, QSize(width(), -1));
    m_tableView->setColumnWidth(0, width());
}

bool CovaBuddyListView::eventFilter(QObject* object, QEvent* event)
{
    QScrollBar* bar = m_tableView ? m_tableView->verticalScrollBar() : nullptr;
    if (bar && object == bar && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        m_rightMargin = bar->isVisible() ? bar->width() : 0;
    return QWidget::eventFilter(object, event);
}

void CovaBuddyListView::onlineStateChanged(QString buddyName)
{
    Q_UNUSED(buddyName)
    updateList();
}

void CovaBuddyListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    Q_UNUSED(deselected)
    if (!m_model)
        return;
    // An empty selection, as updateList() causes by clearing, leaves the stored row and name
    // alone. That is how the chosen user survives a rebuild.
    if (!selected.indexes().isEmpty()) {
        const int row = selected.indexes().first().row();
        m_model->setSelectedRow(row);
        if (ZuTableItem* item = m_model->item(row, 0))
            m_selectedName = item->text();
    }
    // The values are brought up to date before the signal, so a receiver of buddySelected already
    // sees the states of the new user.
    updateValueStates();
    updateBuddyState();
    emit buddySelected(selectedBuddy());
}

// Once a user has been picked, the stored name decides and the row is not read; the row's own text
// serves only while no name is stored. Looking the record up by name each time avoids holding a
// pointer to a record the client may replace.
ZuMediaProjectBuddy* CovaBuddyListView::buddyAtRow(int row)
{
    if (!m_client)
        return nullptr;
    if (!m_selectedName.isEmpty())
        return m_client->buddyByName(m_selectedName);
    ZuTableItem* item = m_model->item(row, 0);
    return item ? m_client->buddyByName(item->text()) : nullptr;
}

ZuMediaProjectBuddy* CovaBuddyListView::selectedBuddy()
{
    if (!m_tableView || !m_model || !m_tableView->selectionModel() || m_model->selectedRow() < 0)
        return nullptr;
    return buddyAtRow(m_model->selectedRow());
}

// Reads m_client without a test, so the caller must have checked it, as updateList() does. No
// search text or no open project gives an empty list.
QList<ZuMediaProjectBuddy*> CovaBuddyListView::listOfMode()
{
    switch (m_mode) {
    case kSearchResults:
        if (m_client->lastSearchText().isEmpty())
            return {};
        return m_client->searchUsersList();
    case kOwnBuddies:
        return m_client->buddies();
    default: {
        ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
        ZuMediaProject* project = handler ? handler->currentProject() : nullptr;
        if (!project)
            return {};
        return m_client->projectBuddiesOfProject(project);
    }
    }
}

void CovaBuddyListView::updateList()
{
    // Filling and selecting below emit signals whose receivers may ask for another rebuild; such a
    // nested call ends here.
    if (m_updating || !m_tableView || !m_model)
        return;
    // Clears the selection while the old rows still exist. The resulting selectionChanged() call
    // carries no new indexes, so the stored name remains for the lookup below.
    m_tableView->selectionModel()->clear();
    updateValueStates();
    updateBuddyState();
    ZuMediaProjectBuddy* selected = selectedBuddy();
    // The name is copied, not the record pointer, because it is compared with the records of the
    // new list further down.
    const QString remembered = selected ? selected->m_name : QString();

    m_model->clear();
    // Tested after the rows are cleared, so logging out leaves an empty table. The flag is set
    // only after this return and therefore cannot stay set.
    if (!m_client || !m_client->isLoggedIn())
        return;
    m_updating = true;
    int noted = -1;
    const QList<ZuMediaProjectBuddy*> buddies = listOfMode();
    for (const ZuMediaProjectBuddy* buddy : buddies) {
        if (!buddy)
            continue;
        auto* item = new CovaBuddyTableItem(m_model);
        item->setText(buddy->m_name);
        item->setName(buddy->m_name);
        item->setId(qint64(buddy->m_id));
        item->setAlignment(kListCentred);
        item->setBackgroundColor(Qt::transparent);
        item->setForegroundColor(kListRowText);
        item->setOnlineType(buddy->m_online ? 1 : 0);
        if (isMutualFriend(buddy)) {
            item->setBuddyType(3);
            item->setForegroundColor(kListMutualText);
        } else if (buddy->m_love12 > 0 || buddy->m_love21 > 0) {
            // A flag in either direction alone gives type 1, drawn with the invite icon; with no
            // flag the type stays 0 and no mark is drawn.
            item->setBuddyType(1);
            item->setForegroundColor(kListOneSidedText);
        }
        // Taken from the model before the item is added, so it is the index of the new row. The
        // position in the buddy list would be off after a skipped null entry.
        const int row = m_model->rowCount();
        m_model->addItem(item, 0);
        if (!remembered.isEmpty() && buddy->m_name == remembered)
            noted = row;
    }
    // Stays -1 when the remembered user is not in the new list, for example after a mode switch;
    // then no row is selected.
    if (noted >= 0) {
        const QModelIndex index = m_model->index(noted, 0);
        // Selecting runs selectionChanged() and so emits buddySelected while m_updating is still
        // set, which keeps a receiver from starting a rebuild inside this one.
        m_tableView->selectionModel()->setCurrentIndex(index,
                                                       QItemSelectionModel::Select | QItemSelectionModel::Current);
        m_tableView->selectRow(noted);
    }
    m_updating = false;
    // The earlier call saw the old rows, and without a match no selection signal has refreshed the
    // state since.
    updateBuddyState();
}

void CovaBuddyListView::updateValueStates()
{
    if (!m_client)
        return;
    const bool loggedIn = m_client->isLoggedIn();
    if (QGuiValue* search = clientValue(ZuMediaProjectClient::kSearchBuddies))
        search->setEnabled(loggedIn);
    if (QGuiValue* call = clientValue(ZuMediaProjectClient::kCallBuddy))
        call->setEnabled(true);
    // Without a login the buddy is null, which turns off both the online and the project
    // conditions below.
    ZuMediaProjectBuddy* buddy = loggedIn ? selectedBuddy() : nullptr;
    const bool online = buddy && m_client->isUserOnline(buddy->m_id);
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    // Needs a selected user, an open project and a nonzero flag both ways. Ownership of the
    // project is not part of this test; inviteToProject() checks it when the value is pressed.
    const bool invitable = buddy && handler && handler->currentProject() && buddy->m_love12 != 0 &&
                           buddy->m_love21 != 0;
    for (int id : {ZuMediaProjectClient::kVideoBuddies, ZuMediaProjectClient::kAudioBuddies,
                   ZuMediaProjectClient::kVConBuddies}) {
        if (QGuiValue* value = clientValue(id))
            value->setEnabled(online);
    }
    if (QGuiValue* invite = clientValue(ZuMediaProjectClient::kInviteBuddy))
        invite->setEnabled(invitable);
}

void CovaBuddyListView::updateBuddyState()
{
    QGuiValue* state = clientValue(ZuMediaProjectClient::kBuddyState);
    if (!state)
        return;
    // This view listens to the value it writes here. Without the flag, a code above 0 could come
    // back through valueChanged() as a press and send a friend request.
    m_stateUpdating = true;
    ZuMediaProjectBuddy* buddy = m_client->isLoggedIn() ? selectedBuddy() : nullptr;
    double code = 0.0;
    if (buddy) {
        // With exactly one flag set, m_initiator decides: flags 1 and 0 give 0.51 when it is set
        // and 0.26 when it is not. Both flags zero also give 0.26, and both nonzero give 1.0.
        const bool mine = buddy->m_love12 != 0;
        const bool theirs = buddy->m_love21 != 0;
        if (mine && theirs)
            code = kListStateFriends;
        else if (mine != theirs && buddy->m_initiator)
            code = kListStateTheyAsked;
        else
            code = kListStateNone;
    }
    state->setValue(code);
    m_stateUpdating = false;
    m_tableView->viewport()->update();
    update();
}

void CovaBuddyListView::valueChanged(QGuiValue* value)
{
    if (!value)
        return;
    const int id = value->id();
    // Handled ahead of the login test, so the mode can be switched while logged out; the list is
    // then simply empty.
    if (id == ZuMediaProjectClient::kBuddies) {
        // The value is scaled by 3 and cut to a whole number: 0.2 gives 0, 0.5 gives 1, and 1.0
        // gives 3, which falls through to the project members like 2 does.
        const int mode = int(value->value() * kListModeSteps);
        m_mode = (mode == kSearchResults || mode == kOwnBuddies) ? mode : kProjectMembers;
        updateList();
        return;
    }
    if (!m_client || !m_client->isLoggedIn()) {
        value->setValue(0.0);
        value->setEnabled(false);
        return;
    }
    // Codes written by updateBuddyState() are kept out by the flag, so what gets through is a
    // change made elsewhere, such as a click.
    if (id == ZuMediaProjectClient::kBuddyState && !m_stateUpdating && value->value() > 0.0) {
        inviteBuddy();
        return;
    }
    // Resetting a value to 0 is a change as well; ignoring it here means that a reset starts no
    // action.
    if (value->value() <= 0.0)
        return;
    if (id == ZuMediaProjectClient::kSearchBuddies) {
        const QPointer<CovaBuddyListView> self(this);
        // The value may also disappear while the input is open, so it is held weakly and reset
        // only if it still exists.
        const QPointer<QGuiValue> pressed(value);
        const QString text = getTextInput(nullptr, tr("Search"), tr("Enter search text"));
        // The input's loop may have closed the view.
        if (!self || !m_client)
            return;
        m_client->searchUsers(text);
        updateList();
        if (pressed)
            pressed->setValue(0.0);
    } else if (id == ZuMediaProjectClient::kInviteBuddy) {
        // Reset before the invitation, whose message boxes run their own event loop; the value is
        // not touched after that.
        value->setValue(0.0);
        inviteToProject();
    }
}

void CovaBuddyListView::inviteBuddy()
{
    if (!m_tableView || !m_model || !m_tableView->selectionModel() || m_model->selectedRow() < 0)
        return;
    ZuMediaProjectBuddy* buddy = buddyAtRow(m_model->selectedRow());
    if (!buddy)
        return;
    const QString title = tr("CoVa Connect");
    // Name and id are copied because the record may be replaced while the message is handled, and
    // both are needed afterwards.
    const QString name = buddy->m_name;
    if (isMutualFriend(buddy)) {
        showWarningMessage(nullptr, title, tr("You are already friends with %1.").arg(name), QMessageBox::Ok);
        return;
    }
    const quint64 buddyId = buddy->m_id;
    auto* message = new ZuNetMessage(kListFriendRequest, m_client->userId(), QString(), buddyId, 0);
    const QPointer<CovaBuddyListView> self(this);
    if (!m_client->handleMessage(message, true)) {
        showWarningMessage(nullptr, title, tr("Connection failed."), QMessageBox::Ok);
    } else {
        // The record may have been replaced while the service answered.
        ZuMediaProjectBuddy* now = m_client->buddyById(buddyId);
        // The record is fetched again by id: if both flags are now positive, the request completed
        // a friendship, otherwise it is only reported as sent.
        const QString text = now && isMutualFriend(now) ? tr("Congratulations, %1 is now a friend of yours!")
                                                   : tr("%1 has been invited.");
        showMessageBox(QMessageBox::Information, nullptr, title, text.arg(name), QMessageBox::Ok);
    }
    // The box's loop may have closed the view.
    if (self)
        updateList();
}

// Checks run from the open project and the selected buddy through ownership and membership to the
// cloud service, and the first failure warns and ends the call. The caller has already made sure
// of a client and a login.
void CovaBuddyListView::inviteToProject()
{
    const QString title = tr("Invite to Project");
    auto warn = [&title](const QString& text) { showWarningMessage(nullptr, title, text, QMessageBox::Ok); };
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    ZuMediaProject* project = handler ? handler->currentProject() : nullptr;
    if (!project) {
        warn(tr("No active project loaded."));
        return;
    }
    ZuMediaProjectBuddy* buddy = selectedBuddy();
    if (!buddy) {
        warn(tr("No buddy selected."));
        return;
    }
    if (project->ownerId() != m_client->userId()) {
        warn(tr("You are not the owner of this project. Only the owner can invite members."));
        return;
    }
    const QString name = buddy->m_name;
    const quint64 buddyId = buddy->m_id;
    const QList<ZuMediaProjectBuddy*> members = m_client->projectBuddiesOfProject(project);
    for (const ZuMediaProjectBuddy* member : members) {
        // Compared by id as well as by pointer, since the member list may hold a separate record
        // for the same user.
        if (member == buddy || (member && member->m_id == buddyId)) {
            warn(tr("%1 is already a member of this project.").arg(name));
            return;
        }
    }
    if (!m_client->isStorageServerManaged()) {
        warn(tr("Sorry, you can not share projects with cloud service %1. You must upgrade to a cloud service "
                "supporting project sharing.")
                 .arg(m_client->vendor(0)));
        return;
    }
    // The project id travels in the last field, where a friend request passes 0.
    auto* message =
        new ZuNetMessage(kListProjectInvitation, m_client->userId(), QString(), buddyId, quint64(project->projectId()));
    // Only a failure is reported; a sent invitation shows no message.
    if (!m_client->handleMessage(message, true))
        warn(tr("Could not invite %1 to project.").arg(name));
}

// Answers the two code roles, which paintDecoration() reads back through the index.
QVariant CovaBuddyListView::data(ZuTableItem* item, int role)
{
    return CovaBuddyTableItem::codeData(item, role);
}

// Draws the friendship mark at the right and the presence icon at the left. Returns the width
// taken at the left, or 0 if no presence icon was drawn.
int CovaBuddyListView::paintDecoration(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index)
{
    if (!painter)
        return 0;
    const int buddyType = CovaBuddyTableItem::codeOf(index.data(CovaBuddyTableItem::kBuddyTypeRole));
    const QPixmap* mark = buddyType == 1 ? &m_inviteImage : buddyType == 3 ? &m_buddyImage : nullptr;
    if (mark && !mark->isNull()) {
        const QSizeF size = iconSize(*mark);
        // Measured from the list's left edge: with a row width of 300, an icon of 20 and a scroll
        // bar of 16 the mark starts at 264.
        const int x = int(option.rect.width() - size.width() - m_rightMargin);
        painter->drawPixmap(QPointF(x, iconTop(option, size.height())), *mark);
    }
    const int onlineType = CovaBuddyTableItem::codeOf(index.data(CovaBuddyTableItem::kOnlineTypeRole));
    // A row without a readable code counts as 0 here, since codeOf() turns a failed conversion
    // into 0, and so gets the offline icon.
    const QPixmap* presence = onlineType == 0 ? &m_offlineImage : onlineType == 1 ? &m_onlineImage : nullptr;
    if (!presence || presence->isNull())
        return 0;
    const QSizeF size = iconSize(*presence);
    painter->drawPixmap(QPointF(0, iconTop(option, size.height())), *presence);
    return int(size.width());
}
