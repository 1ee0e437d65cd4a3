/*
 * Builds the node tree: child lists, owner links, searches, copies and changes that walk a whole
 * subtree. Two fields of each child are kept in step with the lists: m_listings counts the lists
 * that hold it, and m_listedIn names its list while that is known to be the only one. Removal
 * calls the hook, empties the node, clears its owner, unlists it and, with m_ownsChildren set,
 * releases it last. Cloning, merging and comparing use the nodes' document form, so state that is
 * not written there plays no part.
 */
#include "framework/zunode.h"

#include "framework/zunodedocument.h"
#include "framework/zunodedocumentwriter.h"

#include <QSet>

#include <algorithm>

namespace {

void appendOnce(QStringList& list, const QString& text)
{
    if (!list.contains(text))
        list.append(text);
}

} // namespace

ZuNode::ZuNode(const QString& name, ZuNode* ownerNode, ZuObject* ownerObject)
    : QObject(nullptr), ZuObject(name, ownerObject), m_ownerNode(ownerNode)
{
    setObjectName(QStringLiteral("ZuNode: ") + name);
}

ZuNode::~ZuNode()
{
    // A node deleted while still listed would leave a dangling entry.
    if (m_listedIn)
        m_listedIn->unlistChild(this);
    else if (m_ownerNode && m_listings > 0)
        m_ownerNode->unlistChild(this);
    // Children that outlive this node no longer count it as their list.
    for (ZuNode* child : qAsConst(m_children)) {
        --child->m_listings;
        if (child->m_listedIn == this)
            child->m_listedIn = nullptr;
    }
}

void ZuNode::setSelectedAll(bool selected)
{
    // Calls the base directly, since setSelected would emit at once; this way each node emits only
    // after its whole subtree has been set.
    ZuNodeBase::setSelected(selected);
    for (ZuNode* child : m_children)
        child->setSelectedAll(selected);
    emit selectionChanged();
}

void ZuNode::setCreationDate(const QDateTime& date)
{
    m_creationDate = date;
}

void ZuNode::setCreationDateAll(const QDateTime& date)
{
    setCreationDate(date);
    for (ZuNode* child : m_children)
        child->setCreationDateAll(date);
}

QDateTime ZuNode::creationDate() const
{
    return m_creationDate;
}

QStringList ZuNode::childOwnerNames() const
{
    QStringList names;
    for (const ZuNode* child : m_children)
        appendOnce(names, child->owner());
    return names;
}

QStringList ZuNode::ownerNamesAll() const
{
    // This node's owner comes first, then the subtree depth first without repeats: owner a over
    // children owned by b and a gives a, b.
    QStringList names{owner()};
    for (const ZuNode* child : m_children) {
        for (const QString& name : child->ownerNamesAll())
            appendOnce(names, name);
    }
    return names;
}

void ZuNode::setOwnerObjectAll(ZuObject* ownerObject)
{
    ZuObject::setOwnerObject(ownerObject);
    for (ZuNode* child : m_children)
        child->setOwnerObjectAll(ownerObject);
}

void ZuNode::afterLoad()
{
}

bool ZuNode::ownsChildren() const
{
    return m_ownsChildren;
}

void ZuNode::setOwnsChildren(bool owns)
{
    m_ownsChildren = owns;
}

int ZuNode::childCount() const
{
    return m_children.size();
}

int ZuNode::descendantCount() const
{
    // Two children, one of them with three childless children of its own, give 2 + 3 + 0 = 5.
    int count = m_children.size();
    for (const ZuNode* child : m_children)
        count += child->descendantCount();
    return count;
}

int ZuNode::childCountByName(const QString& className) const
{
    int count = 0;
    for (const ZuNode* child : m_children) {
        // Matches name(), as findChild and findChildren do, not nodeName(), which findChildByName
        // compares.
        if (child->name() == className)
            ++count;
    }
    return count;
}

// Takes no reference: with m_ownsChildren set, the release on removal uses up the one the node
// came with. The node's creation date is overwritten with this node's, while its descendants keep
// theirs.
void ZuNode::addChild(ZuNode* node)
{
    if (!node || listsChild(node))
        return;
    node->setOwnerNode(this);
    node->setCreationDate(m_creationDate);
    listChild(node, m_children.size());
}

void ZuNode::insertChild(ZuNode* node, ZuNode* before)
{
    if (!node || listsChild(node))
        return;
    node->setOwnerNode(this);
    node->setCreationDate(m_creationDate);
    // No before means the front, and a before that is no child means the end. With children a, b
    // and before b, the node lands at position 1, between them.
    if (!before) {
        listChild(node, 0);
        return;
    }
    const int position = listsChild(before) ? m_children.indexOf(before) : -1;
    listChild(node, position < 0 ? m_children.size() : position);
}

