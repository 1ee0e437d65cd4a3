/*
 * Turns the text of a node document into nodes in two passes over the same bytes. The first builds
 * nothing and stops at limits or malformed XML, so the second can create nodes as tokens arrive
 * without having to undo a half-built tree. The second keeps a stack of frames, one per open
 * element, whose kind decides what a token means and changes as more of the element is read.
 * Instead of a DOM for the whole document, one reused shell element with a properties child is
 * refilled for each node made from the stream. A node is made as late as its first child node
 * element or its own end, so its content is complete and its parent already exists.
 */
#include "framework/zunodedocumentreader.h"

#include "framework/zunode.h"
#include "framework/zunodedocument.h"
#include "framework/zunodedocumentcheck.h"
#include "framework/zunodeformat.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace {

const QString kReaderPropertiesTag = QLatin1String(ZuNodeFormat::kPropertiesTag);
const QString kReaderClassNameAttribute = QLatin1String(ZuNodeFormat::kClassNameAttribute);
const QString kReaderScratchTag = QStringLiteral("ZuNode");
// Names beyond this many are not kept for sharing.
constexpr int kMaxSharedNames = 512;

// Whether a text token is a node of the DOM: it drops blank text.
bool isDomTextToken(const QXmlStreamReader& xml)
{
    // A CDATA section counts even when it holds only blanks. The first pass applies the same test
    // when it decides the top element, and the two must agree or the passes would pick different
    // tops.
    return xml.isCDATA() || !xml.isWhitespace();
}

} // namespace

// One open element of the document while building.
struct ZuNodeDocumentReader::Frame
{
    // Usual path of a node element: Candidate until its properties element names a class, Pending
    // until its node is made, then Node. It drops to Skip when no node comes of it, or to Capture
    // when it turns out to be content of the pending node around it.
    Kind kind = Kind::Root;
    // Depth among nested node elements; 0 outside them.
    int chain = 0;
    // A node element by its tag alone.
    bool byTag = false;
    bool sawProperties = false;
    QString tag;
    ZuNodeAttributes attributes;
    ZuNodeAttributes properties;
    QString className;
    // DOM children kept for the node's element, and where the properties
    // element stands among them.
    QList<QDomNode> content;
    // Splits content in two: with three entries and a value of 2, entries 0 and 1 stood before the
    // properties element and entry 2 after it.
    int propertiesAt = 0;
    QList<QDomNode> propertiesContent;
    // Capture: the DOM element being filled.
    QDomElement capture;
    // Null until finalize has made the node; the frame does not delete it.
    ZuNode* node = nullptr;

    // Clears a frame for reuse, except for the tag, which stays until the next candidate
    // overwrites it. Anything still needed from the old state has to be taken out before the call,
    // as toCapture does.
    void reset(Kind newKind)
    {
        kind = newKind;
        chain = 0;
        byTag = false;
        sawProperties = false;
        attributes.clear();
        properties.clear();
        className.clear();
        content.clear();
        propertiesAt = 0;
        propertiesContent.clear();
        capture = QDomElement();
        node = nullptr;
    }
};

ZuNodeDocumentReader::ZuNodeDocumentReader(ZuNode* parent, ZuNode* factoryNode)
    : m_parent(parent), m_factoryNode(factoryNode)
{
    resetShell();
}

ZuNodeDocumentReader::~ZuNodeDocumentReader()
{
    // Frames are kept for reuse after their element ends, so they are freed here and not in
    // endElement.
    qDeleteAll(m_frames);
}

ZuNode* ZuNodeDocumentReader::read(const QByteArray& text)
{
    // The process-wide tag settings are copied once per read, so both passes and every element are
    // judged by the same form.
    m_classNameTags = classNameTags();
    m_elementTag = nodeElementTag();
    m_top = nullptr;
    m_error.clear();
    if (!check(text))
        return nullptr;
    m_top = build(text);
    m_result = m_top ? Result::Built : Result::NoNode;
    return m_top;
}

ZuNodeDocumentReader::Result ZuNodeDocumentReader::result() const
{
    return m_result;
}

QString ZuNodeDocumentReader::errorText() const
{
    return m_error;
}

