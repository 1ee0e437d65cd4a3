#pragma once

#include "framework/zunodeattributes.h"

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QString>
#include <QStringRef>
#include <QVector>

class QXmlStreamReader;
class ZuNode;

// Builds the nodes of a node document straight from its text, element by
// element, with the same result as parsing it into a DOM and building from
// that. The text is scanned once for what the XML reader would parse slowly
// (ZuNodeDocumentCheck::scanText), then read twice: first to check that it
// is well-formed and nests no deeper than the limits (so a refused document
// builds nothing and changes nothing), then to build. Neither pass recurses.
//
// Each node reads its element through readFromElement as before, from a
// small element that holds what the document holds for that node: its
// attributes, its properties element and any other elements the class
// wrote, but not its child nodes. That element is reused for the next node,
// so classes copy what they need from it during the call. Elements of a
// node that follow its first child node are not shown to it.
class ZuNodeDocumentReader
{
public:
    // Refused: what the byte scan before the first pass refuses (elements
    // over kMaxAttributes and the like, ZuNodeDocumentCheck::scanText).
    enum class Result { Built, NoNode, Malformed, TooDeep, Refused };

    // Without a factory node, a top node built is appended to the parent
    // (when given), as createNodeFromElement does.
    ZuNodeDocumentReader(ZuNode* parent, ZuNode* factoryNode);
    ~ZuNodeDocumentReader();

    ZuNodeDocumentReader(const ZuNodeDocumentReader&) = delete;
    ZuNodeDocumentReader& operator=(const ZuNodeDocumentReader&) = delete;

    // The top node built from the text, or null; see result().
    ZuNode* read(const QByteArray& text);
    Result result() const;
    // Why the text was refused, for the log.
    QString errorText() const;

private:
    enum class Kind { Root, Skip, Candidate, Pending, Properties, Node, Capture };
    struct Frame;

    bool check(const QByteArray& text);
    ZuNode* build(const QByteArray& text);

    // Steps of the build on the stream's tokens.
    void startElement(const QXmlStreamReader& xml);
    void endElement();
    // Text, comments and the like where a DOM would keep them.
    bool wantsContent() const;
    void addContent(const QDomNode& node);
    Frame& push(Kind kind);
    void beginPending(Frame& frame, const QXmlStreamReader& xml);
    void finalize(Frame& frame, Frame* parent);
    void toCapture(Frame& frame);
    QDomElement captureElement(const QXmlStreamReader& xml);
    QString intern(const QStringRef& name, uint* hash);
    void fillAttributes(ZuNodeAttributes& list, const QXmlStreamReader& xml);
    void fillShell(QDomElement& shell, const ZuNodeAttributes& list, QVector<QString>& current);
    void resetShell();

    ZuNode* m_parent;
    ZuNode* m_factoryNode;
    Result m_result = Result::NoNode;
    QString m_error;
    ZuNode* m_top = nullptr;

    QVector<Frame*> m_frames;
    int m_depth = 0;
    bool m_topDecided = false;
    bool m_classNameTags = false;
    QString m_elementTag;

    // Names met in the document, shared by every node that uses them.
    QVector<QString> m_names;
    QVector<uint> m_nameHashes;
    int m_nameCursor = 0;

    // The element shown to the node being read, and what it holds now.
    QDomDocument m_scratch;
    QDomElement m_shell;
    QDomElement m_shellProperties;
    QVector<QString> m_shellNames;
    QVector<QString> m_shellPropertiesNames;
};
