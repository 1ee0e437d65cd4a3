/*
 * Stores node trees as shared pieces of text, so that equal subtrees are kept once, and turns them
 * back into text or nodes. take walks the tree children first, looks up a matching piece in the
 * store's table or makes one, and hands the top piece to the snapshot. Pieces own their children
 * through shared pointers, while the table holds plain pointers that the deleter removes when a
 * piece dies. documentText joins the pieces again, and buildTree feeds that text to the document
 * reader.
 */
#include "framework/zunodesnapshot.h"

#include "framework/zunode.h"
#include "framework/zunodedocument.h"
#include "framework/zunodedocumentreader.h"
#include "framework/zunodedocumentwriter.h"

#include <QHash>
#include <QList>

#include <functional>
#include <limits>
#include <unordered_map>
#include <vector>

namespace {

const QString kSnapshotRootTag = QStringLiteral("ZuDocument");
// The golden ratio's bits spread the child pointers over the hash.
constexpr size_t kSnapshotHashMix = 0x9e3779b97f4a7c15ULL;

using SnapshotPieceRef = std::shared_ptr<const ZuNodeSnapshot::Piece>;

// The seed is mixed in, so the order of the children counts: the same pieces in another order
// normally give another hash.
size_t snapshotHash(size_t seed, size_t value)
{
    return seed ^ (value + kSnapshotHashMix + (seed << 6) + (seed >> 2));
}

// The tag of an element text that begins with its start tag.
QStringRef snapshotStartTag(const QString& own)
{
    // Index 0 is the opening bracket. For a tag of clip followed by a blank, the loop stops at 5
    // and characters 1 to 4 are returned, as a view into own.
    int end = 1;
    while (end < own.size()) {
        const QChar c = own.at(end);
        if (c == QLatin1Char('>') || c == QLatin1Char('/') || c.isSpace())
            break;
        ++end;
    }
    return own.midRef(1, end - 1);
}

// Puts the process's element tag form back when it goes.
class SnapshotTagForm
{
public:
    SnapshotTagForm(bool classNameTagsOn, const QString& elementTag)
        : m_classNameTags(classNameTags())
        , m_elementTag(nodeElementTag())
    {
        setClassNameTags(classNameTagsOn);
        setNodeElementTag(elementTag);
    }
    ~SnapshotTagForm()
    {
        setClassNameTags(m_classNameTags);
        setNodeElementTag(m_elementTag);
    }

    SnapshotTagForm(const SnapshotTagForm&) = delete;
    SnapshotTagForm& operator=(const SnapshotTagForm&) = delete;

private:
    bool m_classNameTags;
    QString m_elementTag;
};

} // namespace

// One node: its own element text and the pieces of its child nodes.
struct ZuNodeSnapshot::Piece : std::enable_shared_from_this<Piece>
{
    QString own;
    QString tag;
    std::vector<SnapshotPieceRef> children;
    // Made from own and the addresses of the children; it must not change while the table lists
    // the piece, as remove searches by it.
    size_t hash = 0;
    // Characters of the subtree's text, end tags included.
    qint64 length = 0;
    // Weak because a snapshot may outlive the store; the deleter then finds no table to update.
    std::weak_ptr<ZuNodeSnapshotStore::Table> table;
};

// The pieces alive, by hash, and the tags they end with.
struct ZuNodeSnapshotStore::Table
{
    // These pointers own nothing: an entry must go before its piece is freed.
    std::unordered_multimap<size_t, ZuNodeSnapshot::Piece*> pieces;
    QList<QString> tags;
    qint64 textLength = 0;

    void remove(ZuNodeSnapshot::Piece* piece)
    {
        const auto range = pieces.equal_range(piece->hash);
        for (auto it = range.first; it != range.second; ++it) {
            // Different pieces can share a hash, so the entry is matched by address.
            if (it->second == piece) {
                pieces.erase(it);
                break;
            }
        }
        textLength -= piece->own.size();
    }

    // One string per tag, shared by the pieces.
    QString sharedTag(const QStringRef& name)
    {
        for (const QString& tag : qAsConst(tags))
            if (tag == name)
                return tag;
        const QString tag = name.toString();
        tags.append(tag);
        return tag;
    }
};

namespace {

// Takes pieces apart without recursion: a piece's children are released
// by the outermost call, however deep the tree.
struct SnapshotPieceDeleter
{
    void operator()(ZuNodeSnapshot::Piece* piece) const
    {
        thread_local std::vector<SnapshotPieceRef> pending;
        thread_local bool draining = false;
        if (const auto table = piece->table.lock())
            table->remove(piece);
        for (SnapshotPieceRef& child : piece->children)
            pending.push_back(std::move(child));
        delete piece;
        // A nested call, made by the reset below, stops here: its children are queued and the
        // outer loop releases them.
        if (draining)
            return;
        draining = true;
        while (!pending.empty()) {
            // Moved out first, as the release may push onto pending and reallocate it.
            SnapshotPieceRef next = std::move(pending.back());
            pending.pop_back();
            next.reset();
        }
        draining = false;
    }
};

} // namespace

// --- ZuNodeSnapshot ------------------------------------------------------------

ZuNodeSnapshot::ZuNodeSnapshot() = default;
ZuNodeSnapshot::~ZuNodeSnapshot() = default;
ZuNodeSnapshot::ZuNodeSnapshot(const ZuNodeSnapshot&) = default;
ZuNodeSnapshot& ZuNodeSnapshot::operator=(const ZuNodeSnapshot&) = default;

