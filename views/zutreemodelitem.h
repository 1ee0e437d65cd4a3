#pragma once

#include "views/zumodelitem.h"

#include <QList>

// One node of a ZuTreeModel. It holds one reference on each child; the
// parent pointer is set by whoever inserts the item and is not counted.
class ZuTreeModelItem : public ZuModelItem
{
    Q_OBJECT

public:
    explicit ZuTreeModelItem(QObject* parent);
    // Releases the whole subtree.
    ~ZuTreeModelItem() override;

    // Appends a non-null child and makes this item its parent; no signal.
    void addChild(ZuTreeModelItem* child);
    // Drops every occurrence; the child is not released and keeps its parent.
    void removeChild(ZuTreeModelItem* child);
    QList<ZuTreeModelItem*> children() const { return m_children; }
    // Clears each child's children, releases the child, empties the list.
    // Under a model, only inside a reset or a row removal.
    void clearChildren();

    ZuTreeModelItem* parentItem() const { return m_parent; }
    void setParentItem(ZuTreeModelItem* parent) { m_parent = parent; }
    // Position in the parent's children: 0 without a parent, -1 when the
    // parent does not list it.
    int row() const;
    bool hasChildren() const { return !m_children.isEmpty(); }
    ZuTreeModelItem* childById(qint64 id) const;

private:
    QList<ZuTreeModelItem*> m_children;
    ZuTreeModelItem* m_parent = nullptr;
};
