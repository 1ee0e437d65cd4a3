/*
 * Adds column records to the tree's top node, with bounds-checked access so that a bad column
 * number yields a neutral value.
 */
#include "views/zutreerootmodelitem.h"

ZuTreeRootModelItem::ZuTreeRootModelItem(QObject* parent, const QList<ZuTreeModelColumn>& columns)
    : ZuTreeModelItem(parent)
    , m_columns(columns)
{
    setText(QStringLiteral("Root-Item"));
}

const ZuTreeModelColumn* ZuTreeRootModelItem::column(int column) const
{
    // The pointer leads into m_columns, so it should be used at once and not kept across changes
    // to the list.
    return column >= 0 && column < m_columns.size() ? &m_columns.at(column) : nullptr;
}

QString ZuTreeRootModelItem::columnTitle(int column) const
{
    const ZuTreeModelColumn* record = this->column(column);
    return record ? record->m_title : QString();
}

int ZuTreeRootModelItem::columnSortState(int column) const
{
    const ZuTreeModelColumn* record = this->column(column);
    return record ? record->m_sortState : 0;
}

void ZuTreeRootModelItem::setColumnSortState(int column, int state)
{
    // Comparing through at() first avoids detaching a shared list when nothing changes.
    if (column >= 0 && column < m_columns.size() && m_columns.at(column).m_sortState != state)
        m_columns[column].m_sortState = state;
}