// First pass: well-formed and within the limits (ZuNodeDocumentCheck).
bool ZuNodeDocumentReader::check(const QByteArray& text)
{
    // Has to come before the XML reader sees the text, because it looks for input that would
    // already be costly to parse.
    if (!ZuNodeDocumentCheck::scanText(text, &m_error)) {
        m_result = Result::Refused;
        return false;
    }
    ZuNodeDocumentCheck check(m_classNameTags, m_elementTag);
    QXmlStreamReader xml(text);
    // Names keep their prefixes and an undeclared prefix is no error. The second pass sets the
    // same, so both compare identical qualified names.
    xml.setNamespaceProcessing(false);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!check.take(xml)) {
            m_result = Result::TooDeep;
            m_error = check.errorText();
            return false;
        }
    }
    // A parse error also ends the loop, so only this test tells a broken text from one read to its
    // end.
    if (xml.hasError()) {
        m_result = Result::Malformed;
        m_error = xml.errorString() + ZuNodeDocumentCheck::positionText(xml);
        return false;
    }
    return true;
}

// Second pass on a checked text.
ZuNode* ZuNodeDocumentReader::build(const QByteArray& text)
{
    // Starts with an empty stack while leaving the frames of an earlier read allocated for reuse.
    m_depth = 0;
    m_topDecided = false;
    QXmlStreamReader xml(text);
    xml.setNamespaceProcessing(false);
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            startElement(xml);
            break;
        case QXmlStreamReader::EndElement:
            endElement();
            break;
        case QXmlStreamReader::Characters:
            if (isDomTextToken(xml) && wantsContent()) {
                const QString characters = xml.text().toString();
                addContent(xml.isCDATA() ? QDomNode(m_scratch.createCDATASection(characters))
                                         : QDomNode(m_scratch.createTextNode(characters)));
            }
            break;
        case QXmlStreamReader::Comment:
            if (wantsContent())
                addContent(m_scratch.createComment(xml.text().toString()));
            break;
        case QXmlStreamReader::ProcessingInstruction:
            if (wantsContent()) {
                addContent(m_scratch.createProcessingInstruction(
                    xml.processingInstructionTarget().toString(),
                    xml.processingInstructionData().toString()));
            }
            break;
        case QXmlStreamReader::EntityReference:
            if (wantsContent())
                addContent(m_scratch.createEntityReference(xml.name().toString()));
            break;
        default:
            break;
        }
    }
    // The check passed, so the stream ends where the document does.
    return m_top;
}

void ZuNodeDocumentReader::startElement(const QXmlStreamReader& xml)
{
    uint hash = 0;
    const QString tag = intern(xml.qualifiedName(), &hash);
    // The document's root element is only a container and never becomes a node itself.
    if (m_depth == 0) {
        push(Kind::Root);
        return;
    }
    Frame& parent = *m_frames[m_depth - 1];
    switch (parent.kind) {
    case Kind::Root:
        if (ZuNodeDocumentCheck::isTopNodeElement(m_topDecided, m_classNameTags, xml.qualifiedName(), m_elementTag)) {
            Frame& top = push(Kind::Candidate);
            top.chain = 1;
            top.byTag = true; // the top builds or fails, it is never an element of another's
            top.tag = tag;
            fillAttributes(top.attributes, xml);
        } else {
            push(Kind::Skip);
        }
        return;

    case Kind::Candidate:
        if (!parent.sawProperties && tag == kReaderPropertiesTag) {
            parent.sawProperties = true;
            if (!xml.attributes().value(kReaderClassNameAttribute).isEmpty()) {
                beginPending(parent, xml);
                return;
            }
            // No class: a node element that fails, or no node element at all.
            Frame* grand = m_depth >= 2 ? m_frames[m_depth - 2] : nullptr;
            if (parent.byTag || !grand || grand->kind != Kind::Pending) {
                // The element can no longer become a node, and there is no pending node to take it
                // as content. Turning its own frame to Skip also drops the children that follow,
                // not just this properties element.
                parent.reset(Kind::Skip);
                push(Kind::Skip);
                return;
            }
            toCapture(parent);
            // The element joins the pending node's content while still open. QDomElement is a
            // shared handle, so children appended to the capture later show up in the listed
            // element too.
            grand->content.append(parent.capture);
            break; // the properties element is captured below
        }
        {
            // Before its properties the element's children are kept whole.
            const QDomElement element = captureElement(xml);
            parent.content.append(element);
            push(Kind::Capture).capture = element;
        }
        return;

    case Kind::Pending:
        // Such a child may be a node element or mere content, and its tag cannot tell. The pending
        // node is therefore not made yet: if the child proves to be content, it must still be in
        // the shell when the node reads it.
        if (m_classNameTags || tag != m_elementTag) {
            // A node element once its properties name a class, else the
            // pending node's own element.
            Frame& child = push(Kind::Candidate);
            child.chain = parent.chain + 1;
            child.tag = tag;
            fillAttributes(child.attributes, xml);
            return;
        }
        // A child with the node tag is certainly a node element, so the pending node's content
        // ends here and it must exist before the child can be attached. If no node could be made,
        // the child is skipped with its subtree.
        finalize(parent, m_frames[m_depth - 2]);
        if (parent.kind == Kind::Skip) {
            push(Kind::Skip);
            return;
        }
        Q_FALLTHROUGH();

    case Kind::Node: {
        Frame& child = push(Kind::Candidate);
        child.chain = parent.chain + 1;
        child.byTag = !m_classNameTags && tag == m_elementTag;
        child.tag = tag;
        fillAttributes(child.attributes, xml);
        return;
    }

    case Kind::Properties: {
        const QDomElement element = captureElement(xml);
        // The top frame stands for the properties element, but its content is stored in the
        // pending frame below, because the properties frame is reset at its end tag, before
        // finalize needs the content.
        m_frames[m_depth - 2]->propertiesContent.append(element);
        push(Kind::Capture).capture = element;
        return;
    }

    case Kind::Capture:
        break;

    case Kind::Skip:
        push(Kind::Skip);
        return;
    }

    // Inside a captured element.
    Frame& capturing = *m_frames[m_depth - 1];
    const QDomElement element = captureElement(xml);
    capturing.capture.appendChild(element);
    push(Kind::Capture).capture = element;
}

