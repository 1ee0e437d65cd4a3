/*
 * Draws item view cells through a client that can take over a whole cell or steer the single
 * steps. Where the client declines the cell, background, decoration and text follow in that order,
 * each lying over the one before. The width returned for the decoration is taken from the text's
 * space. Size hints take a separate path: from the model item where the index belongs to one of
 * two known models, else from Qt.
 */
#include "views/zuitemdelegate.h"

#include "framework/zuutilities.h"
#include "views/izuitemdelegateclient.h"
#include "views/zumodelitem.h"
#include "views/zutablemodel.h"
#include "views/zutreemodel.h"

#include <QPainter>

namespace {

const QColor kDefaultSelectionColor(200, 0, 0);

// The cell item behind an index of the kit's own models; other models'
// internal pointers are not items.
const ZuModelItem* modelItemOf(const QModelIndex& index)
{
    // An invalid index has no model; both casts then give null, and so does the function.
    const QAbstractItemModel* model = index.model();
    if (!qobject_cast<const ZuTableModel*>(model) && !qobject_cast<const ZuTreeModel*>(model))
        return nullptr;
    // The cast is unchecked: both models must store ZuModelItem pointers in their indexes.
    return static_cast<const ZuModelItem*>(index.internalPointer());
}

} // namespace

ZuItemDelegate::ZuItemDelegate(QObject* parent, IZuItemDelegateClient* client)
    : QStyledItemDelegate(parent)
    , m_selectionColor(kDefaultSelectionColor)
    , m_client(client)
{
}

void ZuItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!painter || !m_client)
        return;
    if (m_client->paintItem(painter, option, index))
        return;
    const QRect& cell = option.rect;
    if (m_client->drawsBackground(index.row(), index.column())) {
        if (option.state & QStyle::State_Selected) {
            // Column 0 is filled from the viewport's left edge, over the
            // tree's indentation and branches.
            const QRect fill = index.column() == 0 ? QRect(QPoint(0, cell.top()), cell.bottomRight()) : cell;
            painter->fillRect(fill, m_selectionColor);
        } else {
            painter->fillRect(cell, index.data(Qt::BackgroundRole).value<QColor>());
        }
    }
    const int left = cell.left();
    const int indent = m_client->paintDecoration(painter, option, index);
    if (!m_client->drawsText(index.row(), index.column()))
        return;
    // Colours: a colour value as it is, another converted, else invalid.
    const QString text = index.data(Qt::DisplayRole).toString();
    const QColor foreground = index.data(Qt::ForegroundRole).value<QColor>();
    bool converted = false;
    int alignment = index.data(Qt::TextAlignmentRole).toInt(&converted);
    if (!converted)
        alignment = 0;
    painter->setFont(option.font);
    painter->setPen(foreground);
    // A cell 100 wide starting at x 20, with a margin of 4 and an indent of 18, leaves 78 pixels:
    // the text starts at 38 and stops short of 116.
    const int width = cell.width() - m_client->rightMargin(index) - indent;
    const QString shown = elideTextToWidth(text, option.font, width);
    painter->drawText(QRect(left + indent, cell.top(), width, cell.height()), alignment, shown);
}

QSize ZuItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ZuModelItem* item = modelItemOf(index);
    if (item && item->hasSizeHint())
        return item->sizeHint();
    return QStyledItemDelegate::sizeHint(option, index);
}