void ZuNode::removeChild(ZuNode* node)
{
    // A node that is no direct child holds no reference of ours to release.
    if (!node || !listsChild(node))
        return;
    // The hook sees the node still listed and with its subtree. It may take the node out itself;
    // unlistChild then answers false and the release is skipped.
    childAboutToBeRemoved(node);
    node->removeChildren();
    node->setOwnerNode(nullptr);
    if (unlistChild(node) && m_ownsChildren)
        node->release();
}

void ZuNode::removeChildNodes(const QList<ZuNode*>& nodes)
{
    QList<ZuNode*> leaving;
    // Those still to be found in the list.
    QSet<ZuNode*> unfound;
    for (ZuNode* node : nodes) {
        if (node && !unfound.contains(node) && listsChild(node)) {
            leaving.append(node);
            unfound.insert(node);
        }
    }
    for (ZuNode* node : qAsConst(leaving)) {
        childAboutToBeRemoved(node);
        node->removeChildren();
        node->setOwnerNode(nullptr);
    }
    // One pass over the list instead of one search per node. The predicate is true for a leaving
    // child and strikes it off, so afterwards unfound holds just those already gone. With children
    // a, b, c, d and nodes c, a, c the list keeps b, d, and c and a are each handled once.
    m_children.erase(std::remove_if(m_children.begin(), m_children.end(),
                                    [&unfound](ZuNode* child) { return unfound.remove(child); }),
                     m_children.end());
    // What a hook took out already is neither unlisted nor released again.
    for (ZuNode* node : qAsConst(leaving)) {
        if (unfound.contains(node))
            continue;
        if (--node->m_listings == 0 || node->m_listedIn == this)
            node->m_listedIn = nullptr;
        if (m_ownsChildren)
            node->release();
    }
}

bool ZuNode::removeChildIfPresent(ZuNode* node)
{
    if (!node)
        return false;
    if (listsChild(node)) {
        removeChild(node);
        return true;
    }
    const QList<ZuNode*> list = m_children;
    for (ZuNode* child : list) {
        if (child->removeChildIfPresent(node))
            return true;
    }
    return false;
}

// Leaves the node's own children in place, unlike removeChild. With m_ownsChildren set the release
// may delete the node, so a caller that wants to move it needs its own reference first.
void ZuNode::detachChild(ZuNode* node)
{
    if (!node || !listsChild(node))
        return;
    childAboutToBeRemoved(node);
    node->setOwnerNode(nullptr);
    if (unlistChild(node) && m_ownsChildren)
        node->release();
}

bool ZuNode::listsChild(ZuNode* node) const
{
    // The two fields answer without a search unless the node is listed while m_listedIn is null.
    // The node itself must not be null.
    if (node->m_listings == 0)
        return false;
    if (node->m_listings == 1 && node->m_listedIn)
        return node->m_listedIn == this;
    return m_children.contains(node);
}

void ZuNode::listChild(ZuNode* node, int position)
{
    m_children.insert(position, node);
    // A node put in list A and then in B goes from 1 and A to 2 and null. Leaving B gives 1 and
    // still null, so listsChild has to search for it from then on.
    node->m_listedIn = ++node->m_listings == 1 ? this : nullptr;
}

bool ZuNode::unlistChild(ZuNode* node)
{
    if (!m_children.removeOne(node))
        return false;
    if (--node->m_listings == 0 || node->m_listedIn == this)
        node->m_listedIn = nullptr;
    return true;
}

void ZuNode::childAboutToBeRemoved(ZuNode*)
{
}

void ZuNode::removeChildren(const QString& className)
{
    // A copy, because removeChild changes m_children during the walk.
    const QList<ZuNode*> list = m_children;
    for (ZuNode* child : list) {
        if (className.isEmpty() || child->name() == className)
            removeChild(child);
    }
}

bool ZuNode::isEqualTo(ZuNode* other)
{
    if (!other)
        return false;
    // Printed in write order, so equal trees print equal texts.
    ZuNodeDocumentWriter writer;
    return writer.elementText(this) == writer.elementText(other);
}