void ZuNodeDocumentReader::endElement()
{
    Frame& frame = *m_frames[m_depth - 1];
    Frame* parent = m_depth >= 2 ? m_frames[m_depth - 2] : nullptr;
    switch (frame.kind) {
    // An element known by its tag, or one under a node already made, is dropped here without a
    // trace.
    case Kind::Candidate:
        // Ended without naming a class: an own element of a pending node.
        if (!frame.byTag && parent && parent->kind == Kind::Pending) {
            toCapture(frame);
            parent->content.append(frame.capture);
        }
        break;
    case Kind::Pending:
        finalize(frame, parent);
        // finalize may have left the frame as Skip with a null node. Child elements end before
        // their parent, so nodes made from the stream get afterLoad after the child nodes streamed
        // below them.
        if (frame.kind == Kind::Node)
            frame.node->afterLoad();
        break;
    case Kind::Node:
        frame.node->afterLoad();
        break;
    default:
        break;
    }
    // Lets go of the DOM handles and attribute lists now instead of when the frame is next used.
    frame.reset(Kind::Skip);
    --m_depth;
}

// Tells build whether a text, comment or similar token has a place to go, which spares creating a
// DOM node otherwise. Once a node is made its frame answers false, so loose content after its
// first child node element is ignored.
bool ZuNodeDocumentReader::wantsContent() const
{
    if (m_depth == 0)
        return false;
    switch (m_frames[m_depth - 1]->kind) {
    case Kind::Root:
        // The root's first child node decides the top with class-name tags.
        return m_classNameTags && !m_topDecided;
    case Kind::Candidate:
    case Kind::Pending:
    case Kind::Properties:
    case Kind::Capture:
        return true;
    default:
        return false;
    }
}

void ZuNodeDocumentReader::addContent(const QDomNode& node)
{
    Frame& frame = *m_frames[m_depth - 1];
    switch (frame.kind) {
    case Kind::Root:
        // The content itself is dropped. It only settles that the root's first child is no
        // element, so no top node is built and the read ends as NoNode.
        m_topDecided = true;
        break;
    case Kind::Candidate:
    case Kind::Pending:
        frame.content.append(node);
        break;
    case Kind::Properties:
        m_frames[m_depth - 2]->propertiesContent.append(node);
        break;
    case Kind::Capture:
        frame.capture.appendChild(node);
        break;
    default:
        break;
    }
}

