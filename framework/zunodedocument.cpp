/*
 * Carries node trees to XML and back by two routes. Text goes through ZuNodeDocumentReader and
 * ZuNodeDocumentWriter, while DOM documents are written by writeToElement and read by
 * createNodeFromElement and buildNode. ZuNode's typed attribute calls end in setAttributeText or
 * attributeText, which choose between a bound list and the DOM element. The class table and the
 * two tag settings are process-wide and have no lock. Classes must be registered before a document
 * that names them is built without a factory node.
 */
#include "framework/zunodedocument.h"

#include "framework/zunode.h"
#include "framework/zunodeattributes.h"
#include "framework/zunodedocumentreader.h"
#include "framework/zunodedocumentwriter.h"
#include "framework/zunodeformat.h"
#include "framework/zuutilities.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMessageBox>
#include <QVector>
#include <QtDebug>

#include <cmath>

// ZuNode's document operations live here beside the builder they share.

namespace {

const QString kPropertiesTag = QLatin1String(ZuNodeFormat::kPropertiesTag);
const QString kDefaultDocumentType = QStringLiteral("ZuDocument");
const QString kCreationDateFormat = QStringLiteral("yyMMddhhmmss");
// Two-digit years of creation dates are read in this century, so a written
// date reads back as itself (Qt alone would read them in the 1900s).
const QString kCreationCentury = QStringLiteral("20");
const QString kCenturyDateFormat = QStringLiteral("yyyyMMddhhmmss");
constexpr int kSignificantDigits = 6;

QString s_elementTag = QStringLiteral("ZuNode");
// When on, an element is tagged with its node's class name instead of s_elementTag. A DOM document
// written that way yields no root node once this is off, unless its top class name equals
// s_elementTag, because rootNodeElement then searches for that tag.
bool s_classNameTags = false;

// The table is built on first use, so static initialisers in other source files can register
// classes whatever order they run in.
QHash<QString, ZuNodeCreator>& creators()
{
    static QHash<QString, ZuNodeCreator> table;
    return table;
}

QString translated(const char* text)
{
    return QCoreApplication::translate("ZuNode", text);
}

void showLoadError(const char* title)
{
    showWarningMessage(nullptr, translated(title),
                       translated("Can't read this file, unknown document type."),
                       QMessageBox::Ok, QMessageBox::NoButton);
}

QString doubleText(double value, int decimals)
{
    // For 0.1234567, decimals 3 gives 0.123, 0 gives 0.123457 and kExactDecimals gives 0.1234567.
    // Other negative values fall through to the 6 digits.
    if (decimals > 0)
        return QString::number(value, 'f', decimals);
    if (decimals == ZuNodeBase::kExactDecimals)
        return QString::number(value, 'g', QLocale::FloatingPointShortest);
    return QString::number(value, 'g', kSignificantDigits);
}

// Sets an attribute on the element, or on the list a streaming reader or
// writer bound to it.
void setAttributeText(QDomElement& element, const QString& name, const QString& text)
{
    if (ZuNodeAttributes* list = ZuNodeAttributes::boundTo(element))
        list->set(name, text);
    else
        element.setAttribute(name, text);
}

// The attribute's text; false when the element lacks it.
bool attributeText(const QDomElement& element, const QString& name, QString* text)
{
    // A bound list replaces the DOM element entirely: a name the list lacks counts as missing even
    // if the element itself carries it.
    if (const ZuNodeAttributes* list = ZuNodeAttributes::boundTo(element)) {
        const QString* found = list->find(name);
        if (!found)
            return false;
        *text = *found;
        return true;
    }
    if (!element.hasAttribute(name))
        return false;
    *text = element.attribute(name);
    return true;
}

// The root element's name for a document type. A type that is no XML name
// ("Media Project") would print a root tag that no parser reads back, so
// each character that may not stand in a name becomes "_".
QString rootTagFor(const QString& documentType)
{
    if (documentType.isEmpty())
        return kDefaultDocumentType;
    QString tag = documentType;
    for (int i = 0; i < tag.size(); ++i) {
        const QChar c = tag.at(i);
        // Digits, "-" and "." may stand inside an XML name but not begin it, so "3D-Scene" becomes
        // "_D-Scene".
        const bool valid = c.isLetter() || c == QLatin1Char('_')
                           || (i > 0 && (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.')));
        if (!valid)
            tag[i] = QLatin1Char('_');
    }
    return tag;
}

// The builder proper; depth is checked once by the caller.
ZuNode* buildNode(const QDomElement& element, ZuNode* parent, ZuNode* factoryNode)
{
    // An element without properties or without a class name gives null, and its whole subtree is
    // skipped with it, since the children are only visited once their node exists.
    const QDomElement properties = element.firstChildElement(kPropertiesTag);
    if (properties.isNull())
        return nullptr;
    const QString className = properties.attribute(QLatin1String(ZuNodeFormat::kClassNameAttribute));
    if (className.isEmpty())
        return nullptr;
    ZuNode* node = factoryNode ? factoryNode->createNode(element, className)
                               : createNodeOfClass(className);
    if (!node)
        return nullptr;
    // Only nodes from the class table are linked here. A factory's createNode receives the element
    // and the class name but not the parent.
    if (!factoryNode && parent)
        parent->addChild(node);
    // Must come before the children are built: without a factory node readFromElement empties the
    // child list and would drop any added earlier. The result is not needed, as ZuNode's own
    // version refuses only a null element or missing properties, both ruled out above.
    node->readFromElement(element, factoryNode);
    // An empty class order (the only one in use) builds in document order.
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const QDomElement childElement = child.toElement();
        // Elements that are no nodes, such as the properties, are passed over. A child that cannot
        // be built is left out while its siblings go on.
        if (isNodeElement(childElement))
            buildNode(childElement, node, factoryNode);
    }
    // Each recursion ends with its own call, so the children's afterLoad runs before their
    // parent's.
    node->afterLoad();
    return node;
}

// Builds the tree of a text document; refusals go to the log, and to a box
// when asked to.
ZuNode* readDocumentText(const QByteArray& text, ZuNode* factoryNode, bool showErrors,
                         const char* boxTitle)
{
    ZuNodeDocumentReader reader(nullptr, factoryNode);
    ZuNode* top = reader.read(text);
    const auto result = reader.result();
    // Other outcomes produce neither a log line nor a box. The title is used only with showErrors
    // on, which is why readFile can pass null for it.
    if (result == ZuNodeDocumentReader::Result::Malformed
        || result == ZuNodeDocumentReader::Result::TooDeep || result == ZuNodeDocumentReader::Result::Refused) {
        qWarning("Node document refused: %s", qPrintable(reader.errorText()));
        if (showErrors)
            showLoadError(boxTitle);
    }
    return top;
}

// A whole regular file; empty for a missing, unreadable, empty, oversized
// or special file (a FIFO would block).
QByteArray readDocumentFile(const QString& path)
{
    QByteArray bytes;
    if (!readRegularFile(path, kMaxNodeDocumentBytes, &bytes))
        return {};
    return bytes;
}

// Documents for nodes that have none of their own: elements must be made in
// a live document, or they outlive it.
QDomDocument& scratchDocument()
{
    // One document for each thread, because elements share their document's data and two threads
    // creating elements in the same one would race.
    thread_local QDomDocument document(kDefaultDocumentType);
    return document;
}

} // namespace

void setNodeElementTag(const QString& tag)
{
    s_elementTag = tag;
}

QString nodeElementTag()
{
    return s_elementTag;
}

void setClassNameTags(bool on)
{
    s_classNameTags = on;
}

bool classNameTags()
{
    return s_classNameTags;
}

// Walks the nodes with its own list instead of recursing, so a very deep tree is refused before
// buildNode, which recurses once for each level, could exhaust the stack. The given depth is the
// level of top itself: starting from 1, a grandchild of top is at level 3. A node exactly at
// kMaxNodeDepth still passes.
bool nodeDepthWithin(const QDomElement& top, int depth)
{
    QVector<QPair<QDomElement, int>> pending{{top, depth}};
    while (!pending.isEmpty()) {
        // Taken out by value, because the append below may reallocate the list.
        const auto [element, level] = pending.takeLast();
        if (level > kMaxNodeDepth)
            return false;
        for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
            const QDomElement childElement = child.toElement();
            if (isNodeElement(childElement))
                pending.append({childElement, level + 1});
        }
    }
    return true;
}

