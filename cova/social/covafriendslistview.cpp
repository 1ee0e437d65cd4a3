/*
 * Fills a table view with one row per cloud user and paints those rows itself. Client signals and
 * the list's setters lead to updateList, which notes the chosen user's id, clears the model, makes
 * rows from the list of the current mode and then chooses the user again. The selected row is kept
 * in the model, and the view's own selection is brought into line with it; itemSelected tells
 * listeners about the choice. Incoming chat lines mark existing rows without a rebuild. Rows hold
 * copies of the user's state, so a changed user shows after the next rebuild.
 */
#include "cova/social/covafriendslistview.h"

#include "cloud/zumediaprojectbuddy.h"
#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetmessage.h"
#include "controls/controlimages.h"
#include "cova/shell/covaguihelpers.h"
#include "cova/social/covafriendrows.h"
#include "cova/social/covafriendtableitem.h"
#include "cova/social/covamessagecenter.h"
#include "framework/imagepath.h"
#include "views/zuguiheaderview.h"
#include "views/zutablemodel.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {
// The one message type that messageReceived reacts to.
constexpr int kFriendListBuddyChatLine = 1;
constexpr int kFriendListCentred = 128;
constexpr int kFriendListScrollBarInset = 10;
const QColor kFriendListRowText(240, 240, 240);
const QColor kFriendListSelection(47, 56, 65);
const QColor kFriendListProfileText(224, 224, 224);
const QColor kFriendListDotPen(53, 37, 66);
const QColor kFriendListOfflineDot(64, 64, 64);
const QColor kFriendListOnlineDot(0, 166, 255);
// The service tells a user's presence only to friends and to those with a
// friendship asked: for anyone else it is not known, and no dot is drawn.
constexpr int kFriendListPresenceUnknown = 2;
constexpr int kFriendListNoFriendship = 0;

// Full rows: the name, the online dot and four profile texts in two columns.
constexpr int kFriendListTextLeft = 10;
// The dot takes 10 to 20 from the left, which leaves a gap of 8 before the name.
constexpr int kFriendListNameLeft = 28;
constexpr int kFriendListNameWidth = 230;
constexpr int kFriendListFirstLineTop = 12;
// The first line starts at 12 and is 20 high, so the second begins right below it and ends at 52,
// inside the default row height of 60.
constexpr int kFriendListSecondLineTop = 32;
constexpr int kFriendListLineHeight = 20;
constexpr int kFriendListDotTop = 15;
constexpr int kFriendListDotSize = 10;
constexpr int kFriendListMiddleLeft = 250;
constexpr int kFriendListRightLeft = 500;
constexpr int kFriendListTextColumnWidth = 250;

} // namespace

CovaFriendsListView::CovaFriendsListView(QWidget* parent, ZuMediaProjectClient* client,
                                         CovaMessageCenter* messageCenter, ZuGuiHeaderView* header)
    : ZuGuiTableView(parent)
    , m_client(client)
    , m_messageCenter(messageCenter)
{
    // Leaves m_model null, which the other methods test before they use it.
    if (!client)
        return;
    m_model = setUpFriendRows(this, header, m_rowHeight);
    loadCachedPixmap(imagePath(QStringLiteral("messagereceived.png")), m_newMessageImage);

    connect(client, &ZuMediaProjectClient::userListChanged, this, &CovaFriendsListView::updateList);
    // Has its own slot, because logging out must empty the list, while updateList leaves the rows
    // alone when nobody is logged in.
    connect(client, &ZuMediaProjectClient::loginChanged, this, &CovaFriendsListView::loginChanged);
    connect(client, &ZuMediaProjectClient::projectBuddiesListChanged, this, &CovaFriendsListView::updateList);
    connect(client, &ZuMediaProjectClient::onlineStateChanged, this, &CovaFriendsListView::onlineStateChanged);

    // The selection model reaches selectionChanged through the view's own
    // connection to it.
    if (m_messageCenter)
        m_messageCenter->addListener(this);
    // Lets eventFilter keep m_scrollBarWidth up to date, which the painting needs.
    verticalScrollBar()->installEventFilter(this);
}

CovaFriendsListView::~CovaFriendsListView()
{
    // The pointer is a QPointer, so a centre destroyed before this view reads as null here.
    if (m_messageCenter)
        m_messageCenter->removeListener(this);
}

void CovaFriendsListView::setListMode(int mode)
{
    // A value outside the enum gives an empty list, through the default case of sourceList.
    m_mode = mode;
    updateList();
}

