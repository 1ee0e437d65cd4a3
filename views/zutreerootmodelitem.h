#pragma once

#include "views/zutreemodelcolumn.h"
#include "views/zutreemodelitem.h"

#include <QList>

// The invisible root of a ZuTreeModel: its children are the top-level rows,
// and it holds the column definitions.
class ZuTreeRootModelItem : public ZuTreeModelItem
{
public:
    ZuTreeRootModelItem(QObject* parent, const QList<ZuTreeModelColumn>& columns);

    // An empty title and state 0 for a column that does not exist.
    QString columnTitle(int column) const;
    int columnSortState(int column) const;
    void setColumnSortState(int column, int state);
    // The column's record, or null.
    const ZuTreeModelColumn* column(int column) const;

private:
    QList<ZuTreeModelColumn> m_columns;
};
