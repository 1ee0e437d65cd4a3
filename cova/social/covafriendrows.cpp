/*
 * Stateless helpers for table views that list users. setUpFriendRows prepares a view once, and
 * chooseRowAgain restores the choice after its model has been refilled. The others serve data,
 * painting and events: friendRowData answers a row's texts by role, and paintRowSeparators takes a
 * scroll bar width that the caller keeps current through scrollBarWidthAfter.
 */
#include "cova/social/covafriendrows.h"

#include "cova/social/covabuddytableitem.h"
#include "framework/zuutilities.h"
#include "views/zuitemdelegate.h"
#include "views/zutablemodel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

namespace {
constexpr int kFriendRowsCityRole = 259;
constexpr int kFriendRowsLocationRole = 260;
constexpr int kFriendRowsLanguageRole = 261;
constexpr int kFriendRowsInstrumentsRole = 262;
constexpr int kFriendRowsTopLeft = 33;
constexpr int kFriendRowsColumnWidth = 220;
constexpr int kFriendRowsHeaderHeight = 30;
const QColor kFriendRowsSelection(47, 56, 65);
} // namespace

ZuTableModel* setUpFriendRows(QTableView* list, IZuTableModelClient* modelClient,
                              IZuItemDelegateClient* delegateClient, QHeaderView* header, int rowHeight)
{
    if (header)
        list->setHorizontalHeader(header);
    auto* model = new ZuTableModel(list, modelClient, 1);
    model->setColumnTitle(0, QCoreApplication::translate("CovaFriendsListView", "Project Members"));
    model->setColumnSize(0, QSize(kFriendRowsColumnWidth, kFriendRowsHeaderHeight));

    list->setShowGrid(false);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSelectionBehavior(QAbstractItemView::SelectItems);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setModel(model);
    if (!header)
        list->horizontalHeader()->hide();
    list->verticalHeader()->hide();

    auto* delegate = new ZuItemDelegate(list, delegateClient);
    delegate->setSelectionColor(kFriendRowsSelection);
    list->setItemDelegate(delegate);
    // The vertical header still decides the row heights while hidden, so the height is set on it.
    list->verticalHeader()->setDefaultSectionSize(rowHeight);
    return model;
}

// The caller supplies the comparison because a rebuild replaces the items, so old pointers cannot
// be compared. The test is never given a null item. With matches in rows 2 and 5, row 2 is chosen.
ZuTableItem* chooseRowAgain(QTableView* list, ZuTableModel* model, const std::function<bool(const ZuTableItem*)>& same)
{
    int found = -1;
    const QList<ZuTableItem*> rows = model->columnItems(0);
    for (int row = 0; row < rows.size(); ++row) {
        if (rows.at(row) && same(rows.at(row))) {
            found = row;
            break;
        }
    }
    // The model's row is set before the view's selection, so code that answers the selection
    // signals already reads the new row. A result of -1 is passed on too, to drop the earlier
    // choice.
    model->setSelectedRow(found);
    if (QItemSelectionModel* selection = list->selectionModel()) {
        // This selects the cell but does not move the view's current index.
        if (found >= 0)
            selection->select(model->index(found, 0), QItemSelectionModel::ClearAndSelect);
        else
            selection->clearSelection();
    }
    return found >= 0 ? rows.at(found) : nullptr;
}

void drawElidedText(QPainter* painter, const QRect& rect, const QString& text)
{
    painter->drawText(rect, kFriendRowsTopLeft, elideTextToWidth(text, painter->font(), rect.width()));
}

QVariant friendRowData(const ZuTableItem* item, int role)
{
    // The cast also gives null for a null item, so no separate test is needed.
    const auto* row = qobject_cast<const CovaBuddyTableItem*>(item);
    if (!row)
        return QVariant();
    switch (role) {
    case CovaBuddyTableItem::kBuddyTypeRole:
    case CovaBuddyTableItem::kOnlineTypeRole:
        return CovaBuddyTableItem::codeData(item, role);
    case kFriendRowsCityRole:
        return row->city();
    case kFriendRowsLocationRole:
        return row->location();
    case kFriendRowsLanguageRole:
        return row->language();
    case kFriendRowsInstrumentsRole:
        return row->instruments();
    default:
        return QVariant();
    }
}

void paintRowSeparators(QTableView* view, const QRect& exposed, const QColor& color, int scrollBarWidth)
{
    if (!view || !view->verticalHeader() || !view->model())
        return;
    const int rows = view->model()->rowCount();
    int first = view->rowAt(exposed.top());
    if (rows == 0 || first < 0)
        return;
    // rowAt gives -1 where there is no row. For the top edge that means nothing to draw; for the
    // bottom edge it means the rows end inside the rectangle. With three rows of height 50,
    // unscrolled, and 60 to 200 exposed, first is 1 and last becomes 2, giving lines at 50 and
    // 100.
    int last = view->rowAt(exposed.bottom());
    if (last < 0)
        last = rows - 1;
    // Qt allows painting on the viewport only during its paint event, so this must be called from
    // the view's paintEvent.
    QPainter painter(view->viewport());
    painter.setPen(color);
    for (int row = first; row <= last; ++row) {
        const int y = view->rowViewportPosition(row);
        if (view->isRowHidden(row) || y == 0)
            continue;
        painter.drawLine(exposed.left(), y, exposed.right() - scrollBarWidth, y);
    }
}

// The caller passes the width it has stored and stores the result. For a bar 12 wide, showing it
// turns 0 into 12, hiding it turns 12 into 0, and a resize event leaves the value alone.
int scrollBarWidthAfter(QTableView* view, QObject* object, QEvent* event, int width)
{
    if (!view || !event || object != view->verticalScrollBar())
        return width;
    if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
        return width;
    QScrollBar* bar = view->verticalScrollBar();
    return bar->isVisible() ? bar->width() : 0;
}

void drawHeaderTitle(QPainter* painter, const QRect& section, const QString& text, int left, int right)
{
    // Only the section's top and bottom are used. A QRect made from two corner points includes
    // both, so left 10 and right 19 give a width of 10.
    if (painter)
        painter->drawText(QRect(QPoint(left, section.top()), QPoint(right, section.bottom())),
                          Qt::AlignLeft | Qt::AlignVCenter, text);
}