// Depth counts from this element as level 1, however deep the parent already hangs. The check
// covers the whole subtree before the first node is created, so a tree that is too deep leaves
// nothing half built. Without a parent the caller receives the top node unlinked and has to link
// or release it.
ZuNode* createNodeFromElement(const QDomElement& element, ZuNode* parent, ZuNode* factoryNode)
{
    if (element.isNull() || !nodeDepthWithin(element, 1))
        return nullptr;
    return buildNode(element, parent, factoryNode);
}

ZuNode* createNodeTree(const QDomDocument& document, ZuNode* parent)
{
    const QDomElement element = rootNodeElement(document);
    return element.isNull() ? nullptr : createNodeFromElement(element, parent, nullptr);
}

// The text is the document's content, not a path, and the document type plays no part in reading
// it. The tree comes from the class table, as no factory node is given.
ZuNode* loadProjectFile(const QByteArray& text, const QString&, bool showErrors)
{
    return readDocumentText(text, nullptr, showErrors, "Error loading project!");
}

// The type passes through the same rootTagFor as in createDocument, so both routes use the same
// root tag for it.
QByteArray nodeDocumentText(ZuNode* node, const QString& documentType)
{
    ZuNodeDocumentWriter writer;
    return writer.documentText(node, rootTagFor(documentType));
}

