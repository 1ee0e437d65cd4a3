#pragma once

#include "framework/zunodeattributes.h"

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <memory>

class QXmlStreamWriter;
class ZuNode;

// Prints node documents straight from the nodes, without a DOM of the whole
// document. Each node still writes itself through writeProperties on an
// element and a properties element; the typed attribute operations on them
// go to flat lists, so attributes come out in the order they were written
// and the same tree always prints the same bytes. Whatever a class adds to
// the elements through the DOM itself is printed too (its attributes sorted
// by name, after the typed ones; a DOM value replaces a typed one of the
// same name). Trees of any depth: the walk does not recurse.
class ZuNodeDocumentWriter
{
public:
    ZuNodeDocumentWriter();
    ~ZuNodeDocumentWriter();

    ZuNodeDocumentWriter(const ZuNodeDocumentWriter&) = delete;
    ZuNodeDocumentWriter& operator=(const ZuNodeDocumentWriter&) = delete;

    // The document: a root element of the tag holding the node's subtree,
    // in UTF-8, one blank of indentation per level, no XML declaration.
    QByteArray documentText(ZuNode* node, const QString& rootTag);
    // The node's subtree alone.
    QString elementText(ZuNode* node);
    // The node's own element without its child nodes and its end tag: the
    // start tag, the properties and whatever the class added, unindented.
    // Valid until the next call.
    const QString& ownElementText(ZuNode* node);

private:
    // The subtree as text, inside a root element when a tag is given.
    QString print(ZuNode* node, const QString* rootTag);
    void writeSubtree(ZuNode* top);
    // The node's start tag, properties and own elements.
    void writeNodeStart(ZuNode* node);
    void writeAttributes(const ZuNodeAttributes& typed, const QDomElement& element);
    void writeDomNode(const QDomNode& node);
    void resetShell();

    QXmlStreamWriter* m_xml = nullptr;
    // The stream of ownElementText, kept for the next node.
    QString m_ownText;
    std::unique_ptr<QXmlStreamWriter> m_ownXml;
    QDomDocument m_scratch;
    QDomElement m_element;
    QDomElement m_properties;
    ZuNodeAttributes m_elementAttributes;
    ZuNodeAttributes m_propertiesAttributes;
};
