/*
 * Maps a tree of reference-counted items onto Qt's index-based model interface. An index carries
 * its item's pointer, so lookups go straight from index to item and read the child lists as they
 * stand at the time of the call. Changes to the top level are announced to the views unless the
 * caller declines it or m_signalsHeld is raised. A client, when there is one, can supply display
 * texts, answers the roles not handled here and does the sorting, during which that counter keeps
 * the model quiet.
 */
#include "views/zutreemodel.h"

#include "views/izutreemodelclient.h"
#include "views/zutreerootmodelitem.h"

#include <QBrush>
#include <QHash>

namespace {

// Selectable, user-checkable and enabled.
constexpr Qt::ItemFlags kItemFlags = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
const QColor kDefaultColumnColor(255, 0, 0);

// The row of every item below the parent, at any depth.
void collectRows(const ZuTreeModelItem* parent, QHash<const void*, int>& rows)
{
    const QList<ZuTreeModelItem*> children = parent->children();
    for (int row = 0; row < children.size(); ++row) {
        ZuTreeModelItem* child = children.at(row);
        if (!child)
            continue;
        // The key is cast the way indexOf() casts it, so it equals the pointer stored in an index.
        // An item listed twice keeps the row visited last; a null entry is skipped but still uses
        // up its row number.
        rows.insert(static_cast<const ZuModelItem*>(child), row);
        collectRows(child, rows);
    }
}

} // namespace

ZuTreeModel::ZuTreeModel(QObject* parent, IZuTreeModelClient* client, int columnCount)
    : QAbstractItemModel(parent)
    , m_client(client)
    , m_columnCount(columnCount)
{
    QList<ZuTreeModelColumn> columns;
    for (int i = 0; i < columnCount; ++i) {
        ZuTreeModelColumn column;
        column.m_title = QString::number(i + 1);
        column.m_sizeHint = QSize(-1, -1);
        column.m_color = kDefaultColumnColor;
        columns.append(column);
    }
    // The root is handed the model's parent, not the model itself. The model's reference on it
    // ends in the destructor or in setRootItem().
    m_root = new ZuTreeRootModelItem(parent, columns);
}

ZuTreeModel::~ZuTreeModel()
{
    if (m_root)
        m_root->release();
}

ZuTreeModelItem* ZuTreeModel::itemOf(const QModelIndex& index)
{
    // The untyped pointer must go back to ZuModelItem first, the type indexOf() stored, and only
    // then down to the derived type.
    return static_cast<ZuTreeModelItem*>(static_cast<ZuModelItem*>(index.internalPointer()));
}

QModelIndex ZuTreeModel::indexOf(ZuTreeModelItem* item, int row, int column) const
{
    return createIndex(row, column, static_cast<ZuModelItem*>(item));
}

void ZuTreeModel::setRootItem(ZuTreeRootModelItem* root)
{
    if (!signalsHeld())
        beginResetModel();
    if (m_root)
        m_root->release();
    m_root = root;
    if (!signalsHeld())
        endResetModel();
}

void ZuTreeModel::addItem(ZuTreeModelItem* item)
{
    if (m_root && item)
        m_root->addChild(item);
    if (!signalsHeld())
        emit layoutChanged();
}

void ZuTreeModel::removeItem(ZuTreeModelItem* item, bool notify)
{
    if (!m_root || !item)
        return;
    const QList<ZuTreeModelItem*> children = m_root->children();
    const int occurrences = children.count(item);
    // An item that is not at the top level has no row to announce, so it takes the silent path,
    // where removeChild() changes nothing.
    if (!notify || signalsHeld() || occurrences == 0) {
        m_root->removeChild(item);
        return;
    }
    if (occurrences == 1) {
        const int row = children.indexOf(item);
        beginRemoveRows(QModelIndex(), row, row);
        m_root->removeChild(item);
        endRemoveRows();
        return;
    }
    // Several occurrences may lie apart: with A, B, A the rows 0 and 2 go in one removeChild()
    // call. One row range cannot describe that, so the whole model is reset.
    beginResetModel();
    m_root->removeChild(item);
    endResetModel();
}

QList<ZuTreeModelItem*> ZuTreeModel::items() const
{
    return m_root ? m_root->children() : QList<ZuTreeModelItem*>();
}

ZuTreeModelItem* ZuTreeModel::findItem(const QString& name, qint64 id) const
{
    for (ZuTreeModelItem* item : items()) {
        if (item && item->text() == name && item->id() == id)
            return item;
    }
    return nullptr;
}

int ZuTreeModel::itemRow(ZuTreeModelItem* item) const
{
    return items().indexOf(item);
}