// With class name tags off the common tag alone decides, even for an element without properties,
// which buildNode then refuses. Otherwise a properties child with a class name marks a node, so
// nodes below the top that are tagged with their class name are recognised under either setting.
bool isNodeElement(const QDomElement& element)
{
    if (element.isNull())
        return false;
    if (!s_classNameTags && element.tagName() == s_elementTag)
        return true;
    const QDomElement properties = element.firstChildElement(kPropertiesTag);
    return !properties.isNull() && !properties.attribute(QLatin1String(ZuNodeFormat::kClassNameAttribute)).isEmpty();
}

// The document element is only a wrapper named after the document type; the top node is a child of
// it. With class name tags on, the tag cannot be known beforehand, so the very first child is
// taken, and it gives null if it is a comment or text instead of an element.
QDomElement rootNodeElement(const QDomDocument& document)
{
    const QDomElement root = document.documentElement();
    if (root.isNull())
        return {};
    if (!s_classNameTags)
        return root.firstChildElement(s_elementTag);
    return root.firstChild().toElement();
}

// Registering a name again replaces its creator, and a null creator takes the name out of the
// table.
void registerNodeClass(const QString& className, ZuNodeCreator creator)
{
    if (creator)
        creators().insert(className, creator);
    else
        creators().remove(className);
}

void unregisterNodeClass(const QString& className)
{
    creators().remove(className);
}

ZuNode* createNodeOfClass(const QString& className)
{
    // An unregistered name yields an empty creator here, and so a null node.
    const ZuNodeCreator creator = creators().value(className);
    return creator ? creator(className) : nullptr;
}

// --- ZuNode: writing -------------------------------------------------------

QDomElement ZuNode::writeToElement(QDomDocument& document)
{
    QDomElement element = document.createElement(elementTag());
    QDomElement properties = document.createElement(kPropertiesTag);
    // Attached before writeOwnAttributes runs, so elements that a class appends to its element in
    // writeProperties follow the properties and precede the child nodes.
    element.appendChild(properties);
    writeOwnAttributes(element, properties);
    // Children go into the same document as their owner's element.
    for (ZuNode* child : qAsConst(m_children))
        element.appendChild(child->writeToElement(document));
    return element;
}