void CovaFriendsListView::setExcludedBuddies(const QList<ZuMediaProjectBuddy*>& buddies)
{
    m_excludedBuddies.clear();
    for (const ZuMediaProjectBuddy* buddy : buddies) {
        // Id and name are copied, so the list does not depend on the records living on; null
        // entries are left out.
        if (buddy)
            m_excludedBuddies.append({buddy->m_id, buddy->name()});
    }
    updateList();
}

void CovaFriendsListView::setHiddenStates(const QList<CovaBuddyType>& states)
{
    // Set this before setListMode or setExcludedBuddies, whose rebuild then applies it.
    m_hiddenStates = states;
}

void CovaFriendsListView::setLineColor(const QColor& color)
{
    m_lineColor = color;
}

void CovaFriendsListView::setColumnColor(int column, const QColor& color)
{
    if (m_model)
        m_model->setColumnColor(column, color);
}

void CovaFriendsListView::setColumnTitle(int column, const QString& title)
{
    if (m_model)
        m_model->setColumnTitle(column, title);
}

void CovaFriendsListView::setRowHeight(int height)
{
    if (verticalHeader())
        verticalHeader()->setDefaultSectionSize(height);
}

void CovaFriendsListView::setCompactRows(bool compact)
{
    // Set this before the rows are built: makeRow skips the profile texts while it is on, and rows
    // made that way lack them if it is turned off later.
    m_compactRows = compact;
}

CovaFriendTableItem* CovaFriendsListView::selectedItem()
{
    if (!m_model || m_model->selectedRow() < 0)
        return nullptr;
    const QModelIndex index = m_model->index(m_model->selectedRow(), 0);
    // Makes the model's row the view's one selection. This can run selectionChanged, so the
    // model's selected row is read again afterwards.
    if (selectionModel())
        selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    return qobject_cast<CovaFriendTableItem*>(m_model->item(m_model->selectedRow(), 0));
}

QList<CovaFriendTableItem*> CovaFriendsListView::friendItems() const
{
    QList<CovaFriendTableItem*> rows;
    if (!m_model)
        return rows;
    // Items of another type fail the cast and are left out.
    for (ZuTableItem* item : m_model->columnItems(0)) {
        if (auto* row = qobject_cast<CovaFriendTableItem*>(item))
            rows.append(row);
    }
    return rows;
}

void CovaFriendsListView::loginChanged()
{
    // Logging out drops rows and choice together and emits no itemSelected. In the other cases
    // updateList does its own checks.
    if (m_model && m_client && !m_client->isLoggedIn()) {
        m_model->clear();
        m_model->setSelectedRow(-1);
        return;
    }
    updateList();
}

// The name is not used to find a row: makeRow reads the online flag when a row is made, so the
// rows are built anew.
void CovaFriendsListView::onlineStateChanged(QString buddyName)
{
    Q_UNUSED(buddyName)
    updateList();
}

QList<ZuMediaProjectBuddy*> CovaFriendsListView::sourceList()
{
    // Uses m_client unchecked; updateList, the caller, has tested it.
    switch (m_mode) {
    case kSearchList:
        return m_client->searchUsersList();
    case kBuddiesList:
        return m_client->buddies();
    default:
        return {};
    }
}

void CovaFriendsListView::updateList()
{
    // The flag stops a second rebuild from starting inside the first, for instance when a client
    // signal arrives while the rows are being made.
    if (m_updating || !m_client || !m_model || !m_client->isLoggedIn())
        return;
    m_updating = true;
    // The chosen user by id: the row goes with the rebuild.
    const ZuTableItem* selected = m_model->selectedItem(0);
    // Kept apart from the id, since 0 in chosenId alone could not tell "no choice" from a row
    // whose id is 0.
    const bool hadChoice = selected != nullptr;
    const qint64 chosenId = hadChoice ? selected->id() : 0;
    m_model->clear();
    QList<ZuMediaProjectBuddy*> buddies = sourceList();
    for (const QPair<quint64, QString>& excluded : qAsConst(m_excludedBuddies)) {
        // Both parts must match: an entry of 7 with one name does not remove user 7 under another
        // name. Null records pass through here and are skipped in the next loop.
        buddies.erase(std::remove_if(buddies.begin(), buddies.end(),
                                     [&excluded](const ZuMediaProjectBuddy* buddy) {
                                         return buddy && buddy->m_id == excluded.first
                                             && buddy->name() == excluded.second;
                                     }),
                      buddies.end());
    }
    for (ZuMediaProjectBuddy* buddy : qAsConst(buddies)) {
        if (!buddy)
            continue;
        // The row is made before the test, because the friendship code is read from it. A hidden
        // row does not reach the model, so it is released here.
        CovaFriendTableItem* row = makeRow(buddy);
        if (m_hiddenStates.contains(static_cast<CovaBuddyType>(row->buddyType())))
            row->release();
        else
            m_model->addItem(row, 0);
    }
    // Cleared before the choice is restored: a slot of itemSelected may call updateList, which
    // would return at once while the flag is set.
    m_updating = false;
    if (hadChoice)
        restoreChoice(chosenId);
    else
        m_model->setSelectedRow(-1);
}

