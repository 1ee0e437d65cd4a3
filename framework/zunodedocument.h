#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QString>

class ZuNode;

// Node documents: the builder that turns elements back into nodes, the
// process-wide settings of the element tags, and the class factory.

// Documents are printed with one blank per level.
constexpr int kNodeDocumentIndent = 1;
// Node elements nested deeper than this are refused, so a hostile document
// cannot exhaust the stack of the recursive readers.
constexpr int kMaxNodeDepth = 256;
// Text documents whose elements of any kind nest deeper than this are
// refused while they are read, before anything is built.
constexpr int kMaxElementDepth = 4 * kMaxNodeDepth;
// Elements with more attributes than this are refused before the XML reader
// parses them: it checks an element's attributes against each other. The
// widest the model writes holds under 60, and none grows with user data.
constexpr int kMaxAttributes = 256;
// Files larger than this are not read as node documents.
constexpr qint64 kMaxNodeDocumentBytes = qint64(1) << 30;

// Tag of node elements when class-name tags are off ("ZuNode" at start).
void setNodeElementTag(const QString& tag);
QString nodeElementTag();
// Whether node elements are tagged with their class name (off at start).
void setClassNameTags(bool on);
bool classNameTags();

// Builds the node of an element and its child nodes. Without a factory node
// the node comes from createNodeOfClass and is appended to the parent; with
// one, the factory node answers nodes already in place. Null when the
// element makes no node or nests node elements deeper than kMaxNodeDepth.
ZuNode* createNodeFromElement(const QDomElement& element, ZuNode* parent, ZuNode* factoryNode);
// Builds the document's top node element without a factory node.
ZuNode* createNodeTree(const QDomDocument& document, ZuNode* parent);
// Reads the bytes and builds their tree; a text that is no well-formed XML
// or nests too deeply shows a warning when asked to.
ZuNode* loadProjectFile(const QByteArray& text, const QString& documentType, bool showErrors);
// The document of the node's subtree as saveToFile writes it: the root
// element named after the type (ZuDocument when empty), attributes in the
// order they are written, so the same tree always gives the same bytes.
QByteArray nodeDocumentText(ZuNode* node, const QString& documentType);

// Whether the element is written for a node.
bool isNodeElement(const QDomElement& element);
// Whether node elements nest no deeper than kMaxNodeDepth below and
// including the element, which stands at the given depth. Iterative.
bool nodeDepthWithin(const QDomElement& element, int depth);
// The document's top node element, or a null element.
QDomElement rootNodeElement(const QDomDocument& document);

// Process-wide node class factory. A creator answers a new node (count 1,
// not linked) for a class name, or null; one creator may serve many names.
using ZuNodeCreator = ZuNode* (*)(const QString& className);
// Registers the creator of a class name, replacing an earlier one.
void registerNodeClass(const QString& className, ZuNodeCreator creator);
void unregisterNodeClass(const QString& className);
// A new node of the registered class, or null for an unknown name.
ZuNode* createNodeOfClass(const QString& className);