QString ZuNode::elementTag() const
{
    // A node without a class name falls back to the common tag, since an XML element cannot have
    // an empty one.
    return s_classNameTags && !name().isEmpty() ? name() : s_elementTag;
}

void ZuNode::writeOwnAttributes(QDomElement& element, QDomElement& properties)
{
    // readFromElement asks for these attributes in the same order, which lets the cursor of a
    // bound list answer without searching. Keep the two sequences in step when adding one.
    writeStringAttribute(properties, QLatin1String(ZuNodeFormat::kClassNameAttribute), name());
    writeStringAttribute(properties, QLatin1String(ZuNodeFormat::kNameAttribute), nodeName());
    writeStringAttribute(properties, QLatin1String(ZuNodeFormat::kOwnerAttribute), owner());
    writeIntAttribute(properties, QStringLiteral("index"), index());
    writeIntAttribute(properties, QStringLiteral("nodeID"), nodeId());
    writeIntAttribute(properties, QStringLiteral("selected"), selected() ? 1 : 0);
    writeStringAttribute(properties, QStringLiteral("version"), version());
    writeInt64Attribute(properties, QStringLiteral("ownerID"), ownerId());
    if (m_creationDate.isValid()) {
        // Written as local time because readFromElement parses it as local time. Milliseconds are
        // lost: 14:07:09.500 ends the text as 140709.
        writeStringAttribute(properties, QStringLiteral("creationDate"),
                             m_creationDate.toLocalTime().toString(kCreationDateFormat));
    }
    // The class's own attributes come last, so one that reuses a common name here overwrites the
    // value written above.
    writeProperties(element, properties);
}

QDomElement ZuNode::toElement()
{
    // Held in a named variable because writeToElement takes the document by non-const reference.
    // The returned element is not attached anywhere yet.
    QDomDocument own = document();
    return writeToElement(own.isNull() ? scratchDocument() : own);
}

QDomDocument ZuNode::createDocument(const QString& documentType)
{
    QDomDocument document;
    QDomElement root = document.createElement(rootTagFor(documentType));
    document.appendChild(root);
    root.appendChild(writeToElement(document));
    return document;
}

bool ZuNode::saveToFile(const QString& path, const QString& documentType)
{
    if (path.isEmpty())
        return false;
    // The whole text is built in memory before the disk is touched, so an empty result neither
    // creates a directory nor disturbs an existing file.
    const QByteArray text = nodeDocumentText(this, documentType);
    if (text.isEmpty())
        return false;
    if (!ensureDirectory(QFileInfo(path).absolutePath()))
        return false;
    // A failed save keeps the old file.
    return writeFileAtomically(path, text);
}

// --- ZuNode: reading -------------------------------------------------------

