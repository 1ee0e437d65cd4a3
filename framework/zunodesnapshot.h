#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>

class ZuNode;
class ZuNodeDocumentWriter;

// A node subtree kept as the text of its node document, in one piece per
// node: the node's own element and the pieces of its child nodes. Snapshots
// taken by one ZuNodeSnapshotStore share every piece they have in common
// (an unchanged clip, track or channel is kept once), so a history of
// snapshots costs what changed between them. Rebuilding reads the text as a
// document file is read, in the element tag form of the moment it was taken.
class ZuNodeSnapshot
{
public:
    ZuNodeSnapshot();
    ~ZuNodeSnapshot();
    ZuNodeSnapshot(const ZuNodeSnapshot&);
    ZuNodeSnapshot& operator=(const ZuNodeSnapshot&);

    // Whether it holds no subtree.
    bool isNull() const;
    // The node document of the subtree: a "ZuDocument" root element around
    // it, unindented, in UTF-8.
    QByteArray documentText() const;
    // A new tree from the default node factory (count 1, not linked), or
    // null when the text builds no node.
    ZuNode* buildTree() const;

    struct Piece;

private:
    std::shared_ptr<const Piece> m_top;
    QString m_elementTag;
    bool m_classNameTags = false;

    friend class ZuNodeSnapshotStore;
};

// Takes snapshots and keeps the pieces they share; a piece goes when the
// last snapshot that holds it goes. Snapshots may outlive their store.
class ZuNodeSnapshotStore
{
public:
    ZuNodeSnapshotStore();
    ~ZuNodeSnapshotStore();

    ZuNodeSnapshotStore(const ZuNodeSnapshotStore&) = delete;
    ZuNodeSnapshotStore& operator=(const ZuNodeSnapshotStore&) = delete;

    // The node's subtree as it is now; a null snapshot for a null node.
    ZuNodeSnapshot take(ZuNode* top);

    // Pieces held by the snapshots of this store, and the characters of
    // their element texts.
    int pieceCount() const;
    qint64 textLength() const;

    struct Table;

private:
    std::shared_ptr<Table> m_table;
    std::unique_ptr<ZuNodeDocumentWriter> m_writer;
};
