/*
 * Turns a node tree into XML text by letting one node at a time write into a small reused shell,
 * an element with a properties element inside. writeNodeStart copies what the node wrote to the
 * stream in m_xml and leaves the start tag open, so that writeSubtree can put the child nodes
 * inside and close it later. m_xml is set by print or ownElementText for the length of one call,
 * so the write methods must be reached through those two.
 */
#include "framework/zunodedocumentwriter.h"

#include "framework/zunode.h"
#include "framework/zunodedocument.h"
#include "framework/zunodeformat.h"

#include <QDomNamedNodeMap>
#include <QVector>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

const QString kWriterPropertiesTag = QLatin1String(ZuNodeFormat::kPropertiesTag);
const QString kWriterScratchTag = QStringLiteral("ZuNode");

// Attribute names of an element in a fixed order.
QStringList sortedAttributeNames(const QDomElement& element)
{
    // Qt keeps DOM attributes in a hash, so their order can differ between runs; sorting makes the
    // output repeatable.
    QStringList names;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.length(); ++i)
        names.append(map.item(i).nodeName());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

ZuNodeDocumentWriter::ZuNodeDocumentWriter()
{
    resetShell();
}

// Defined here, where QXmlStreamWriter is a complete type, as m_ownXml needs in order to delete
// it.
ZuNodeDocumentWriter::~ZuNodeDocumentWriter() = default;

QByteArray ZuNodeDocumentWriter::documentText(ZuNode* node, const QString& rootTag)
{
    QString text = print(node, &rootTag);
    // The writer opens with a line break when there is no declaration.
    if (text.startsWith(QLatin1Char('\n')))
        text.remove(0, 1);
    return text.toUtf8();
}

QString ZuNodeDocumentWriter::elementText(ZuNode* node)
{
    return print(node, nullptr);
}

const QString& ZuNodeDocumentWriter::ownElementText(ZuNode* node)
{
    m_ownText.truncate(0);
    if (!node)
        return m_ownText;
    // The stream holds the address of m_ownText and appends to it, so emptying the string is
    // enough to reuse both.
    if (!m_ownXml)
        m_ownXml = std::make_unique<QXmlStreamWriter>(&m_ownText);
    m_xml = m_ownXml.get();
    writeNodeStart(node);
    // The properties element closed the start tag; the end tag keeps the
    // stream balanced for the next node and is cut off.
    const int end = m_ownText.size();
    m_xml->writeEndElement();
    m_ownText.truncate(end);
    m_xml = nullptr;
    return m_ownText;
}

QString ZuNodeDocumentWriter::print(ZuNode* node, const QString* rootTag)
{
    if (!node)
        return {};
    QString text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(kNodeDocumentIndent);
    // xml is local, so the pointer is cleared again before returning.
    m_xml = &xml;
    if (rootTag)
        xml.writeStartElement(*rootTag);
    writeSubtree(node);
    if (rootTag)
        xml.writeEndElement();
    xml.writeEndDocument();
    m_xml = nullptr;
    return text;
}

void ZuNodeDocumentWriter::writeSubtree(ZuNode* top)
{
    struct Open
    {
        ZuNode* node;
        // Index of the child to write next; once it reaches the child count, the end tag is due.
        int next;
    };
    QVector<Open> open;
    writeNodeStart(top);
    open.append({top, 0});
    while (!open.isEmpty()) {
        Open& last = open.last();
        if (last.next < last.node->m_children.size()) {
            // The index moves on before the append below, which may reallocate the vector and end
            // the life of the reference last.
            ZuNode* child = last.node->m_children.at(last.next++);
            writeNodeStart(child);
            open.append({child, 0});
        } else {
            m_xml->writeEndElement();
            open.removeLast();
        }
    }
}