bool ZuNode::readFromElement(const QDomElement& element, ZuNode* factoryNode)
{
    // Checked before the children go, so a bad element loses nothing.
    const QDomElement properties = element.firstChildElement(kPropertiesTag);
    if (element.isNull() || properties.isNull())
        return false;
    // Only the node's own properties are read here. Without a factory node it ends up childless,
    // and buildNode adds the children afterwards.
    if (!factoryNode)
        removeChildren();

    // The id taken at construction is kept for elements that bring none.
    const int constructedId = nodeId();
    // The class name goes to ZuObject and the node name to ZuNodeBase. The qualified setter calls
    // here bypass overrides in derived classes, so loading stores these values without their side
    // effects; setOwner is called virtually.
    ZuObject::setName(readStringAttribute(properties, QLatin1String(ZuNodeFormat::kClassNameAttribute), QString()));
    ZuNodeBase::setName(readStringAttribute(properties, QLatin1String(ZuNodeFormat::kNameAttribute), QString()));
    setOwner(readStringAttribute(properties, QLatin1String(ZuNodeFormat::kOwnerAttribute), QString()));
    // A missing index reads as -1, which tells it apart from the 0 of a newly constructed node.
    ZuNodeBase::setIndex(readIntAttribute(properties, QStringLiteral("index"), -1));
    const int readId = readIntAttribute(properties, QStringLiteral("nodeID"), 0);
    setNodeId(readId);
    ZuNodeBase::setSelected(readIntAttribute(properties, QStringLiteral("selected"), 0) != 0);
    ZuNodeBase::setVersion(readStringAttribute(properties, QStringLiteral("version"), QString()));
    ZuNodeBase::setOwnerId(readInt64Attribute(properties, QStringLiteral("ownerID"), 0));
    const QString date = readStringAttribute(properties, QStringLiteral("creationDate"), QString());
    if (!date.isEmpty()) {
        // Text that is no date leaves the date as it was rather than voiding it.
        const QDateTime parsed = QDateTime::fromString(kCreationCentury + date, kCenturyDateFormat);
        if (parsed.isValid())
            m_creationDate = parsed;
    }

    // Runs after the common properties are set, so a class can rely on them while reading its own.
    readProperties(element, properties);

    // A nodeID that is missing, 0 or not a number gives way to the constructed id, but only now,
    // so readProperties still sees 0. A read id of 40 stays and moves the counter to at least 41.
    if (readId == 0)
        setNodeId(constructedId);
    else
        advanceNextNodeIdPast(readId);
    return true;
}

// The tree is built without a parent and returned to the caller; this method itself links nothing
// to the node it is called on.
ZuNode* ZuNode::createChildren(ZuNode* factoryNode, QDomDocument& document)
{
    const QDomElement element = rootNodeElement(document);
    return element.isNull() ? nullptr : createNodeFromElement(element, nullptr, factoryNode);
}

bool ZuNode::replaceChildren(QDomDocument& document)
{
    // Built before the old children go, so a document that yields no tree leaves this node as it
    // was. Of the new top only the children are kept; its own properties are discarded.
    ZuNode* top = createNodeTree(document, nullptr);
    if (!top)
        return false;
    adoptChildrenOf(top);
    return true;
}

void ZuNode::adoptChildrenOf(ZuNode* top)
{
    removeChildren();
    // A copy, because unlistChild takes entries out of the top's own list while the loop runs.
    const QList<ZuNode*> taken = top->m_children;
    for (ZuNode* child : taken) {
        // Unlisted before it is listed here, since a node remembers the one list that holds it.
        top->unlistChild(child);
        child->setOwnerNode(this);
        listChild(child, m_children.size());
    }
    // Without a QObject parent and without ownership of children, the top can be released on its
    // own: no parent deletes it a second time, and the children that moved here are not released
    // with it.
    top->setParent(nullptr);
    top->setOwnsChildren(false);
    top->release();
}

bool ZuNode::readFromDocument(QDomDocument& document)
{
    const QDomElement element = rootNodeElement(document);
    const QDomElement properties = element.firstChildElement(kPropertiesTag);
    // A document without a root node ends here too, as a null element has null properties. The
    // class name must equal this node's.
    if (properties.isNull() || properties.attribute(QLatin1String(ZuNodeFormat::kClassNameAttribute)) != name())
        return false;
    return readFromElement(element, nullptr);
}

bool ZuNode::readFile(const QString& path, const QString&)
{
    const QByteArray text = readDocumentFile(path);
    if (text.isEmpty())
        return false;
    // Refusals are only logged, without a box. As in replaceChildren, the old children stay until
    // a new tree exists.
    ZuNode* top = readDocumentText(text, nullptr, false, nullptr);
    if (!top)
        return false;
    adoptChildrenOf(top);
    return true;
}

ZuNode* ZuNode::loadFromFile(ZuNode* factoryNode, const QString& path,
                             const QString& documentType, bool showErrors)
{
    const QByteArray text = readDocumentFile(path);
    // An empty result returns before readDocumentText, so showErrors has no effect for a file that
    // could not be read.
    if (text.isEmpty())
        return nullptr;
    return loadFromText(factoryNode, text, documentType, showErrors);
}