ZuNodeDocumentReader::Frame& ZuNodeDocumentReader::push(Kind kind)
{
    // Frames are allocated one by one, so references held by callers stay valid when the list
    // grows here.
    if (m_depth == m_frames.size())
        m_frames.append(new Frame);
    Frame& frame = *m_frames[m_depth++];
    frame.reset(kind);
    return frame;
}

// The element names a class: its node is made once its own content is read,
// that is at its first child node element or its end.
void ZuNodeDocumentReader::beginPending(Frame& frame, const QXmlStreamReader& xml)
{
    Frame* parent = m_frames[m_depth - 2];
    // Making the parent first keeps at most one pending node on the stack, so finalize finds
    // either the root or a finished node above the one it makes. A pending frame never sits at the
    // bottom, so the index stays in range.
    if (parent->kind == Kind::Pending)
        finalize(*parent, m_frames[m_depth - 3]);
    if (parent->kind == Kind::Skip) {
        frame.reset(Kind::Skip);
        push(Kind::Skip);
        return;
    }
    // The kind is set directly, not through reset, because the attributes and content gathered as
    // a candidate are still needed.
    frame.kind = Kind::Pending;
    frame.className = xml.attributes().value(kReaderClassNameAttribute).toString();
    fillAttributes(frame.properties, xml);
    frame.propertiesAt = frame.content.size();
    push(Kind::Properties);
}

// Makes the node of a pending frame from the refilled shell and leaves the frame as Node, or as
// Skip when no node came. Callers must look at the kind afterwards. The parent has to be the root
// or a frame whose node exists.
void ZuNodeDocumentReader::finalize(Frame& frame, Frame* parent)
{
    ZuNode* parentNode = parent->kind == Kind::Root ? m_parent : parent->node;

    m_shell.setTagName(frame.tag);
    fillShell(m_shell, frame.attributes, m_shellNames);
    fillShell(m_shellProperties, frame.properties, m_shellPropertiesNames);
    for (int i = 0; i < frame.content.size(); ++i) {
        // Inserting directly before the properties element each time keeps the earlier children in
        // document order.
        if (i < frame.propertiesAt)
            m_shell.insertBefore(frame.content.at(i), m_shellProperties);
        else
            m_shell.appendChild(frame.content.at(i));
    }
    for (const QDomNode& node : qAsConst(frame.propertiesContent))
        m_shellProperties.appendChild(node);

    ZuNode* node = nullptr;
    {
        const ZuNodeAttributes::Binding onElement(m_shell, &frame.attributes);
        const ZuNodeAttributes::Binding onProperties(m_shellProperties, &frame.properties);
        node = m_factoryNode ? m_factoryNode->createNode(m_shell, frame.className)
                             : createNodeOfClass(frame.className);
        if (node) {
            // Nodes from a factory node may already be in place, so only those of the class
            // factory are appended. This happens before the node reads its element, and a top node
            // without a given parent stays unlinked.
            if (!m_factoryNode && parentNode)
                parentNode->addChild(node);
            node->readFromElement(m_shell, m_factoryNode);
        }
    }

    // The shell goes back to the properties element alone.
    const bool extra = !frame.content.isEmpty() || !frame.propertiesContent.isEmpty();
    if (extra) {
        for (const QDomNode& child : qAsConst(frame.content))
            m_shell.removeChild(child);
        for (const QDomNode& child : qAsConst(frame.propertiesContent))
            m_shellProperties.removeChild(child);
    }
    // Reading a node may have altered the shell. If its children or attribute counts differ from
    // what was put there, a new shell is made so that nothing carries over to the next node.
    const bool intact = m_shell.firstChild() == m_shellProperties && m_shellProperties.nextSibling().isNull()
                        && !m_shellProperties.hasChildNodes()
                        && m_shell.attributes().length() == m_shellNames.size()
                        && m_shellProperties.attributes().length() == m_shellPropertiesNames.size();
    if (!intact)
        resetShell();

    frame.kind = node ? Kind::Node : Kind::Skip;
    frame.node = node;
    if (parent->kind == Kind::Root)
        m_top = node;
    if (!node || !extra)
        return;
    // Node elements met before the properties element, as the DOM builder
    // would build them.
    for (int i = 0; i < frame.propertiesAt; ++i) {
        // These were captured before the class was known, and the first pass may not have counted
        // node elements inside them, so the depth is checked here. Below a node at chain 1 they
        // start at depth 2. Running before the next streamed child is made keeps the children in
        // document order.
        const QDomElement element = frame.content.at(i).toElement();
        if (isNodeElement(element) && nodeDepthWithin(element, frame.chain + 1))
            createNodeFromElement(element, node, m_factoryNode);
    }
}