void ZuNodeDocumentWriter::writeNodeStart(ZuNode* node)
{
    const QString tag = node->elementTag();
    m_elementAttributes.clear();
    m_propertiesAttributes.clear();
    m_element.setTagName(tag);
    {
        // While these live, typed attribute writes land in the two lists; the checks below then
        // see in the shell what was added through the DOM.
        const ZuNodeAttributes::Binding onElement(m_element, &m_elementAttributes);
        const ZuNodeAttributes::Binding onProperties(m_properties, &m_propertiesAttributes);
        node->writeOwnAttributes(m_element, m_properties);
    }
    m_xml->writeStartElement(tag);

    // The usual case: the class wrote typed attributes only.
    const bool plain = m_element.firstChild() == m_properties && m_properties.nextSibling().isNull()
                       && !m_element.hasAttributes() && !m_properties.hasAttributes()
                       && !m_properties.hasChildNodes();
    // Nothing was added to the shell, so it can serve the next node as it is, without resetShell.
    if (plain) {
        writeAttributes(m_elementAttributes, QDomElement());
        m_xml->writeStartElement(kWriterPropertiesTag);
        writeAttributes(m_propertiesAttributes, QDomElement());
        m_xml->writeEndElement();
        return;
    }

    writeAttributes(m_elementAttributes, m_element);
    // Children go out in DOM order, so what a class put before the properties element stays before
    // it.
    for (QDomNode child = m_element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child != m_properties) {
            writeDomNode(child);
            continue;
        }
        m_xml->writeStartElement(kWriterPropertiesTag);
        writeAttributes(m_propertiesAttributes, m_properties);
        for (QDomNode inner = m_properties.firstChild(); !inner.isNull(); inner = inner.nextSibling())
            writeDomNode(inner);
        m_xml->writeEndElement();
    }
    // A class may keep what it added; the next node gets a clean shell.
    resetShell();
}

void ZuNodeDocumentWriter::writeAttributes(const ZuNodeAttributes& typed, const QDomElement& element)
{
    const bool direct = !element.isNull() && element.hasAttributes();
    for (int i = 0; i < typed.size(); ++i) {
        const QString& name = typed.name(i);
        // A DOM value takes the typed one's place in the order: typed name=a, x=1 with DOM x=2,
        // b=3 gives name=a, x=2, b=3.
        if (direct && element.hasAttribute(name))
            m_xml->writeAttribute(name, element.attribute(name));
        else
            m_xml->writeAttribute(name, typed.value(i));
    }
    if (!direct)
        return;
    for (const QString& name : sortedAttributeNames(element)) {
        // Names in the typed list were written above; a second copy would make the XML malformed.
        if (!typed.find(name))
            m_xml->writeAttribute(name, element.attribute(name));
    }
}

// Without recursion: what a class appends may nest deeply.
void ZuNodeDocumentWriter::writeDomNode(const QDomNode& top)
{
    struct Step
    {
        QDomNode node;
        bool closing;
    };
    // The last step is taken first. For an element a holding b and c, the steps left after its
    // start tag are close a, c, b, so b and c are written in order and the end tag follows them.
    QVector<Step> steps{{top, false}};
    while (!steps.isEmpty()) {
        // A copy, since node refers to it while the appends below may move the vector's storage.
        const Step step = steps.takeLast();
        if (step.closing) {
            m_xml->writeEndElement();
            continue;
        }
        const QDomNode& node = step.node;
        switch (node.nodeType()) {
        case QDomNode::ElementNode: {
            const QDomElement element = node.toElement();
            m_xml->writeStartElement(element.tagName());
            for (const QString& name : sortedAttributeNames(element))
                m_xml->writeAttribute(name, element.attribute(name));
            steps.append({node, true});
            for (QDomNode child = node.lastChild(); !child.isNull(); child = child.previousSibling())
                steps.append({child, false});
            break;
        }
        case QDomNode::TextNode:
            ZuNodeFormat::writeText(*m_xml, node.nodeValue());
            break;
        case QDomNode::CDATASectionNode:
            m_xml->writeCDATA(node.nodeValue());
            break;
        case QDomNode::CommentNode:
            m_xml->writeComment(node.nodeValue());
            break;
        case QDomNode::ProcessingInstructionNode: {
            const QDomProcessingInstruction instruction = node.toProcessingInstruction();
            m_xml->writeProcessingInstruction(instruction.target(), instruction.data());
            break;
        }
        case QDomNode::EntityReferenceNode:
            m_xml->writeEntityReference(node.nodeName());
            break;
        default:
            break;
        }
    }
}

void ZuNodeDocumentWriter::resetShell()
{
    // New elements rather than emptied ones, so that a handle a class still holds no longer leads
    // into the shell.
    m_element = m_scratch.createElement(kWriterScratchTag);
    m_properties = m_scratch.createElement(kWriterPropertiesTag);
    m_element.appendChild(m_properties);
}
