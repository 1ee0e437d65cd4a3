// Node snapshots: the tree rebuilt from a snapshot is the tree that was
// taken, in either element tag form; snapshots of one store share what they
// have in common and free it with the last holder.
#include "framework/zunode.h"
#include "framework/zunodedocument.h"
#include "framework/zunodedocumentwriter.h"
#include "framework/zunodesnapshot.h"
#include "testnodes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using orvanta::test::TestNode;
using orvanta::test::TestNotesNode;
using orvanta::test::TestTrackNode;
using orvanta::test::takeDestroyedNodes;

namespace {

// The tag form and the element tag are set through free functions and so outlive a test. The
// fixture puts both at a known value before and after each test. Trees are raw pointers that the
// tests hand to destroy() themselves.
class NodeSnapshot : public ::testing::Test
{
protected:
    void SetUp() override
    {
        orvanta::test::registerTestNodeClasses();
        setClassNameTags(false);
        setNodeElementTag(QStringLiteral("ZuNode"));
    }
    void TearDown() override
    {
        // Needed here as well: a failed ASSERT returns from the middle of a case and leaves that
        // case's tag settings behind.
        setClassNameTags(false);
        setNodeElementTag(QStringLiteral("ZuNode"));
        takeDestroyedNodes();
    }

    // Accepts null, so the result of a build can be passed in unchecked. It also serves as the
    // deleter of a unique_ptr in the sharing test.
    static void destroy(ZuNode* node)
    {
        if (node) {
            node->removeChildren();
            node->release();
        }
    }

    // Trees are compared through their text. Two texts are comparable only when both were written
    // under the same tag settings, which is why the tests restore them first.
    static QString textOf(ZuNode* node)
    {
        ZuNodeDocumentWriter writer;
        return writer.elementText(node);
    }

    // A song of two tracks with two clips each, and a notes node.
    static TestNode* makeSong()
    {
        // The result has 8 nodes: the song, 2 tracks, 4 clips and the notes node. The notes node
        // must stay the last child, because tests fetch it with children().last() and cast it. The
        // caller destroys the tree.
        auto* song = new TestNode;
        song->setName(QStringLiteral("Song"));
        for (int t = 0; t < 2; ++t) {
            auto* track = new TestTrackNode;
            track->setName(QStringLiteral("Track %1").arg(t));
            for (int c = 0; c < 2; ++c) {
                auto* clip = new TestNode(QStringLiteral("TestClip"));
                clip->setName(QStringLiteral("Clip %1.%2").arg(t).arg(c));
                // Gives 0, 1/3, 1 and 4/3. The thirds have no finite decimal form, so a start time
                // that loses digits on its way through the snapshot shows up as different text.
                clip->startSeconds = t + c / 3.0;
                track->addChild(clip);
            }
            song->addChild(track);
        }
        auto* notes = new TestNotesNode;
        notes->notes = QStringList{QStringLiteral("one"), QStringLiteral("two")};
        notes->memo = QStringLiteral("a & b");
        notes->direct = QStringLiteral("d");
        song->addChild(notes);
        return song;
    }
};

} // namespace

