/*
 * Shows the inbox or the outbox as a table with one row per message, oldest first. Each change in
 * the client or the message centre that matters leads to updateList, which reads the mailbox
 * again, sorts it and makes new rows. As rows do not outlive a rebuild, the chosen message is
 * remembered by a MessageRowKey and looked up among the new rows. The model holds the selected
 * row; itemSelected passes it on when the user selects, when a choice is restored and when the
 * page is shown.
 */
#include "cova/social/covafriendsmessagelistview.h"

#include "cloud/zumediaprojectbuddy.h"
#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetmessage.h"
#include "cova/shell/covaguihelpers.h"
#include "cova/social/covafriendrows.h"
#include "cova/social/covafriendtableitem.h"
#include "cova/social/covamessagecenter.h"
#include "views/zutablemodel.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {
// Chat lines and online records are read elsewhere.
const QList<int> kFriendBoxExcludedTypes = {1, 2, 5, 6};
constexpr int kFriendBoxCentred = 128;
// Stands in as the name when no user record is found for the other side of a message.
const QString kFriendBoxServiceName = QStringLiteral("Orvanta");
const QColor kFriendBoxRowText(220, 220, 220);
const QColor kFriendBoxSelection(47, 56, 65);
const QColor kFriendBoxDateText(180, 180, 180);

// A row: the name left, the date over the message right of it.
constexpr int kFriendBoxNameLeft = 10;
constexpr int kFriendBoxNameWidth = 240;
constexpr int kFriendBoxTextLeft = 250;
constexpr int kFriendBoxFirstLineTop = 12;
constexpr int kFriendBoxSecondLineTop = 32;
constexpr int kFriendBoxLineHeight = 20;

} // namespace

CovaFriendsMessageListView::MessageRowKey CovaFriendsMessageListView::MessageRowKey::of(const CovaFriendTableItem& row)
{
    // Copies the values, so the key stays usable after the row is gone.
    return {row.id(), row.messageId(), row.messageType(), row.date(), row.messageText()};
}

bool CovaFriendsMessageListView::MessageRowKey::matches(const CovaFriendTableItem& row) const
{
    // A message is its service id, or without one its type, date and text.
    if (row.id() != userId || row.messageId() != messageId)
        return false;
    // With id 55 on both sides the texts are not compared. With id 0 on both, two messages of the
    // same user still differ if their date, type or text does.
    return messageId != 0 || (row.messageType() == type && row.date() == date && row.messageText() == text);
}

CovaFriendsMessageListView::CovaFriendsMessageListView(QWidget* parent, ZuMediaProjectClient* client,
                                                       CovaMessageCenter* messageCenter, bool inbox,
                                                       QHeaderView* header)
    : ZuGuiTableView(parent)
    , m_client(client)
    , m_messageCenter(messageCenter)
    , m_inbox(inbox)
{
    // Both are needed here. Without them m_model stays null, and the other methods test for that.
    if (!client || !messageCenter)
        return;
    m_model = setUpFriendRows(this, header, m_rowHeight);
    connect(client, &ZuMediaProjectClient::userListChanged, this, &CovaFriendsMessageListView::updateList);
    connect(client, &ZuMediaProjectClient::loginChanged, this, &CovaFriendsMessageListView::loginChanged);
    connect(client, &ZuMediaProjectClient::projectBuddiesListChanged, this,
            &CovaFriendsMessageListView::updateList);
    // The selection model reaches selectionChanged through the view's own
    // connection to it.
    verticalScrollBar()->installEventFilter(this);

    // Added after the model is set up, so that a message arriving from now on finds a list that
    // can be rebuilt.
    messageCenter->addListener(this);
    // Sending is reported by both the centre and the client, and either report rebuilds the list.
    connect(messageCenter, &CovaMessageCenter::messageWasSent, this, &CovaFriendsMessageListView::messageWasSent);
    connect(client, &ZuMediaProjectClient::messageSent, this, &CovaFriendsMessageListView::messageSent);
}

CovaFriendsMessageListView::~CovaFriendsMessageListView()
{
    // A model exists only if the constructor got past its early return, and so added this view as
    // a listener.
    if (m_messageCenter && m_model)
        m_messageCenter->removeListener(this);
}

QList<ZuNetMessage*> CovaFriendsMessageListView::messages() const
{
    return m_messageCenter ? m_messageCenter->mailboxMessages(m_inbox, kFriendBoxExcludedTypes) : QList<ZuNetMessage*>();
}

CovaFriendTableItem* CovaFriendsMessageListView::rowItem(int row) const
{
    return m_model ? qobject_cast<CovaFriendTableItem*>(m_model->item(row, 0)) : nullptr;
}

CovaFriendTableItem* CovaFriendsMessageListView::firstItem() const
{
    return rowItem(0);
}

CovaFriendTableItem* CovaFriendsMessageListView::nextItem() const
{
    // With no choice the selected row is -1, so this gives row 0, the first message.
    return m_model ? rowItem(m_model->selectedRow() + 1) : nullptr;
}

