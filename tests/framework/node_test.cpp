// The node tree: ids, child lists, removal, searches and subtree setters.
#include "framework/zunode.h"
#include "framework/zusingleton.h"
#include "testnodes.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

#include <functional>

using orvanta::test::TestNode;
using orvanta::test::TestTrackNode;
using orvanta::test::referenceCount;
using orvanta::test::takeDestroyedNodes;

namespace {

// A node has two names: className is its type, returned by name(), and nodeName its own label.
// Only "TestTrack" gives a C++ subclass, which the searches by Qt class need. The new node has one
// reference, which addChild takes over.
TestNode* makeNode(const QString& nodeName, const QString& className = QStringLiteral("TestNode"))
{
    TestNode* node = className == QLatin1String("TestTrack") ? new TestTrackNode
                                                             : new TestNode(className);
    node->setName(nodeName);
    return node;
}

QStringList namesOf(const QList<ZuNode*>& nodes)
{
    QStringList names;
    for (const ZuNode* node : nodes)
        names.append(node->nodeName());
    return names;
}

// A root "r" holding a, b, c; a holds a1, a2; a1 holds a11.
class NodeTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = makeNode("r");
        a = makeNode("a", "TestTrack");
        b = makeNode("b");
        c = makeNode("c", "TestTrack");
        a1 = makeNode("a1", "TestTrack");
        a2 = makeNode("a2");
        a11 = makeNode("a11", "TestTrack");
        root->addChild(a);
        root->addChild(b);
        root->addChild(c);
        a->addChild(a1);
        a->addChild(a2);
        a1->addChild(a11);
        // Empties the shared record of destroyed nodes, so a test sees only what it destroyed
        // itself.
        takeDestroyedNodes();
    }
    void TearDown() override
    {
        // Must come before the release: a node that is destroyed unlinks its children but does not
        // release them, so they would stay alive.
        root->removeChildren();
        root->release();
        takeDestroyedNodes();
    }

    // The fixture holds the reference to root; the others belong to the tree. A test that wants to
    // look at a node after removing it has to retain it first.
    TestNode* root;
    TestNode *a, *b, *c, *a1, *a2, *a11;
};

} // namespace

TEST(ZuNode, ConstructionDefaults)
{
    TestNode owner;
    ZuObject ownerObject(nullptr);
    ZuNode node(QStringLiteral("ZuMediaClip"), &owner, &ownerObject);
    EXPECT_EQ(node.name(), QStringLiteral("ZuMediaClip"));
    EXPECT_EQ(node.objectName(), QStringLiteral("ZuNode: ZuMediaClip"));
    // The tree does not use Qt's parent links: the owner node and the owner object are kept apart
    // from QObject::parent().
    EXPECT_EQ(node.parent(), nullptr);
    EXPECT_EQ(node.ownerNode(), &owner);
    EXPECT_EQ(node.ownerObject(), &ownerObject);
    EXPECT_EQ(owner.childCount(), 0); // the creator links it
    EXPECT_EQ(node.version(), QStringLiteral("0.1.0"));
    EXPECT_EQ(node.index(), 0);
    EXPECT_EQ(node.ownerId(), 0u);
    EXPECT_FALSE(node.selected());
    EXPECT_TRUE(node.ownsChildren());
    EXPECT_FALSE(node.creationDate().isValid());
    EXPECT_EQ(node.cloneSource(), nullptr);
    EXPECT_TRUE(node.document().isNull());
}

TEST(ZuNode, NodeIdsComeFromTheCounter)
{
    // Fixes the counter so that the ids can be named: 100 and 101 are handed out and 102 comes
    // next.
    ZuNodeBase::setNextNodeId(100);
    TestNode first;
    TestNode second;
    EXPECT_EQ(first.nodeId(), 100);
    EXPECT_EQ(second.nodeId(), 101);
    EXPECT_EQ(ZuNodeBase::nextNodeId(), 102);

    // The counter stops at the largest id instead of overflowing.
    ZuNodeBase::setNextNodeId(std::numeric_limits<int>::max());
    TestNode last;
    EXPECT_EQ(last.nodeId(), std::numeric_limits<int>::max());
    EXPECT_EQ(ZuNodeBase::nextNodeId(), std::numeric_limits<int>::max());
    // Moves the counter away from its limit, so that later tests get distinct ids again.
    ZuNodeBase::setNextNodeId(1000);
}

