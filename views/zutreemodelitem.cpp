/*
 * Keeps the links between a node and its children and passes release down the subtree. The child
 * list owns references while the parent pointer is a plain back link, so the two can disagree
 * after removeChild().
 */
#include "views/zutreemodelitem.h"

ZuTreeModelItem::ZuTreeModelItem(QObject* parent)
    : ZuModelItem(parent)
{
    setName(QStringLiteral("ZuTreeModelItem"));
}

ZuTreeModelItem::~ZuTreeModelItem()
{
    clearChildren();
}

void ZuTreeModelItem::addChild(ZuTreeModelItem* child)
{
    if (!child)
        return;
    // No reference is added here: the list takes over the one the caller holds.
    m_children.append(child);
    child->m_parent = this;
}

void ZuTreeModelItem::removeChild(ZuTreeModelItem* child)
{
    m_children.removeAll(child);
}

void ZuTreeModelItem::clearChildren()
{
    // A release may delete the child; walk a copy.
    const QList<ZuTreeModelItem*> children = m_children;
    for (ZuTreeModelItem* child : children) {
        if (!child)
            continue;
        // Emptied first, so the grandchildren go even if someone else's reference keeps the child
        // alive.
        child->clearChildren();
        child->release();
    }
    m_children.clear();
}

int ZuTreeModelItem::row() const
{
    if (!m_parent)
        return 0;
    return m_parent->m_children.indexOf(const_cast<ZuTreeModelItem*>(this));
}

ZuTreeModelItem* ZuTreeModelItem::childById(qint64 id) const
{
    for (ZuTreeModelItem* child : m_children) {
        if (child && child->id() == id)
            return child;
    }
    return nullptr;
}