void CovaFriendsListView::restoreChoice(qint64 userId)
{
    // Announced again: whoever kept the old row takes the new one.
    ZuTableItem* row = chooseRowAgain(this, m_model, [userId](const ZuTableItem* item) { return item->id() == userId; });
    // A null row stays null through the cast, so listeners can drop a user whose row is gone.
    emit itemSelected(qobject_cast<CovaFriendTableItem*>(row));
}

CovaFriendTableItem* CovaFriendsListView::makeRow(ZuMediaProjectBuddy* buddy)
{
    auto* row = new CovaFriendTableItem(m_model, m_client);
    row->setText(buddy->name());
    row->setName(buddy->name());
    row->setForegroundColor(kFriendListRowText);
    // Ids become signed here and are cast back to unsigned in messageReceived, so large ids still
    // compare equal.
    row->setId(qint64(buddy->m_id));
    row->setAlignment(kFriendListCentred);
    row->setBackgroundColor(Qt::transparent);
    row->setSizeHint(QSize(width(), m_rowHeight));
    const QString meta = buddy->meta();
    if (!meta.isEmpty())
        row->setMetaText(meta);
    // Must come before the next two lines, which derive the presence from this code.
    row->setBuddyType(onlineStateCode(buddy));
    const bool presenceKnown = row->buddyType() != kFriendListNoFriendship;
    // Three outcomes: code 0 gives 2 even if m_online is set, and any other code gives 1 for
    // online and 0 for offline.
    row->setOnlineType(!presenceKnown ? kFriendListPresenceUnknown : buddy->m_online ? 1 : 0);
    // Compact rows paint the name alone, so they do without the profile texts.
    if (!m_compactRows)
        row->updateFromMeta();
    return row;
}

void CovaFriendsListView::showEvent(QShowEvent* event)
{
    // The base class gets real events only; a call with null still announces the selection.
    if (event)
        ZuGuiTableView::showEvent(event);
    if (m_model)
        emit itemSelected(selectedItem());
}

QVariant CovaFriendsListView::data(ZuTableItem* item, int role)
{
    return friendRowData(item, role);
}

void CovaFriendsListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // The base class runs first so that the view handles the change as usual. A change that only
    // deselects then ends here, and the model keeps its chosen row.
    ZuGuiTableView::selectionChanged(selected, deselected);
    if (!m_model || selected.isEmpty())
        return;
    const QModelIndex index = selected.first().topLeft();
    // A false result ends the method without a signal, so the row is announced only when the model
    // took it.
    if (!m_model->setSelectedRow(index.row()))
        return;
    if (auto* row = qobject_cast<CovaFriendTableItem*>(m_model->item(index.row(), index.column())))
        emit itemSelected(row);
}

void CovaFriendsListView::messageReceived(ZuNetMessage* message)
{
    if (!message || message->m_type != kFriendListBuddyChatLine || !m_model)
        return;
    const CovaFriendTableItem* selected = selectedItem();
    for (CovaFriendTableItem* row : friendItems()) {
        // The chosen row is left unmarked. For sender 12, a row with id 12 gets the mark unless it
        // is the selected one.
        if (quint64(row->id()) == message->m_senderId && row != selected)
            row->setNewMessage(true);
    }
}

bool CovaFriendsListView::eventFilter(QObject* object, QEvent* event)
{
    // The event is just observed; the base class decides whether it goes on to the scroll bar.
    m_scrollBarWidth = scrollBarWidthAfter(this, object, event, m_scrollBarWidth);
    return ZuGuiTableView::eventFilter(object, event);
}

void CovaFriendsListView::resizeEvent(QResizeEvent* event)
{
    ZuGuiTableView::resizeEvent(event);
    // The single column spans the whole view, so the text positions used in painting count from
    // its left edge.
    setColumnWidth(0, width());
    // Keeps the bar 10 shorter than the view: at a height of 400 it gets at most 390.
    verticalScrollBar()->setMaximumHeight(height() - kFriendListScrollBarInset);
}