ZuNode* ZuNode::loadFromText(ZuNode* factoryNode, const QByteArray& text, const QString&,
                             bool showErrors)
{
    return readDocumentText(text, factoryNode, showErrors, "Load document error");
}

bool ZuNode::hasAttribute(const QDomElement& element, const QString& name)
{
    // A hit moves the list's cursor past the attribute, so reading the same one next still works
    // but takes a search.
    if (const ZuNodeAttributes* list = ZuNodeAttributes::boundTo(element))
        return list->find(name) != nullptr;
    return element.hasAttribute(name);
}

// --- ZuNode: typed attributes ----------------------------------------------

void ZuNode::writeStringAttribute(QDomElement& element, const QString& name, const QString& value)
{
    // Only strings need this step; printed numbers contain no characters that XML forbids.
    setAttributeText(element, name, xmlSafeText(value));
}

void ZuNode::writeIntAttribute(QDomElement& element, const QString& name, int value)
{
    setAttributeText(element, name, QString::number(value));
}

void ZuNode::writeLongLongAttribute(QDomElement& element, const QString& name, qint64 value)
{
    setAttributeText(element, name, QString::number(value));
}

// Unsigned despite its name, so ids above the qint64 range keep their value.
void ZuNode::writeInt64Attribute(QDomElement& element, const QString& name, quint64 value)
{
    setAttributeText(element, name, QString::number(value));
}

void ZuNode::writeDoubleAttribute(QDomElement& element, const QString& name, double value,
                                  int decimals)
{
    setAttributeText(element, name, doubleText(value, decimals));
}

// A missing attribute reads as its default printed and parsed again; only
// the double's printing changes it (6 significant digits), so the others
// answer the default itself without printing it.

QString ZuNode::readStringAttribute(const QDomElement& element, const QString& name,
                                    const QString& defaultValue) const
{
    QString text;
    // An attribute that is present but empty returns the empty text, not the default.
    return attributeText(element, name, &text) ? text : defaultValue;
}

int ZuNode::readIntAttribute(const QDomElement& element, const QString& name,
                             int defaultValue) const
{
    QString text;
    if (!attributeText(element, name, &text))
        return defaultValue;
    // The default serves a missing attribute only. Text that is no int gives 0: both "12.5" and
    // "3000000000" do, the second because it overflows.
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

qint64 ZuNode::readLongLongAttribute(const QDomElement& element, const QString& name,
                                     qint64 defaultValue) const
{
    QString text;
    if (!attributeText(element, name, &text))
        return defaultValue;
    // As in readIntAttribute, unreadable or overflowing text gives 0 rather than the default, but
    // "3000000000" fits here.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : 0;
}

quint64 ZuNode::readInt64Attribute(const QDomElement& element, const QString& name,
                                   quint64 defaultValue) const
{
    QString text;
    if (!attributeText(element, name, &text))
        return defaultValue;
    // Qt would wrap a negative number around.
    if (text.trimmed().startsWith(QLatin1Char('-')))
        return 0;
    bool ok = false;
    const quint64 value = text.toULongLong(&ok);
    return ok ? value : 0;
}

double ZuNode::readDoubleAttribute(const QDomElement& element, const QString& name,
                                   double defaultValue) const
{
    QString text;
    // A default of 0.12345678 comes back as 0.123457, just as if it had been written with decimals
    // 0 and read again.
    if (!attributeText(element, name, &text))
        text = doubleText(defaultValue, 0);
    bool ok = false;
    double value = text.toDouble(&ok);
    // Not a number and the infinities are no value of a document: they read
    // as if the attribute were missing.
    if (ok && !std::isfinite(value))
        value = doubleText(defaultValue, 0).toDouble(&ok);
    // Text such as "abc" gives 0.0, whereas "inf" parses and was replaced by the printed default
    // above.
    return ok ? value : 0.0;
}