void ZuTreeModel::clear()
{
    // The reset opens before the release because the views' indexes hold plain pointers to these
    // items.
    beginReset();
    if (m_root)
        m_root->clearChildren();
    endReset();
}

// Pairs with endReset(). Both test the same counter, so it has to be the same at both calls or Qt
// sees half a reset.
void ZuTreeModel::beginReset()
{
    if (!signalsHeld())
        beginResetModel();
}

void ZuTreeModel::endReset()
{
    if (!signalsHeld())
        endResetModel();
}

QModelIndex ZuTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // This checks against rowCount() and columnCount(), so a parent index outside column 0 yields
    // no children. A null entry counts as a row but gets no index.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    ZuTreeModelItem* parentItem = parent.isValid() ? itemOf(parent) : m_root;
    if (!parentItem)
        return QModelIndex();
    const QList<ZuTreeModelItem*> children = parentItem->children();
    ZuTreeModelItem* child = row < children.size() ? children.at(row) : nullptr;
    return child ? indexOf(child, row, column) : QModelIndex();
}

QModelIndex ZuTreeModel::parent(const QModelIndex& index) const
{
    ZuTreeModelItem* item = index.isValid() ? itemOf(index) : nullptr;
    ZuTreeModelItem* parentItem = item ? item->parentItem() : nullptr;
    // Top-level items have the root as parent; it is invisible and is represented by the invalid
    // index.
    if (!parentItem || parentItem == m_root)
        return QModelIndex();
    // A row of -1 means the parent item is no longer in its own parent's list. Column 0 is used
    // because rowCount() gives children to the first column only.
    const int row = parentItem->row();
    return row < 0 ? QModelIndex() : indexOf(parentItem, row, 0);
}

int ZuTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    const ZuTreeModelItem* item = parent.isValid() ? itemOf(parent) : m_root;
    return item ? item->children().size() : 0;
}

int ZuTreeModel::columnCount(const QModelIndex&) const
{
    return m_columnCount;
}

QVariant ZuTreeModel::data(const QModelIndex& index, int role) const
{
    ZuTreeModelItem* item = index.isValid() ? itemOf(index) : nullptr;
    if (!item)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: {
        QString text;
        // The client's text wins when it returns true; otherwise the item's own text shows in
        // whichever column was asked for.
        if (m_client && m_client->displayText(item, index.column(), text))
            return text;
        return item->text();
    }
    case Qt::TextAlignmentRole:
        return item->alignment();
    case Qt::BackgroundRole:
        return item->backgroundColor();
    case Qt::ForegroundRole:
        return item->foregroundColor();
    default:
        return m_client ? m_client->data(item, role, index.column()) : QVariant();
    }
}

QVariant ZuTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_root)
        return QAbstractItemModel::headerData(section, orientation, role);
    // Both orientations read the columns.
    const ZuTreeModelColumn* column = m_root->column(section);
    switch (role) {
    case Qt::DisplayRole:
        return m_root->columnTitle(section);
    case Qt::SizeHintRole:
        return column ? column->m_sizeHint : QSize(-1, -1);
    case Qt::BackgroundRole:
        return QBrush(column ? column->m_color : QColor(Qt::black));
    default:
        return QAbstractItemModel::headerData(section, orientation, role);
    }
}

Qt::ItemFlags ZuTreeModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? kItemFlags : Qt::NoItemFlags;
}

void ZuTreeModel::sort(int column, Qt::SortOrder order)
{
    // Without a client no row moves, so the order is only recorded and no layout signal is needed.
    if (!m_client) {
        if (m_root)
            m_root->setColumnSortState(column, order);
        return;
    }
    emit layoutAboutToBeChanged();
    // Collected before the rows move, because these indexes still carry the old row numbers that
    // the views hold.
    const QModelIndexList before = persistentIndexList();
    // A reset started by the client through this model would invalidate the persistent indexes
    // just collected, so such signals are suppressed until the sort returns.
    ++m_signalsHeld;
    m_client->sort(column, order);
    --m_signalsHeld;
    if (m_root)
        m_root->setColumnSortState(column, order);

    // Items still in the tree keep their indexes at their new rows; the
    // pointers of the others are compared only, never followed.
    QHash<const void*, int> rows;
    if (m_root)
        collectRows(m_root, rows);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        const auto found = rows.constFind(index.internalPointer());
        // An item that moved from row 0 to row 2 is found with value 2 and gets an index with row
        // 2, its old column and the same pointer. An item that is gone gets an invalid index,
        // which keeps both lists the same length, as they are paired by position.
        after.append(found == rows.constEnd() ? QModelIndex()
                                              : createIndex(found.value(), index.column(), index.internalPointer()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
}