void CovaFriendsListView::paintEvent(QPaintEvent* event)
{
    // The separators are drawn after the rows, so that row backgrounds cannot cover them.
    ZuGuiTableView::paintEvent(event);
    if (event)
        paintRowSeparators(this, event->rect(), m_lineColor, m_scrollBarWidth);
}

bool CovaFriendsListView::paintItem(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    auto* row = m_model ? qobject_cast<CovaFriendTableItem*>(m_model->item(index.row(), index.column())) : nullptr;
    if (!painter || !row)
        return false;
    const QRect cell = option.rect;
    const int top = cell.top();
    // Pens, fonts and brushes change below and in paintFullRow, and the matching restore keeps
    // them from the next row. The early return above comes before this, so the pair stays
    // balanced.
    painter->save();
    if (option.state & QStyle::State_Selected) {
        QRect fill = cell;
        // Starts the selection bar at the view's left edge.
        if (index.column() == 0)
            fill.setLeft(0);
        painter->fillRect(fill, kFriendListSelection);
    } else {
        painter->fillRect(cell, index.data(Qt::BackgroundRole).value<QColor>());
    }
    painter->setPen(m_lineColor);
    // One pixel below the cell's last line: a cell with top 60 and height 60 ends at 119, and the
    // line is at 120. It stops short by the scroll bar's width.
    painter->drawLine(0, top + cell.height(), cell.width() - m_scrollBarWidth, top + cell.height());

    const QString name = index.data(Qt::DisplayRole).toString();
    const QColor textColor = index.data(Qt::ForegroundRole).value<QColor>();
    painter->setFont(largeBoldFont());
    painter->setPen(textColor);
    if (m_compactRows) {
        // Both corners belong to the rectangle, hence the 1 taken off. With a width of 300 and no
        // scroll bar the name runs from 10 to 289, which leaves 10 on either side.
        const QRect nameRect(QPoint(kFriendListTextLeft, top),
                             QPoint(width() - 1 - m_scrollBarWidth - kFriendListTextLeft, top + cell.height() - 1));
        painter->drawText(nameRect, kFriendListCentred, name);
    } else {
        drawElidedText(painter, QRect(kFriendListNameLeft, top + kFriendListFirstLineTop, kFriendListNameWidth, kFriendListLineHeight), name);
        paintFullRow(painter, cell, row);
    }
    painter->restore();
    return true;
}

// Changes pen, brush and font without putting them back, so it must run between the save and
// restore of paintItem.
void CovaFriendsListView::paintFullRow(QPainter* painter, const QRect& cell, CovaFriendTableItem* row)
{
    const int top = cell.top();
    const int online = row->onlineType();
    // Other values, such as the 2 that makeRow sets for unknown presence, draw no dot.
    if (online == 0 || online == 1) {
        painter->setPen(kFriendListDotPen);
        painter->setBrush(QBrush(online == 1 ? kFriendListOnlineDot : kFriendListOfflineDot, Qt::SolidPattern));
        painter->drawEllipse(QRect(kFriendListTextLeft, top + kFriendListDotTop, kFriendListDotSize, kFriendListDotSize));
    }
    painter->setPen(kFriendListProfileText);
    painter->setFont(mediumFont());
    // The right column gives way to the scroll bar: a bar 12 wide leaves 238 of 250.
    const int rightWidth = kFriendListTextColumnWidth - m_scrollBarWidth;
    drawElidedText(painter, QRect(kFriendListMiddleLeft, top + kFriendListFirstLineTop, kFriendListTextColumnWidth, kFriendListLineHeight), row->instruments());
    drawElidedText(painter, QRect(kFriendListMiddleLeft, top + kFriendListSecondLineTop, kFriendListTextColumnWidth, kFriendListLineHeight), row->skills());
    drawElidedText(painter, QRect(kFriendListRightLeft, top + kFriendListFirstLineTop, rightWidth, kFriendListLineHeight), row->band());
    drawElidedText(painter, QRect(kFriendListRightLeft, top + kFriendListSecondLineTop, rightWidth, kFriendListLineHeight), row->city());

    if (row->newMessage() && !m_newMessageImage.isNull()) {
        // The pixmap's size is in device pixels; dividing by its ratio gives the size it takes
        // when drawn. An image 40 wide at ratio 2 counts as 20 and starts 30 before the cell's
        // right end, so half its width stays free.
        const QSize image = m_newMessageImage.size() / m_newMessageImage.devicePixelRatio();
        painter->drawPixmap(cell.width() - int(image.width() * 1.5), top + cell.height() / 2 - image.height() / 2,
                            m_newMessageImage);
    }
}