bool ZuNode::mergeMissingChildren(ZuNode* other)
{
    if (!other)
        return false;
    const QList<ZuNode*> list = other->m_children;
    for (ZuNode* theirs : list) {
        // Matches direct children by index() only: with 0 and 1 here and 1 and 2 there, just 2 is
        // copied, and the two children with index 1 are not merged further.
        if (findChildByIndex(theirs->index()))
            continue;
        const QDomElement element = theirs->toElement();
        // When the class cannot be created the merge stops with false, and copies added before
        // that stay.
        ZuNode* copy = createNodeOfClass(theirs->name());
        if (!copy)
            return false;
        copy->readFromElement(element, nullptr);
        addChild(copy);
    }
    return true;
}

ZuNode* ZuNode::clone(ZuNode* parent)
{
    ZuNode* copy = createNodeFromElement(toElement(), parent, nullptr);
    if (copy)
        copy->m_cloneSource = this;
    return copy;
}

ZuNode* ZuNode::cloneSource() const
{
    return m_cloneSource;
}

// Sets only the link. The child lists change elsewhere, so on its own this leaves a former owner's
// list as it was.
void ZuNode::setOwnerNode(ZuNode* node)
{
    m_ownerNode = node;
}

ZuNode* ZuNode::ownerNode() const
{
    return m_ownerNode;
}

ZuNode* ZuNode::rootNode()
{
    ZuNode* node = this;
    while (ZuNode* owner = node->ownerNode())
        node = owner;
    return node;
}

ZuNode* ZuNode::findAncestor(const char* qtClassName) const
{
    if (!qtClassName)
        return nullptr;
    // Starts at the owner, so a node is never its own ancestor; inherits also accepts subclasses
    // of the named class.
    for (ZuNode* node = ownerNode(); node; node = node->ownerNode()) {
        if (node->inherits(qtClassName))
            return node;
    }
    return nullptr;
}

ZuNode* ZuNode::findChild(const QString& className) const
{
    for (ZuNode* child : m_children) {
        if (child->name() == className)
            return child;
    }
    return nullptr;
}

ZuNode* ZuNode::findChildByName(const QString& nodeName) const
{
    for (ZuNode* child : m_children) {
        if (child->nodeName() == nodeName)
            return child;
    }
    return nullptr;
}

ZuNode* ZuNode::findChildByOwner(const QString& ownerName) const
{
    for (ZuNode* child : m_children) {
        if (child->owner() == ownerName)
            return child;
    }
    return nullptr;
}

ZuNode* ZuNode::findChildByIndex(int index) const
{
    for (ZuNode* child : m_children) {
        if (child->index() == index)
            return child;
    }
    return nullptr;
}

QList<ZuNode*> ZuNode::children() const
{
    // QList is implicitly shared, so the caller gets its own copy and may remove children while
    // walking it.
    return m_children;
}

QList<ZuNode*> ZuNode::findChildren(const QString& className, bool recursive) const
{
    QList<ZuNode*> found;
    for (ZuNode* child : m_children) {
        // A match is listed before its own matching descendants, and the recursive walk goes on
        // below it as well.
        if (child->name() == className)
            found.append(child);
        if (recursive)
            found.append(child->findChildren(className, true));
    }
    return found;
}

QList<ZuNode*> ZuNode::findChildrenOfClass(const char* qtClassName) const
{
    QList<ZuNode*> found;
    if (!qtClassName)
        return found;
    for (ZuNode* child : m_children) {
        if (child->inherits(qtClassName))
            found.append(child);
    }
    return found;
}

QString ZuNode::rootName()
{
    return rootNode()->nodeName();
}

QString ZuNode::rootOwner()
{
    return rootNode()->owner();
}

QStringList ZuNode::childClassOrder() const
{
    return {};
}

QStringList ZuNode::childNames(const QString& className) const
{
    QStringList names;
    for (const ZuNode* child : m_children) {
        // An empty class name takes every child; repeated node names are kept, unlike the owners
        // in childOwnerNames.
        if (className.isEmpty() || child->name() == className)
            names.append(child->nodeName());
    }
    return names;
}

ZuNode* ZuNode::createNode(const QDomElement&, const QString&)
{
    return nullptr;
}

void ZuNode::setSelected(bool selected)
{
    ZuNodeBase::setSelected(selected);
    emit selectionChanged();
}

bool ZuNode::writeProperties(QDomElement&, QDomElement&)
{
    return true;
}

bool ZuNode::readProperties(const QDomElement&, const QDomElement&)
{
    return true;
}

QDomDocument ZuNode::document()
{
    // The call climbs the owner links; a node without an owner answers with a null document.
    return m_ownerNode ? m_ownerNode->document() : QDomDocument();
}
