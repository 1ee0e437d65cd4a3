#pragma once

#include "framework/zunodebase.h"
#include "framework/zuobject.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

// A persistent framework object: a Qt object, a counted object and a node
// of an ordered tree that writes and reads itself as an XML node document.
// The object name (ZuObject::name) is the node's class name.
class ZuNode : public QObject, public ZuObject, public ZuNodeBase
{
    Q_OBJECT

public:
    // Not linked to the owner node yet: the creator calls addChild.
    explicit ZuNode(const QString& name, ZuNode* ownerNode = nullptr,
                    ZuObject* ownerObject = nullptr);
    // Leaves the owner node's child list; the children stay as they are.
    ~ZuNode() override;

    using ZuNodeBase::setName; // the node name; ZuObject::setName sets the class name

    // Properties over the subtree.
    virtual void setSelectedAll(bool selected);
    virtual void setCreationDate(const QDateTime& date);
    virtual void setCreationDateAll(const QDateTime& date);
    virtual QDateTime creationDate() const;
    virtual QStringList childOwnerNames() const;
    virtual QStringList ownerNamesAll() const;
    virtual void setOwnerObjectAll(ZuObject* ownerObject);

    // Node documents (see zunodedocument.h for the free functions).
    virtual QDomElement writeToElement(QDomDocument& document);
    virtual QDomElement toElement();
    virtual bool readFromElement(const QDomElement& element, ZuNode* factoryNode);
    // Runs once the node and all its children are built from a document.
    virtual void afterLoad();
    virtual ZuNode* createChildren(ZuNode* factoryNode, QDomDocument& document);
    virtual bool replaceChildren(QDomDocument& document);
    virtual bool readFromDocument(QDomDocument& document);
    virtual bool saveToFile(const QString& path, const QString& documentType);
    virtual ZuNode* loadFromText(ZuNode* factoryNode, const QByteArray& text,
                                 const QString& documentType, bool showErrors);
    virtual ZuNode* loadFromFile(ZuNode* factoryNode, const QString& path,
                                 const QString& documentType, bool showErrors);
    virtual bool readFile(const QString& path, const QString& documentType);
    virtual void writeInt64Attribute(QDomElement& element, const QString& name, quint64 value);
    virtual quint64 readInt64Attribute(const QDomElement& element, const QString& name,
                                       quint64 defaultValue) const;

    // Child list. Added children hand their creator's reference to this node,
    // which releases them on removal while it owns its children.
    virtual bool ownsChildren() const;
    virtual void setOwnsChildren(bool owns);
    virtual int childCount() const;
    virtual int descendantCount() const;
    virtual int childCountByName(const QString& className) const;
    virtual void addChild(ZuNode* node);
    // A null before prepends; a before that is no child appends.
    virtual void insertChild(ZuNode* node, ZuNode* before);
    // Empties the child's subtree, unlinks and releases it; only for a direct child.
    virtual void removeChild(ZuNode* node);
    // removeChild for each of the nodes that is a direct child, in one pass
    // over the child list: the hook runs for each, then all leave together.
    void removeChildNodes(const QList<ZuNode*>& nodes);
    // Removes the node at whatever depth of the subtree it hangs.
    virtual bool removeChildIfPresent(ZuNode* node);
    // Unlinks and releases a direct child, leaving its own children in place.
    virtual void detachChild(ZuNode* node);
    // Hook run before a child leaves the list.
    virtual void childAboutToBeRemoved(ZuNode* node);
    // Removes the children of that class name, all with an empty name.
    virtual void removeChildren(const QString& className = QString());

    // Comparing and copying through the written elements.
    virtual bool isEqualTo(ZuNode* other);
    virtual bool mergeMissingChildren(ZuNode* other);
    virtual ZuNode* clone(ZuNode* parent);
    virtual ZuNode* cloneSource() const;

    // Tree navigation and searches; each returns the first match in list order.
    virtual void setOwnerNode(ZuNode* node);
    virtual ZuNode* ownerNode() const;
    virtual ZuNode* rootNode();
    virtual ZuNode* findAncestor(const char* qtClassName) const;
    virtual ZuNode* findChild(const QString& className) const;
    virtual ZuNode* findChildByName(const QString& nodeName) const;
    virtual ZuNode* findChildByOwner(const QString& ownerName) const;
    virtual ZuNode* findChildByIndex(int index) const;
    virtual QList<ZuNode*> children() const;
    // With recursive, each child is followed by its own matches (pre-order).
    virtual QList<ZuNode*> findChildren(const QString& className, bool recursive) const;
    virtual QList<ZuNode*> findChildrenOfClass(const char* qtClassName) const;
    virtual QString rootName();
    virtual QString rootOwner();
    // Class names in the order children are built; empty: document order.
    virtual QStringList childClassOrder() const;
    virtual QStringList childNames(const QString& className) const;
    // Factory hook of the document reader when this node is the factory node.
    virtual ZuNode* createNode(const QDomElement& element, const QString& className);

    // Node interface.
    void setSelected(bool selected) override;
    bool writeProperties(QDomElement& element, QDomElement& properties) override;
    void writeLongLongAttribute(QDomElement& element, const QString& name, qint64 value) override;
    void writeIntAttribute(QDomElement& element, const QString& name, int value) override;
    void writeDoubleAttribute(QDomElement& element, const QString& name, double value,
                              int decimals = 0) override;
    void writeStringAttribute(QDomElement& element, const QString& name,
                              const QString& value) override;
    bool readProperties(const QDomElement& element, const QDomElement& properties) override;
    qint64 readLongLongAttribute(const QDomElement& element, const QString& name,
                                 qint64 defaultValue) const override;
    int readIntAttribute(const QDomElement& element, const QString& name,
                         int defaultValue) const override;
    double readDoubleAttribute(const QDomElement& element, const QString& name,
                               double defaultValue) const override;
    QString readStringAttribute(const QDomElement& element, const QString& name,
                                const QString& defaultValue) const override;
    QDomDocument createDocument(const QString& documentType) override;
    // The owner node's document; null without owner node.
    QDomDocument document() override;

    // Whether the element carries the attribute.
    static bool hasAttribute(const QDomElement& element, const QString& name);

signals:
    void selectionChanged();

private:
    // The element tag the node is written with.
    QString elementTag() const;
    // Steps of writing that stop short of the children: the common
    // attributes, then the class's own.
    void writeOwnAttributes(QDomElement& element, QDomElement& properties);
    // Takes over the children of a node built from a document, which is
    // then released.
    void adoptChildrenOf(ZuNode* top);
    // Child list membership in constant time: a node knows which list holds
    // it, unless several do (then the lists are searched).
    bool listsChild(ZuNode* node) const;
    void listChild(ZuNode* node, int position);
    bool unlistChild(ZuNode* node);

    QList<ZuNode*> m_children;
    QDateTime m_creationDate;
    QPointer<ZuNode> m_ownerNode;
    QPointer<ZuNode> m_cloneSource;
    // The node whose child list holds this one, and how many lists do.
    ZuNode* m_listedIn = nullptr;
    int m_listings = 0;
    bool m_ownsChildren = true;

    friend class ZuNodeDocumentReader;
    friend class ZuNodeDocumentWriter;
};