bool ZuNodeSnapshot::isNull() const
{
    return !m_top;
}

QByteArray ZuNodeSnapshot::documentText() const
{
    if (!m_top)
        return {};
    QString text;
    // The root tags add 25 characters: the name of 10 twice, and 5 for the brackets and slash.
    const qint64 length = m_top->length + 2 * kSnapshotRootTag.size() + 5;
    if (length < std::numeric_limits<int>::max())
        text.reserve(int(length));
    text += QLatin1Char('<') + kSnapshotRootTag + QLatin1Char('>');
    struct Open
    {
        const Piece* piece;
        size_t next;
    };
    std::vector<Open> open;
    text += m_top->own;
    open.push_back({m_top.get(), 0});
    while (!open.empty()) {
        Open& last = open.back();
        if (last.next < last.piece->children.size()) {
            const Piece* child = last.piece->children[last.next++].get();
            text += child->own;
            open.push_back({child, 0});
            continue;
        }
        text += QLatin1String("</") + last.piece->tag + QLatin1Char('>');
        open.pop_back();
    }
    text += QLatin1String("</") + kSnapshotRootTag + QLatin1Char('>');
    return text.toUtf8();
}

ZuNode* ZuNodeSnapshot::buildTree() const
{
    if (!m_top)
        return nullptr;
    const QByteArray text = documentText();
    // The text uses the tag form recorded by take, so that form must stay in force until read
    // returns.
    const SnapshotTagForm form(m_classNameTags, m_elementTag);
    ZuNodeDocumentReader reader(nullptr, nullptr);
    return reader.read(text);
}

// --- ZuNodeSnapshotStore -------------------------------------------------------

ZuNodeSnapshotStore::ZuNodeSnapshotStore()
    : m_table(std::make_shared<Table>())
    , m_writer(std::make_unique<ZuNodeDocumentWriter>())
{
}

ZuNodeSnapshotStore::~ZuNodeSnapshotStore() = default;

ZuNodeSnapshot ZuNodeSnapshotStore::take(ZuNode* top)
{
    ZuNodeSnapshot snapshot;
    if (!top)
        return snapshot;
    snapshot.m_classNameTags = classNameTags();
    snapshot.m_elementTag = nodeElementTag();

    // Children first: a node's piece names the pieces of its children, which
    // wait on one stack until their owner is done.
    struct Open
    {
        ZuNode* node;
        QList<ZuNode*> children;
        int next;
        // Where the pieces of this node's children begin in made.
        size_t firstMade;
    };
    std::vector<Open> open;
    // For a top node with children A and B, where A holds C, made goes through C, then A, then A
    // and B, then the top alone.
    std::vector<SnapshotPieceRef> made;
    open.push_back({top, top->children(), 0, 0});
    while (!open.empty()) {
        Open& last = open.back();
        if (last.next < last.children.size()) {
            ZuNode* child = last.children.at(last.next++);
            const size_t firstMade = made.size();
            open.push_back({child, child->children(), 0, firstMade});
            continue;
        }
        const size_t first = last.firstMade;
        // A reference into the writer's buffer, valid until its next call, so the text is copied
        // below when a piece is made.
        const QString& own = m_writer->ownElementText(last.node);
        size_t hash = qHash(own);
        // Equal child subtrees have already been reduced to one piece, so comparing addresses
        // compares whole subtrees.
        for (size_t i = first; i < made.size(); ++i)
            hash = snapshotHash(hash, std::hash<const void*>()(made[i].get()));

        SnapshotPieceRef found;
        const auto range = m_table->pieces.equal_range(hash);
        for (auto it = range.first; it != range.second && !found; ++it) {
            const ZuNodeSnapshot::Piece* candidate = it->second;
            // The hash merely narrows the search. The size check is also needed by std::equal,
            // which reads as many entries from made as the candidate has children.
            if (candidate->own != own || candidate->children.size() != made.size() - first)
                continue;
            if (std::equal(candidate->children.begin(), candidate->children.end(), made.begin() + first))
                found = candidate->shared_from_this();
        }
        if (!found) {
            std::shared_ptr<ZuNodeSnapshot::Piece> piece(new ZuNodeSnapshot::Piece, SnapshotPieceDeleter());
            piece->own = QString(own.constData(), own.size());
            piece->tag = m_table->sharedTag(snapshotStartTag(own));
            piece->children.assign(std::make_move_iterator(made.begin() + first),
                                   std::make_move_iterator(made.end()));
            piece->hash = hash;
            // Three more for the brackets and slash of the end tag: a tag of 4 characters adds 7.
            piece->length = piece->own.size() + piece->tag.size() + 3;
            for (const SnapshotPieceRef& child : piece->children)
                piece->length += child->length;
            piece->table = m_table;
            m_table->pieces.emplace(hash, piece.get());
            m_table->textLength += piece->own.size();
            found = std::move(piece);
        }
        // Drops the children's slots; the piece found or made holds its own references to them.
        made.resize(first);
        made.push_back(std::move(found));
        open.pop_back();
    }
    snapshot.m_top = made.front();
    return snapshot;
}

int ZuNodeSnapshotStore::pieceCount() const
{
    // Equal subtrees count once, however many nodes they stand for.
    return int(m_table->pieces.size());
}

qint64 ZuNodeSnapshotStore::textLength() const
{
    // End tags are not counted, unlike in Piece::length.
    return m_table->textLength;
}