CovaFriendTableItem* CovaFriendsMessageListView::selectedItem()
{
    if (!m_model || m_model->selectedRow() < 0)
        return nullptr;
    // Brings the view's selection into line with the model. It can run selectionChanged, so the
    // row is read again below.
    if (selectionModel())
        selectionModel()->select(m_model->index(m_model->selectedRow(), 0), QItemSelectionModel::ClearAndSelect);
    return rowItem(m_model->selectedRow());
}

// Unlike selectedItem this changes nothing: it gives the row only if the view shows it as
// selected, and null if just the model still holds it.
CovaFriendTableItem* CovaFriendsMessageListView::shownSelectedItem() const
{
    if (!m_model || m_model->selectedRow() < 0 || !selectionModel())
        return nullptr;
    const QModelIndex index = m_model->index(m_model->selectedRow(), 0);
    return index.isValid() && selectionModel()->isSelected(index) ? rowItem(index.row()) : nullptr;
}

void CovaFriendsMessageListView::emitSelectedItem()
{
    // The item may be null, which tells listeners that nothing is chosen.
    if (m_model)
        emit itemSelected(selectedItem());
}

void CovaFriendsMessageListView::selectItem(qint64 id, const QString& text)
{
    if (!m_model)
        return;
    const QList<ZuTableItem*> rows = m_model->columnItems(0);
    for (int row = 0; row < rows.size(); ++row) {
        ZuTableItem* item = rows.at(row);
        // Id and displayed name must both fit. Several messages can come from one user, and the
        // first of them in row order is taken.
        if (!item || item->id() != id || item->text() != text)
            continue;
        // A row that is already the model's choice is not selected again, so no itemSelected
        // follows for it.
        if (row != m_model->selectedRow() && selectionModel()) {
            selectionModel()->select(m_model->index(row, 0), QItemSelectionModel::ClearAndSelect);
            // Selecting announces the row through selectionChanged.
        }
        // Leaves at once: slots run by the selection may have rebuilt the list, and the items in
        // rows would then be gone.
        return;
    }
}

void CovaFriendsMessageListView::setLineColor(const QColor& color)
{
    m_lineColor = color;
}

void CovaFriendsMessageListView::setColumnColor(int column, const QColor& color)
{
    if (m_model)
        m_model->setColumnColor(column, color);
}

void CovaFriendsMessageListView::updateList()
{
    // The flag keeps a signal that arrives during the rebuild from starting another one inside it.
    if (m_updating || !m_client || !m_model || !m_client->isLoggedIn())
        return;
    m_updating = true;
    // The chosen message by its fields: its row goes with the rebuild.
    const CovaFriendTableItem* selected = rowItem(m_model->selectedRow());
    // Needed beside the key, because a default key does not say by itself that nothing was chosen.
    const bool hadChoice = selected != nullptr;
    const MessageRowKey chosen = hadChoice ? MessageRowKey::of(*selected) : MessageRowKey();
    m_model->clear();
    QList<ZuNetMessage*> list = messages();
    // Dates 30, 10, 20 become 10, 20, 30, compared as unsigned numbers. The stable sort leaves
    // messages with equal dates in the mailbox's order, so they do not change places between
    // rebuilds.
    std::stable_sort(list.begin(), list.end(), [](const ZuNetMessage* a, const ZuNetMessage* b) {
        return quint64(a->m_date) < quint64(b->m_date);
    });
    for (const ZuNetMessage* message : qAsConst(list)) {
        // The client is held by a QPointer and tested on each pass, since it is used for every
        // row.
        if (!m_client)
            break;
        // The other side of the message: who sent it in the inbox, who gets it in the outbox.
        const quint64 other = m_inbox ? message->m_senderId : message->m_receiverId;
        // Id 0 is not looked up. It ends up like an id without a record: the row gets the
        // service's name and the row id 0.
        ZuMediaProjectBuddy* buddy = other == 0 ? nullptr : m_client->buddyById(other);
        auto* row = new CovaFriendTableItem(m_model, m_client);
        row->setText(buddy ? buddy->name() : kFriendBoxServiceName);
        row->setName(row->text());
        row->setId(buddy ? qint64(buddy->m_id) : 0);
        row->setMessage(message);
        row->setForegroundColor(kFriendBoxRowText);
        row->setBackgroundColor(Qt::transparent);
        row->setAlignment(kFriendBoxCentred);
        row->setSizeHint(QSize(width(), m_rowHeight));
        row->setBuddyType(onlineStateCode(buddy));
        // Just two states here, with a missing user counted as offline; paintItem of this list
        // draws no presence.
        row->setOnlineType(buddy && buddy->m_online ? 1 : 0);
        if (buddy) {
            if (!buddy->meta().isEmpty())
                row->setMetaText(buddy->meta());
            row->updateFromMeta();
        }
        m_model->addItem(row, 0);
    }
    // Cleared before itemSelected goes out, so that a slot calling updateList is not turned away.
    m_updating = false;
    if (hadChoice)
        restoreChoice(chosen);
    else
        m_model->setSelectedRow(-1);
}

