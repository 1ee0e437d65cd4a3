/*
 * Presents a set of independent columns to Qt views as one table. Accessors look a column up
 * through column(), whose null for an unknown number makes them return nothing or change nothing.
 * data() answers from the cell itself and hands the roles it does not cover to the client, while
 * headerData() reads the column and falls back to the Qt default.
 */
#include "views/zutablemodel.h"

#include "views/izutablemodelclient.h"
#include "views/zutableitem.h"
#include "views/zutablemodelcolumn.h"

ZuTableModel::ZuTableModel(QObject* parent, IZuTableModelClient* client, int columnCount)
    : QAbstractTableModel(parent)
    , m_client(client)
{
    for (int i = 0; i < columnCount; ++i)
        m_columns.append(new ZuTableModelColumn);
}

ZuTableModel::~ZuTableModel()
{
    // Each column releases its items in its destructor.
    qDeleteAll(m_columns);
}

ZuTableModelColumn* ZuTableModel::column(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column) : nullptr;
}

void ZuTableModel::addItem(ZuTableItem* item, int column)
{
    ZuTableModelColumn* target = this->column(column);
    if (!target)
        return;
    target->m_items.append(item);
    emit layoutChanged();
}

void ZuTableModel::clear()
{
    beginResetModel();
    for (ZuTableModelColumn* column : qAsConst(m_columns))
        column->clear();
    endResetModel();
}

ZuTableItem* ZuTableModel::item(int row, int column) const
{
    const ZuTableModelColumn* target = this->column(column);
    if (!target || row < 0 || row >= target->m_items.size())
        return nullptr;
    return target->m_items.at(row);
}

QList<ZuTableItem*> ZuTableModel::columnItems(int column) const
{
    const ZuTableModelColumn* target = this->column(column);
    return target ? target->m_items : QList<ZuTableItem*>();
}

ZuTableItem* ZuTableModel::selectedItem(int column) const
{
    // After clear() the stored row can lie past the end; item() then gives null.
    return m_selectedRow < 0 ? nullptr : item(m_selectedRow, column);
}

bool ZuTableModel::setSelectedRow(int row)
{
    if (row == m_selectedRow)
        return false;
    m_selectedRow = row;
    return true;
}

void ZuTableModel::setColumnTitle(int column, const QString& title)
{
    if (ZuTableModelColumn* target = this->column(column))
        target->m_title = title;
}

void ZuTableModel::setColumnSize(int column, const QSize& size)
{
    if (ZuTableModelColumn* target = this->column(column))
        target->m_sizeHint = size;
}

void ZuTableModel::setColumnColor(int column, const QColor& color)
{
    if (ZuTableModelColumn* target = this->column(column))
        target->m_color = color;
}

QModelIndex ZuTableModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    // The index keeps this pointer as void*, so it is converted to ZuModelItem* first; code
    // reading internalPointer() must cast back to that same type.
    ZuModelItem* cell = item(row, column);
    // hasIndex() goes by the longest column, so a shorter one can pass it and still have no cell
    // in this row.
    if (!cell)
        return QModelIndex();
    return createIndex(row, column, cell);
}

// A table: nothing below a valid parent.
int ZuTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // Columns of 3 and 5 items give 5 rows; the shorter one has null cells below its third.
    int rows = 0;
    for (const ZuTableModelColumn* column : m_columns)
        rows = qMax(rows, column->m_items.size());
    return rows;
}

int ZuTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns.size();
}

QVariant ZuTableModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row and column -1, for which item() returns null, so the lookup may
    // come before the validity test.
    ZuTableItem* cell = item(index.row(), index.column());
    if (!index.isValid() || !cell)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return cell->text();
    case Qt::TextAlignmentRole:
        return cell->alignment();
    case Qt::BackgroundRole:
        return cell->backgroundColor();
    case Qt::ForegroundRole:
        return cell->foregroundColor();
    case Qt::SizeHintRole:
        if (cell->hasSizeHint())
            return cell->sizeHint();
        // Without a size hint of its own the cell leaves the question to the client.
        break;
    default:
        break;
    }
    return m_client ? m_client->data(cell, role) : QVariant();
}

QVariant ZuTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Both orientations read the columns.
    if (const ZuTableModelColumn* target = column(section)) {
        switch (role) {
        case Qt::DisplayRole:
            return target->m_title;
        case Qt::SizeHintRole:
            return target->m_sizeHint;
        case Qt::BackgroundRole:
            return target->m_color;
        default:
            break;
        }
    }
    return QAbstractItemModel::headerData(section, orientation, role);
}
