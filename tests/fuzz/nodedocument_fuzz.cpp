// Node documents from untrusted text: the readers must never crash, and a
// tree they build must write a document that reads back as the same tree,
// printed byte for byte the same.
#include "framework/zunode.h"
#include "framework/zunodedocument.h"
#include "framework/zuutilities.h"
#include "fuzzsetup.h"

#include <QDomDocument>
#include <cstdint>
#include <cstdlib>

namespace {

// A node class with attributes of its own, as real node classes have.
class FuzzNode : public ZuNode
{
public:
    explicit FuzzNode(const QString& className) : ZuNode(className) {}

    bool writeProperties(QDomElement&, QDomElement& properties) override
    {
        writeDoubleAttribute(properties, QStringLiteral("start"), m_start, kExactDecimals);
        writeIntAttribute(properties, QStringLiteral("kind"), m_kind);
        writeInt64Attribute(properties, QStringLiteral("mediaID"), m_mediaId);
        return true;
    }
    bool readProperties(const QDomElement&, const QDomElement& properties) override
    {
        m_start = readDoubleAttribute(properties, QStringLiteral("start"), 0.0);
        m_kind = readIntAttribute(properties, QStringLiteral("kind"), 0);
        m_mediaId = readInt64Attribute(properties, QStringLiteral("mediaID"), 0);
        return true;
    }

private:
    double m_start = 0.0;
    int m_kind = 0;
    quint64 m_mediaId = 0;
};

ZuNode* createFuzzNode(const QString& className)
{
    return new FuzzNode(className);
}

void destroyTree(ZuNode* node)
{
    if (node) {
        node->removeChildren();
        node->release();
    }
}

} // namespace

extern "C" void orvantaFuzzSetUp()
{
    registerNodeClass(QStringLiteral("FuzzTrack"), createFuzzNode);
    registerNodeClass(QStringLiteral("FuzzClip"), createFuzzNode);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the reader settings, the rest is the document.
    const bool tags = data[0] & 1;
    const bool intoExisting = data[0] & 2;
    const QByteArray text(reinterpret_cast<const char*>(data) + 1, int(size) - 1);
    setClassNameTags(tags);

    if (intoExisting) {
        FuzzNode holder(QStringLiteral("FuzzTrack"));
        holder.addChild(new FuzzNode(QStringLiteral("FuzzClip")));
        // Streaming into existing nodes through a factory node.
        holder.loadFromText(&holder, text, QString(), false);
        // Documents a caller built with the DOM; the DOM's own parser
        // recurses, so only text of a sane depth goes to it.
        QDomDocument document;
        if (xmlNestingWithin(text, kMaxElementDepth) && document.setContent(text)) {
            if (!holder.replaceChildren(document))
                holder.readFromDocument(document);
        }
        holder.removeChildren();
        return 0;
    }

    ZuNode* tree = loadProjectFile(text, QStringLiteral("ZuDocument"), false);
    if (!tree)
        return 0;
    const QByteArray written = nodeDocumentText(tree, QString());
    ZuNode* again = loadProjectFile(written, QStringLiteral("ZuDocument"), false);
    if (!again || !again->isEqualTo(tree) || again->descendantCount() != tree->descendantCount())
        std::abort(); // a read tree must survive its own document
    if (nodeDocumentText(again, QString()) != written)
        std::abort(); // the same tree prints the same bytes
    // The DOM writer's document reads back as the same tree too.
    const QByteArray printed = tree->createDocument(QString()).toByteArray(kNodeDocumentIndent);
    ZuNode* fromDom = loadProjectFile(printed, QStringLiteral("ZuDocument"), false);
    if (!fromDom || !fromDom->isEqualTo(tree))
        std::abort();
    destroyTree(fromDom);
    destroyTree(again);
    destroyTree(tree);
    return 0;
}