// Changes a candidate into a DOM element in place. The frame keeps its position on the stack, so
// children still to come are appended to the new element.
void ZuNodeDocumentReader::toCapture(Frame& frame)
{
    QDomElement element = m_scratch.createElement(frame.tag);
    for (int i = 0; i < frame.attributes.size(); ++i)
        element.setAttribute(frame.attributes.name(i), frame.attributes.value(i));
    for (const QDomNode& node : qAsConst(frame.content))
        element.appendChild(node);
    frame.reset(Kind::Capture);
    frame.capture = element;
}

QDomElement ZuNodeDocumentReader::captureElement(const QXmlStreamReader& xml)
{
    QDomElement element = m_scratch.createElement(xml.qualifiedName().toString());
    const QXmlStreamAttributes attributes = xml.attributes();
    for (const QXmlStreamAttribute& attribute : attributes)
        element.setAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
    return element;
}

QString ZuNodeDocumentReader::intern(const QStringRef& name, uint* hash)
{
    const int count = m_names.size();
    // Tries the name after the last match first, so names recurring in the same order need one
    // comparison. With a, b, c stored and a just matched, b is found at once; any other name is
    // searched from the start.
    if (m_nameCursor < count && m_names.at(m_nameCursor) == name) {
        *hash = m_nameHashes.at(m_nameCursor);
        return m_names.at(m_nameCursor++);
    }
    for (int i = 0; i < count; ++i) {
        if (m_names.at(i) == name) {
            m_nameCursor = i + 1;
            *hash = m_nameHashes.at(i);
            return m_names.at(i);
        }
    }
    const QString text = name.toString();
    *hash = qHash(text);
    // Names and hashes are parallel lists and must grow together. Once the list is full, a new
    // name is still returned correctly, just not shared.
    if (count < kMaxSharedNames) {
        m_names.append(text);
        m_nameHashes.append(*hash);
        m_nameCursor = count + 1;
    }
    return text;
}

void ZuNodeDocumentReader::fillAttributes(ZuNodeAttributes& list, const QXmlStreamReader& xml)
{
    list.clear();
    const QXmlStreamAttributes attributes = xml.attributes();
    for (const QXmlStreamAttribute& attribute : attributes) {
        uint hash = 0;
        const QString name = intern(attribute.qualifiedName(), &hash);
        list.append(name, attribute.value().toString(), hash);
    }
}

// Sets the node's attributes on the reused element, dropping those of the
// node before that this one lacks.
void ZuNodeDocumentReader::fillShell(QDomElement& shell, const ZuNodeAttributes& list,
                                     QVector<QString>& current)
{
    bool same = current.size() == list.size();
    for (int i = 0; same && i < list.size(); ++i) {
        const QString& held = current.at(i);
        // Interned names usually share their data, so the pointer comparison settles most cases
        // without comparing characters.
        same = held.constData() == list.name(i).constData() || held == list.name(i);
    }
    if (!same) {
        // Going from names x, y to y, z removes x here; the last loop then overwrites y and adds
        // z. The recorded names must match the element, since finalize compares their number with
        // its attributes.
        for (const QString& name : qAsConst(current)) {
            if (!list.find(name))
                shell.removeAttribute(name);
        }
        current.resize(list.size());
        for (int i = 0; i < list.size(); ++i)
            current[i] = list.name(i);
    }
    for (int i = 0; i < list.size(); ++i)
        shell.setAttribute(list.name(i), list.value(i));
}

// Nodes of one document only: every element stays in the scratch document.
void ZuNodeDocumentReader::resetShell()
{
    m_shell = m_scratch.createElement(kReaderScratchTag);
    m_shellProperties = m_scratch.createElement(kReaderPropertiesTag);
    m_shell.appendChild(m_shellProperties);
    // The new elements carry no attributes, so the recorded names have to start empty as well.
    m_shellNames.clear();
    m_shellPropertiesNames.clear();
}