TEST_F(NodeSnapshot, RebuildsTheTreeAsItWasTaken)
{
    // The settings hold while the snapshot is taken. shape edits a fresh song before that, so one
    // loop serves for all the cases.
    struct Case
    {
        const char* what;
        bool classNameTags;
        QString elementTag;
        std::function<void(TestNode*)> shape;
    } cases[] = {
        {"plain", false, QStringLiteral("ZuNode"), [](TestNode*) {}},
        {"class name tags", true, QStringLiteral("ZuNode"), [](TestNode*) {}},
        {"another element tag", false, QStringLiteral("Item"), [](TestNode*) {}},
        {"texts that need escaping", false, QStringLiteral("ZuNode"),
         [](TestNode* song) {
             auto* clip = static_cast<TestNode*>(song->children().at(0)->children().at(1));
             clip->setName(QStringLiteral("<a href=\"x\">&amp;</a> \t tab\nline\r\n 'q' ") + QChar(0x1F3B8)
                           + QStringLiteral(" Zoë"));
             // U+0001 is not a legal character in XML 1.0. The check compares text with text, so
             // it asks that the rebuilt tree writes the same as the live one, not that the
             // character itself survives.
             clip->setOwner(QString(QChar(0x01)) + QStringLiteral("control"));
             auto* notes = static_cast<TestNotesNode*>(song->children().last());
             // The list grows from two entries to four, and the last one is empty. An entry
             // dropped at the end would change the list's length.
             notes->notes << QStringLiteral("x \"y\" <z>") << QString();
             notes->memo = QStringLiteral("]]> & <memo>");
         }},
        {"empty node", false, QStringLiteral("ZuNode"),
         [](TestNode* song) {
             for (ZuNode* child : song->children())
                 song->removeChild(child);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setClassNameTags(c.classNameTags);
        setNodeElementTag(c.elementTag);
        TestNode* song = makeSong();
        c.shape(song);
        // A new store per case, so no pieces taken under other tag settings can be reused.
        ZuNodeSnapshotStore store;
        const ZuNodeSnapshot snapshot = store.take(song);
        // Has to be written before the edits below, since it is the expected text for both
        // rebuilds.
        const QString taken = textOf(song);
        // Later edits of the live tree do not reach the snapshot.
        song->setName(QStringLiteral("edited"));
        // The "empty node" case has no child left to remove.
        if (!song->children().isEmpty())
            song->removeChild(song->children().last());

        // What the node document of the moment builds, and the snapshot.
        ZuNode* rebuilt = snapshot.buildTree();
        ASSERT_NE(rebuilt, nullptr);
        EXPECT_EQ(textOf(rebuilt), taken);
        // Counts one properties element per node and leaves out the top: 8 - 1 = 7 for the full
        // song, 1 - 1 = 0 for the empty node. A '<' inside a value is escaped and cannot add to
        // the count.
        EXPECT_EQ(rebuilt->descendantCount(), taken.count(QStringLiteral("<properties ")) - 1);

        // Rebuilt in the other tag form, it is still the same tree.
        setClassNameTags(!c.classNameTags);
        setNodeElementTag(QStringLiteral("Other"));
        ZuNode* again = snapshot.buildTree();
        // buildTree() reads a snapshot taken in one tag form while the other is set. It must leave
        // the caller's settings as it found them.
        EXPECT_TRUE(classNameTags() == !c.classNameTags && nodeElementTag() == QStringLiteral("Other"));
        // Back to the settings under which taken was written; otherwise the comparison below would
        // fail on the tags alone.
        setClassNameTags(c.classNameTags);
        setNodeElementTag(c.elementTag);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(textOf(again), taken);
        destroy(again);
        destroy(rebuilt);
        destroy(song);
    }
}

TEST_F(NodeSnapshot, RebuildsWhatTheDomOfTheTreeBuilds)
{
    TestNode* song = makeSong();
    ZuNodeSnapshotStore store;
    const ZuNodeSnapshot snapshot = store.take(song);
    QDomDocument document = song->createDocument(QString());
    // The same song goes two ways, through a DOM document and through the snapshot, and both
    // results must write the same text.
    ZuNode* fromDom = createNodeTree(document, nullptr);
    ZuNode* fromSnapshot = snapshot.buildTree();
    ASSERT_NE(fromDom, nullptr);
    ASSERT_NE(fromSnapshot, nullptr);
    EXPECT_EQ(textOf(fromSnapshot), textOf(fromDom));
    // The checked cast gives null if the node came back as another class, so the assertion below
    // also tests that the class was restored.
    auto* notes = qobject_cast<TestNotesNode*>(fromSnapshot->children().last());
    ASSERT_NE(notes, nullptr);
    // The fields are read directly because equal texts prove little here: two trees that had both
    // lost a field would still match.
    EXPECT_EQ(notes->notes, (QStringList{"one", "two"}));
    EXPECT_EQ(notes->memo, QStringLiteral("a & b"));
    EXPECT_EQ(notes->direct, QStringLiteral("d"));
    // The document text is a node document as the readers know it.
    ZuNode* loaded = loadProjectFile(snapshot.documentText(), QString(), false);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(textOf(loaded), textOf(song));
    // The cast gives the braced list a single element type, without which the loop would not
    // compile.
    for (ZuNode* node : {loaded, fromSnapshot, fromDom, static_cast<ZuNode*>(song)})
        destroy(node);
}

TEST_F(NodeSnapshot, SnapshotsShareWhatDidNotChange)
{
    TestNode* song = makeSong();
    ZuNodeSnapshotStore store;
    auto first = std::make_unique<ZuNodeSnapshot>(store.take(song));
    // descendantCount() leaves out the top, so this is 7 + 1 = 8, one piece for each node.
    const int nodes = song->descendantCount() + 1;
    EXPECT_EQ(store.pieceCount(), nodes);
    // Read while the snapshot is alive. The check at the end that it was above zero gives the
    // final length of 0 its meaning.
    const qint64 firstLength = store.textLength();

    // The edits build on one another. Moving a clip renews the clip, its track and the song, so 3
    // pieces; renaming a track renews 2. Over the steps the store goes from 8 to 8, 11, 13, 16 and
    // 17 pieces.
    struct Step
    {
        const char* what;
        std::function<void()> edit;
        int newPieces; // the changed node and those above it
    } steps[] = {
        {"nothing changed", [] {}, 0},
        {"a clip moved",
         [song] { static_cast<TestNode*>(song->children().at(1)->children().at(0))->startSeconds = 9.5; }, 3},
        {"a track renamed", [song] { song->children().at(0)->setName(QStringLiteral("Renamed")); }, 2},
        {"a clip added", [song] { song->children().at(0)->addChild(new TestNode(QStringLiteral("TestClip"))); },
         3},
        {"the top renamed", [song] { song->setName(QStringLiteral("Song 2")); }, 1},
    };
    // Holding all the snapshots keeps replaced pieces alive. Without it the clip move would add 3
    // pieces and free 3, and the sum of before and newPieces would not hold.
    std::vector<ZuNodeSnapshot> kept;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const int before = store.pieceCount();
        s.edit();
        kept.push_back(store.take(song));
        EXPECT_EQ(store.pieceCount(), before + s.newPieces);
        // The temporary pointer lives until the end of the statement, so the rebuilt tree is
        // destroyed only after its text has been compared.
        EXPECT_EQ(textOf(std::unique_ptr<ZuNode, void (*)(ZuNode*)>(kept.back().buildTree(), destroy).get()),
                  textOf(song));
    }

    // A piece goes with the last snapshot that holds it.
    const int all = store.pieceCount();
    first.reset();
    EXPECT_EQ(store.pieceCount(), all); // the unchanged snapshot holds the same pieces
    // The live song is no holder of pieces: it still exists when both totals reach zero.
    kept.clear();
    EXPECT_EQ(store.pieceCount(), 0);
    EXPECT_EQ(store.textLength(), 0);
    EXPECT_GT(firstLength, 0);
    destroy(song);
}

TEST_F(NodeSnapshot, NullNodesDeepTreesAndSnapshotsOutlivingTheirStore)
{
    ZuNodeSnapshotStore store;
    const ZuNodeSnapshot none = store.take(nullptr);
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(none.buildTree(), nullptr);
    EXPECT_TRUE(none.documentText().isEmpty());
    EXPECT_TRUE(ZuNodeSnapshot().isNull());

    // Far deeper than any document may nest: taken and freed without
    // recursion; like a document of that depth it builds nothing.
    constexpr int kDepth = 50000;
    auto* top = new TestNode;
    ZuNode* last = top;
    for (int i = 0; i < kDepth; ++i) {
        auto* node = new TestNode;
        last->addChild(node);
        last = node;
    }
    // Held by pointer so that the snapshot can be dropped at a chosen moment and the store checked
    // right after it.
    auto deep = std::make_unique<ZuNodeSnapshot>(store.take(top));
    EXPECT_EQ(store.pieceCount(), kDepth + 1);
    EXPECT_EQ(deep->buildTree(), nullptr);
    deep.reset();
    EXPECT_EQ(store.pieceCount(), 0);

    // A snapshot may outlive the store that took it.
    TestNode* song = makeSong();
    ZuNodeSnapshot kept;
    {
        ZuNodeSnapshotStore shortLived;
        // The assignment carries the snapshot out of the block; the store is destroyed at the
        // closing brace, before buildTree() is called.
        kept = shortLived.take(song);
    }
    ZuNode* rebuilt = kept.buildTree();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(textOf(rebuilt), textOf(song));
    destroy(rebuilt);
    destroy(song);
    // The live chain is taken apart from the bottom.
    QList<ZuNode*> chain;
    // value(0) returns null for an empty list, which ends the walk at the last node. The chain
    // then holds kDepth + 1 entries, with the top at index 0.
    for (ZuNode* node = top; node; node = node->children().value(0))
        chain.append(node);
    // Going upwards, a node has no children left when its turn comes. The loop stops at index 1,
    // as the top has no parent and is released on its own.
    for (int i = chain.size() - 1; i > 0; --i)
        chain.at(i - 1)->removeChild(chain.at(i));
    top->release();
}
