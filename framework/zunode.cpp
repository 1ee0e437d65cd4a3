#include "framework/zunode.h"

#include "framework/zunodedocument.h"

#include <QTextStream>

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
    if (m_ownerNode)
        m_ownerNode->m_children.removeOne(this);
}

void ZuNode::setSelectedAll(bool selected)
{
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
    int count = m_children.size();
    for (const ZuNode* child : m_children)
        count += child->descendantCount();
    return count;
}

int ZuNode::childCountByName(const QString& className) const
{
    int count = 0;
    for (const ZuNode* child : m_children) {
        if (child->name() == className)
            ++count;
    }
    return count;
}

void ZuNode::addChild(ZuNode* node)
{
    if (!node || m_children.contains(node))
        return;
    node->setOwnerNode(this);
    node->setCreationDate(m_creationDate);
    m_children.append(node);
}

void ZuNode::insertChild(ZuNode* node, ZuNode* before)
{
    if (!node || m_children.contains(node))
        return;
    node->setOwnerNode(this);
    node->setCreationDate(m_creationDate);
    if (!before) {
        m_children.prepend(node);
        return;
    }
    const int position = m_children.indexOf(before);
    if (position < 0)
        m_children.append(node);
    else
        m_children.insert(position, node);
}

void ZuNode::removeChild(ZuNode* node)
{
    // A node that is no direct child holds no reference of ours to release.
    if (!node || !m_children.contains(node))
        return;
    childAboutToBeRemoved(node);
    node->removeChildren();
    node->setOwnerNode(nullptr);
    if (m_children.removeOne(node) && m_ownsChildren)
        node->release();
}

bool ZuNode::removeChildIfPresent(ZuNode* node)
{
    if (!node)
        return false;
    if (m_children.contains(node)) {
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

void ZuNode::detachChild(ZuNode* node)
{
    if (!node || !m_children.contains(node))
        return;
    childAboutToBeRemoved(node);
    node->setOwnerNode(nullptr);
    if (m_children.removeOne(node) && m_ownsChildren)
        node->release();
}

void ZuNode::childAboutToBeRemoved(ZuNode*)
{
}

void ZuNode::removeChildren(const QString& className)
{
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
    auto print = [](const QDomElement& element) {
        QString text;
        QTextStream stream(&text);
        element.save(stream, kNodeDocumentIndent);
        return text;
    };
    return print(toElement()) == print(other->toElement());
}

bool ZuNode::mergeMissingChildren(ZuNode* other)
{
    if (!other)
        return false;
    const QList<ZuNode*> list = other->m_children;
    for (ZuNode* theirs : list) {
        if (findChildByIndex(theirs->index()))
            continue;
        const QDomElement element = theirs->toElement();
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
    return m_children;
}

QList<ZuNode*> ZuNode::findChildren(const QString& className, bool recursive) const
{
    QList<ZuNode*> found;
    for (ZuNode* child : m_children) {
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
    return m_ownerNode ? m_ownerNode->document() : QDomDocument();
}