TEST(ZuNode, AddAndInsertChildren)
{
    struct Case {
        const char* what;
        int before; // index into the three first children; -1 null, 3 a stranger
        QStringList expected;
    } cases[] = {
        {"null before prepends", -1, {"n", "x", "y", "z"}},
        {"before a child goes in front of it", 1, {"x", "n", "y", "z"}},
        {"before the first child", 0, {"n", "x", "y", "z"}},
        {"before a stranger appends", 3, {"x", "y", "z", "n"}},
    };
    for (const Case& c : cases) {
        TestNode parent;
        // Set before the children are added, since a node takes over its parent's creation date at
        // the moment it is linked.
        parent.setCreationDate(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
        ZuNode* kids[] = {makeNode("x"), makeNode("y"), makeNode("z")};
        TestNode stranger;
        for (ZuNode* kid : kids)
            parent.addChild(kid);
        ZuNode* node = makeNode("n");
        // Turns the table's number into a pointer: -1 gives null, 3 the stranger, and 1 gives y,
        // which puts n between x and y.
        parent.insertChild(node, c.before < 0 ? nullptr : c.before == 3 ? &stranger : kids[c.before]);
        EXPECT_EQ(namesOf(parent.children()), c.expected) << c.what;
        EXPECT_EQ(node->ownerNode(), &parent) << c.what;
        EXPECT_EQ(node->creationDate(), parent.creationDate()) << c.what;
        parent.removeChildren();
    }
}

TEST(ZuNode, AddChildIgnoresNullAndDuplicates)
{
    TestNode parent;
    parent.setCreationDate(QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    ZuNode* child = makeNode("x");
    parent.addChild(child);
    const QDateTime later(QDate(2025, 1, 1), QTime(0, 0));
    // A different date exposes a repeated add that links the child again: the child would then
    // carry 2025 instead of 2024.
    parent.setCreationDate(later);
    parent.addChild(child);
    parent.insertChild(child, nullptr);
    parent.addChild(nullptr);
    parent.insertChild(nullptr, nullptr);
    EXPECT_EQ(parent.childCount(), 1);
    EXPECT_EQ(child->creationDate(), QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    // Adding again took no further reference; a second one would keep the child alive after
    // removeChildren.
    EXPECT_EQ(referenceCount(child), 1);
    parent.removeChildren();
}

TEST(ZuNode, WideNodesKeepOrderAndMembership)
{
    // Wide enough for the cost of the duplicate check to matter: comparing with each earlier child
    // would take about 20,000 * 20,000 / 2 = 200 million steps in the first loop alone.
    constexpr int kChildren = 20000;
    TestNode parent;
    QList<ZuNode*> kids;
    for (int i = 0; i < kChildren; ++i) {
        kids.append(makeNode(QString::number(i)));
        parent.addChild(kids.last());
    }
    for (ZuNode* kid : qAsConst(kids))
        parent.addChild(kid); // each already a child
    EXPECT_EQ(parent.children(), kids);
    ZuNode* middle = kids.at(kChildren / 2);
    // Keeps the node alive when removeChild drops the list's reference. The addChild further down
    // takes over this one, so removeChildren can free the node with the others.
    middle->retain();
    parent.removeChild(middle);
    kids.removeOne(middle);
    EXPECT_EQ(parent.children(), kids);
    parent.addChild(middle); // no child any more: appended
    EXPECT_EQ(parent.children().last(), middle);
    EXPECT_EQ(parent.childCount(), kChildren);
    parent.removeChildren();
    takeDestroyedNodes();
}

TEST(ZuNode, ChildInTwoListsBelongsToEach)
{
    // Adding a child of one node to another lists it in both.
    TestNode first;
    TestNode second;
    // With ownership off the lists only link. Each node here has a single reference but stands in
    // two lists, so releasing it from both would be one release too many; the test releases both
    // nodes itself at the end.
    first.setOwnsChildren(false);
    second.setOwnsChildren(false);
    ZuNode* child = makeNode("x");
    ZuNode* other = makeNode("y");
    first.addChild(child);
    second.addChild(child);
    struct Step {
        const char* what;
        std::function<void()> edit;
        int firstCount;
        int secondCount;
    } steps[] = {
        {"listed in both", [] {}, 1, 1},
        {"again into either changes nothing", [&] { first.addChild(child); second.insertChild(child, nullptr); }, 1, 1},
        {"before a child of the other list appends", [&] { first.insertChild(other, child); second.insertChild(other, child); }, 2, 2},
        {"leaving one list", [&] { first.detachChild(child); }, 1, 2},
        {"still in the other", [&] { second.addChild(child); }, 1, 2},
        {"back into the first", [&] { first.addChild(child); }, 2, 2},
        {"out of both", [&] { first.detachChild(child); second.detachChild(child); }, 1, 1},
    };
    // The steps run in order and build on each other, so a row's counts hold only after the rows
    // above it. The last step takes x out of both lists and leaves y alone in each.
    for (const Step& step : steps) {
        step.edit();
        EXPECT_EQ(first.childCount(), step.firstCount) << step.what;
        EXPECT_EQ(second.childCount(), step.secondCount) << step.what;
    }
    EXPECT_EQ(namesOf(second.children()), QStringList{"y"});
    first.detachChild(other);
    second.detachChild(other);
    child->release();
    other->release();
    takeDestroyedNodes();
}

TEST_F(NodeTree, RemoveChildReleasesTheSubtreeBottomUp)
{
    a->retain(); // keep a alive to see it unlinked
    root->removeChild(a);
    // Children go before their parent, and siblings in list order. The node a is missing from the
    // record because the test still holds it.
    EXPECT_EQ(takeDestroyedNodes(), (QStringList{"a11", "a1", "a2"}));
    EXPECT_EQ(a->ownerNode(), nullptr);
    EXPECT_EQ(a->childCount(), 0);
    EXPECT_EQ(namesOf(root->children()), (QStringList{"b", "c"}));
    // One reference from construction, one from retain, one dropped by the tree: 1 + 1 - 1 = 1.
    EXPECT_EQ(referenceCount(a), 1);
    a->release();
    EXPECT_EQ(takeDestroyedNodes(), QStringList{"a"});
}

TEST_F(NodeTree, RemoveChildOfANonChildDoesNothing)
{
    root->removeChild(a1); // a grandchild
    root->removeChild(nullptr);
    TestNode stranger;
    root->removeChild(&stranger);
    root->detachChild(a1);
    EXPECT_TRUE(takeDestroyedNodes().isEmpty());
    EXPECT_EQ(root->descendantCount(), 6);
    EXPECT_EQ(a1->ownerNode(), a);
    EXPECT_EQ(referenceCount(a1), 1);
    // Dropping a reference for a node that is no child would take one that the list never held.
    EXPECT_EQ(referenceCount(&stranger), 1);
}

TEST_F(NodeTree, RemoveChildIfPresentFindsAnyDepth)
{
    struct Case {
        const char* what;
        ZuNode* node;
        bool removed;
        int descendantsAfter;
    };
    TestNode stranger;
    // The rows share one tree, so the counts run on: 6 nodes, minus a1 and a11 gives 4, minus b
    // gives 3.
    const Case cases[] = {
        {"outside the subtree", &stranger, false, 6},
        {"null", nullptr, false, 6},
        {"a grandchild with a child", a1, true, 4},
        {"a direct child", b, true, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(root->removeChildIfPresent(c.node), c.removed) << c.what;
        EXPECT_EQ(root->descendantCount(), c.descendantsAfter) << c.what;
    }
    EXPECT_EQ(takeDestroyedNodes(), (QStringList{"a11", "a1", "b"}));
}

TEST_F(NodeTree, RemoveChildNodesTakesTheDirectChildrenAtOnce)
{
    // In any order, twice, with a grandchild, a stranger and null among
    // them: the direct children go with their subtrees, the rest stays in
    // order.
    TestNode stranger;
    c->retain();
    // Naming c twice must not release it twice. The test's own reference, checked below, would be
    // gone otherwise.
    root->removeChildNodes({c, a1, nullptr, a, &stranger, c});
    EXPECT_EQ(namesOf(root->children()), QStringList{"b"});
    EXPECT_EQ(takeDestroyedNodes(), (QStringList{"a11", "a1", "a2", "a"}));
    EXPECT_EQ(c->ownerNode(), nullptr);
    EXPECT_EQ(referenceCount(c), 1);
    EXPECT_EQ(referenceCount(&stranger), 1);
    c->release();
    EXPECT_EQ(takeDestroyedNodes(), QStringList{"c"});
    root->removeChildNodes({});
    EXPECT_EQ(namesOf(root->children()), QStringList{"b"});
}

TEST_F(NodeTree, DetachChildKeepsGrandchildren)
{
    a->retain();
    root->detachChild(a);
    EXPECT_TRUE(takeDestroyedNodes().isEmpty());
    EXPECT_EQ(a->childCount(), 2);
    EXPECT_EQ(a->ownerNode(), nullptr);
    EXPECT_EQ(root->childCount(), 2);
    // Since a no longer hangs under root, TearDown does not reach its children; they have to be
    // removed here.
    a->removeChildren();
    a->release();
}

TEST_F(NodeTree, RemoveChildrenByClassName)
{
    // The class is matched against the direct children only, which selects a and c. The node a2 is
    // of another class but goes along as part of a's subtree.
    root->removeChildren(QStringLiteral("TestTrack"));
    EXPECT_EQ(namesOf(root->children()), QStringList{"b"});
    EXPECT_EQ(takeDestroyedNodes(), (QStringList{"a11", "a1", "a2", "a", "c"}));
}

TEST_F(NodeTree, NotOwningChildrenUnlinksWithoutRelease)
{
    root->setOwnsChildren(false);
    root->removeChild(b);
    // The removal dropped the link but not the reference, which is now the test's to release.
    EXPECT_EQ(referenceCount(b), 1);
    EXPECT_EQ(b->ownerNode(), nullptr);
    EXPECT_EQ(root->childCount(), 2);
    b->release();
    // Ownership goes back on so that TearDown releases the children that are left.
    root->setOwnsChildren(true);
}

TEST_F(NodeTree, DestroyedNodeLeavesItsOwnersList)
{
    // The tree's own reference is dropped behind its back. The dying node has to take itself out
    // of its owner's list, or the list would keep a dangling pointer.
    a2->release(); // someone dropped the last reference directly
    EXPECT_EQ(namesOf(a->children()), QStringList{"a1"});
    // Deleting the owner first: the child's owner link reads null.
    TestNode* owner = makeNode("owner");
    TestNode* child = makeNode("child");
    owner->addChild(child);
    owner->release();
    EXPECT_EQ(child->ownerNode(), nullptr);
    EXPECT_EQ(child->rootNode(), child);
    child->release();
}

TEST_F(NodeTree, CountsAndSearches)
{
    a->setOwner("ann");
    b->setOwner("bob");
    c->setOwner("ann");
    a1->setOwner("cid");
    a2->setOwner("ann");
    a11->setOwner("dan");
    a->setIndex(7);
    c->setIndex(7);

    EXPECT_EQ(root->childCount(), 3);
    EXPECT_EQ(root->descendantCount(), 6);
    // Despite its name this counts by class name: a and c are of class TestTrack. In the same way
    // findChild takes a class, while findChildByName takes a node's own name.
    EXPECT_EQ(root->childCountByName("TestTrack"), 2);
    EXPECT_EQ(root->findChild("TestNode"), b);
    EXPECT_EQ(root->findChild("Missing"), nullptr);
    EXPECT_EQ(root->findChildByName("c"), c);
    // Both a and c belong to "ann"; the first in child order is returned.
    EXPECT_EQ(root->findChildByOwner("ann"), a);
    EXPECT_EQ(root->findChildByIndex(7), a);
    EXPECT_EQ(root->findChildByIndex(99), nullptr);
    EXPECT_EQ(namesOf(root->findChildren("TestTrack", false)), (QStringList{"a", "c"}));
    // Pre-order: a track's sub-tracks right after it.
    EXPECT_EQ(namesOf(root->findChildren("TestTrack", true)), (QStringList{"a", "a1", "a11", "c"}));
    EXPECT_EQ(root->childNames("TestTrack"), (QStringList{"a", "c"}));
    // A null class name stands for no filter.
    EXPECT_EQ(root->childNames(QString()), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(root->childOwnerNames(), (QStringList{"ann", "bob"}));
    // Walks the whole subtree in pre-order and keeps the first sight of an owner: r has none (""),
    // then a, a1, a11; a2 repeats "ann", b adds "bob" and c repeats "ann".
    EXPECT_EQ(root->ownerNamesAll(), (QStringList{"", "ann", "cid", "dan", "bob"}));
    EXPECT_TRUE(root->childClassOrder().isEmpty());
}

TEST_F(NodeTree, QtClassSearchesAndRoot)
{
    // Matches the C++ class from Qt's meta object, namespace included, and looks at direct
    // children only. Subclasses count as well, which is why "ZuNode" below finds three.
    EXPECT_EQ(namesOf(root->findChildrenOfClass("orvanta::test::TestTrackNode")),
              (QStringList{"a", "c"}));
    EXPECT_EQ(root->findChildrenOfClass("ZuNode").size(), 3);
    EXPECT_TRUE(root->findChildrenOfClass(nullptr).isEmpty());
    // The search starts above the node itself and ends at the nearest match: a11 is a track too,
    // yet a1 is the answer. For root it gives null, as nothing is above it.
    EXPECT_EQ(a11->findAncestor("orvanta::test::TestTrackNode"), a1);
    EXPECT_EQ(a11->findAncestor("QWidget"), nullptr);
    EXPECT_EQ(root->findAncestor("ZuNode"), nullptr);
    EXPECT_EQ(a11->rootNode(), root);
    root->setOwner("owner of r");
    EXPECT_EQ(a11->rootName(), QStringLiteral("r"));
    EXPECT_EQ(a11->rootOwner(), QStringLiteral("owner of r"));
}

TEST_F(NodeTree, SubtreeSetters)
{
    QSignalSpy rootSpy(root, &ZuNode::selectionChanged);
    QSignalSpy childSpy(a, &ZuNode::selectionChanged);
    a->setSelectedAll(true);
    EXPECT_EQ(childSpy.count(), 1);
    EXPECT_TRUE(a1->selected() && a11->selected() && a2->selected());
    // The selection goes down the subtree, never up to the owner.
    EXPECT_FALSE(root->selected());

    // Three nodes, three signals; setSelected signals without a change too.
    TestNode small;
    small.addChild(makeNode("x"));
    small.addChild(makeNode("y"));
    // The spy listens to small alone, so the signals of the two children do not show in its count.
    QSignalSpy smallSpy(&small, &ZuNode::selectionChanged);
    small.setSelectedAll(false);
    EXPECT_EQ(smallSpy.count(), 1);
    small.setSelected(false);
    EXPECT_EQ(smallSpy.count(), 2);
    small.removeChildren();

    const QDateTime date(QDate(2023, 3, 4), QTime(5, 6, 7));
    root->setCreationDateAll(date);
    EXPECT_EQ(a11->creationDate(), date);

    ZuObject owner(nullptr);
    root->setOwnerObjectAll(&owner);
    EXPECT_EQ(a11->ownerObject(), &owner);
    EXPECT_EQ(c->ownerObject(), &owner);
    // Root stayed silent throughout: selecting a did not reach it, and setting dates and owner
    // objects does not count as a change of selection.
    EXPECT_EQ(rootSpy.count(), 0);
}

namespace {
// A Q_OBJECT class inside a source file needs the moc output included at the end of that file.
class NodeService : public ZuSingleton<NodeService, ZuNode>
{
    Q_OBJECT
public:
    NodeService() : ZuSingleton(QStringLiteral("NodeService")) {}
};
} // namespace

TEST(ZuNode, SingletonOverANode)
{
    auto* service = new NodeService;
    EXPECT_EQ(NodeService::instance(), service);
    EXPECT_EQ(service->name(), QStringLiteral("NodeService"));
    service->release();
    // Once its last reference is gone the instance must read null, not point to the destroyed
    // node.
    EXPECT_EQ(NodeService::instance(), nullptr);
}

#include "node_test.moc"