void CovaFriendsMessageListView::restoreChoice(const MessageRowKey& chosen)
{
    // Announced again: whoever kept the old row takes the new one.
    ZuTableItem* row = chooseRowAgain(this, m_model, [&chosen](const ZuTableItem* item) {
        const auto* message = qobject_cast<const CovaFriendTableItem*>(item);
        return message && chosen.matches(*message);
    });
    emit itemSelected(qobject_cast<CovaFriendTableItem*>(row));
}

void CovaFriendsMessageListView::messageWasSent()
{
    updateList();
}

void CovaFriendsMessageListView::messageSent()
{
    updateList();
}

// The message only decides whether to rebuild; the rows are read from the centre again, so the new
// one lands in its place by date.
void CovaFriendsMessageListView::messageReceived(ZuNetMessage* message)
{
    // Chat lines and online records never show here.
    if (message && !kFriendBoxExcludedTypes.contains(message->m_type))
        updateList();
}

// Acts on logging out alone. After a login the rows come back with the next signal that leads to
// updateList.
void CovaFriendsMessageListView::loginChanged()
{
    if (m_model && m_client && !m_client->isLoggedIn()) {
        m_model->clear();
        m_model->setSelectedRow(-1);
    }
}

QVariant CovaFriendsMessageListView::data(ZuTableItem* item, int role)
{
    return friendRowData(item, role);
}

void CovaFriendsMessageListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // The base class handles the change first. If nothing was newly selected the method ends
    // there, and the model's choice stays.
    ZuGuiTableView::selectionChanged(selected, deselected);
    if (!m_model || selected.indexes().isEmpty())
        return;
    const int row = selected.indexes().first().row();
    // Without this stop, a row that the model did not take would be announced.
    if (!m_model->setSelectedRow(row))
        return;
    if (auto* item = qobject_cast<CovaFriendTableItem*>(m_model->selectedItem(0)))
        emit itemSelected(item);
}

bool CovaFriendsMessageListView::eventFilter(QObject* object, QEvent* event)
{
    // Notes the scroll bar's width for the painting and leaves the event itself to the base class.
    m_scrollBarWidth = scrollBarWidthAfter(this, object, event, m_scrollBarWidth);
    return ZuGuiTableView::eventFilter(object, event);
}

void CovaFriendsMessageListView::resizeEvent(QResizeEvent* event)
{
    ZuGuiTableView::resizeEvent(event);
    // The single column fills the view, so paintItem can measure from the left edge.
    setColumnWidth(0, width());
}

void CovaFriendsMessageListView::showEvent(QShowEvent* event)
{
    ZuGuiTableView::showEvent(event);
    // Listeners get the current choice anew each time the list is shown, null included.
    emitSelectedItem();
}

void CovaFriendsMessageListView::paintEvent(QPaintEvent* event)
{
    // Rows first, separators after them, so that the row fills do not hide the lines.
    ZuGuiTableView::paintEvent(event);
    if (event)
        paintRowSeparators(this, event->rect(), m_lineColor, m_scrollBarWidth);
}

bool CovaFriendsMessageListView::paintItem(QPainter* painter, const QStyleOptionViewItem& option,
                                           const QModelIndex& index)
{
    CovaFriendTableItem* row = rowItem(index.row());
    // Tested before the painter is touched, so a refused cell leaves its state unchanged.
    if (!painter || !row || index.column() != 0)
        return false;
    const QRect cell = option.rect;
    const int top = cell.top();
    // Balanced by the restore at the end; fonts and pens set for this row do not reach the next.
    painter->save();
    if (option.state & QStyle::State_Selected)
        painter->fillRect(QRect(QPoint(0, top), cell.bottomRight()), kFriendBoxSelection);
    else
        painter->fillRect(cell, index.data(Qt::BackgroundRole).value<QColor>());

    const QColor textColor = index.data(Qt::ForegroundRole).value<QColor>();
    painter->setFont(largeBoldFont());
    painter->setPen(textColor);
    drawElidedText(painter, QRect(kFriendBoxNameLeft, top + kFriendBoxFirstLineTop, kFriendBoxNameWidth, kFriendBoxLineHeight),
               index.data(Qt::DisplayRole).toString());

    // The text column takes what is left beside the name: a cell 700 wide with a bar of 12 leaves
    // 438.
    const int textWidth = cell.width() - kFriendBoxTextLeft - m_scrollBarWidth;
    painter->setFont(mediumFont());
    painter->setPen(kFriendBoxDateText);
    drawElidedText(painter, QRect(kFriendBoxTextLeft, top + kFriendBoxFirstLineTop, textWidth, kFriendBoxLineHeight), row->dateText());
    // Back from the dimmer date colour to the row's own for the message text.
    painter->setPen(textColor);
    drawElidedText(painter, QRect(kFriendBoxTextLeft, top + kFriendBoxSecondLineTop, textWidth, kFriendBoxLineHeight), row->messageText());
    painter->restore();
    return true;
}
