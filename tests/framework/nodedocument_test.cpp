// Node documents: the written format, typed attributes, the builder and the
// file and text loaders with their failures.
#include "framework/zunode.h"
#include "framework/zunodedocument.h"
#include "framework/zunodedocumentcheck.h"
#include "support/testboxes.h"
#include "support/testenv.h"
#include "testnodes.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QXmlStreamReader>
#include <csignal>
#include <functional>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>

using orvanta::test::TestNode;
using orvanta::test::TestTrackNode;
using orvanta::test::takeDestroyedNodes;

namespace {

class NodeDocument : public ::testing::Test
{
protected:
    // Brings the process-wide settings into a known state. Tests switch the tag mode and the
    // element tag, so both are set here and put back in TearDown, which also runs after a failed
    // assertion.
    void SetUp() override
    {
        // The DOM prints attributes in hash order; a fixed seed fixes it.
        qSetGlobalQHashSeed(0);
        // Loaders make nodes by class name, and a class that is not registered is skipped. Without
        // this call the documents of these tests would give no trees.
        orvanta::test::registerTestNodeClasses();
        setClassNameTags(false);
        setNodeElementTag(QStringLiteral("ZuNode"));
    }
    void TearDown() override
    {
        setClassNameTags(false);
        setNodeElementTag(QStringLiteral("ZuNode"));
        takeDestroyedNodes();
    }

    // root (TestNode) > track (TestTrack) > clip (TestClip), ids 1 to 3.
    TestNode* makeTree()
    {
        // Restarting the counter gives the nodes the fixed ids that the golden texts contain. It
        // also moves the counter back, so a test that cares about its value has to set it again
        // after this call.
        ZuNodeBase::setNextNodeId(1);
        auto* root = new TestNode;
        root->setName(QStringLiteral("Song"));
        root->setOwner(QStringLiteral("ann"));
        // The largest unsigned 64-bit value; a detour through a signed or a floating-point type
        // would change it.
        root->setOwnerId(18446744073709551615ull);
        root->setIndex(3);
        // Seven digits, one more than the writer keeps for this attribute: the text becomes
        // 0.123457. The start time below is written with as many digits as it needs to read back
        // exactly.
        root->level = 0.1234567;
        root->startSeconds = 1.0 / 3.0;
        root->count = -7;
        auto* track = new TestTrackNode;
        // Holds the characters XML has to escape in an attribute; the clip's name adds the double
        // quote.
        track->setName(QStringLiteral("Drums & <Bass>"));
        track->setSelected(true);
        track->setVersion(QStringLiteral("2.0"));
        auto* clip = new TestNode(QStringLiteral("TestClip"));
        clip->setName(QStringLiteral("Take \"1\""));
        clip->level = 44100;
        clip->startSeconds = 123.456789012345;
        root->addChild(track);
        track->addChild(clip);
        // Set last and over the whole tree, so that the three nodes carry the same date.
        root->setCreationDateAll(QDateTime(QDate(2015, 2, 28), QTime(13, 14, 15)));
        return root;
    }

    // Children first, because releasing a node does not release what hangs under it. Null is
    // accepted, so the result of a load can be passed without a check.
    static void destroy(ZuNode* node)
    {
        if (node) {
            node->removeChildren();
            node->release();
        }
    }

    // Builds the path without creating folders; where a name contains one, saveToFile has to make
    // it.
    static QString tempPath(const QString& name)
    {
        return orvanta::test::testHome() + QLatin1Char('/') + name;
    }

    // An unreadable file gives an empty array, so the comparison in the calling test fails rather
    // than this helper.
    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// A factory node that answers itself for its own class and its child of
// the element's name, reading the name through the DOM.
class Plug : public TestNode
{
public:
    Plug() : TestNode(QStringLiteral("Plug")) {}
    // A child node named "gain".
    TestNode* addGain()
    {
        auto* gain = new TestNode;
        gain->setName(QStringLiteral("gain"));
        addChild(gain);
        return gain;
    }
    // Never makes a node. The plug's own class answers with the plug itself, so the top element is
    // read into it; another class answers with an existing descendant of that class and name. Null
    // tells the builder to skip the element.
    ZuNode* createNode(const QDomElement& element, const QString& className) override
    {
        if (className == name())
            return this;
        // A missing properties element or name attribute gives an empty string here, not an error.
        const QString wanted = element.firstChildElement("properties").attribute("name");
        for (ZuNode* node : findChildren(className, true)) {
            // An empty name must match nothing, or an element without a name would be read into
            // the first unnamed node of its class.
            if (!wanted.isEmpty() && node->nodeName() == wanted)
                return node;
        }
        return nullptr;
    }
};

// Elements nested levels deep inside a node of the document.
QByteArray deepDocument(int levels, const char* open, const char* close)
{
    // The elements end up levels + 2 deep, because the root and the node around them count too.
    // With "<a>" and "</a>" a level takes seven bytes, so 30,000 levels make 210,000 bytes plus
    // the frame.
    return "<ZuDocument><ZuNode><properties className=\"TestNode\"/>" + QByteArray(open).repeated(levels)
           + QByteArray(close).repeated(levels) + "</ZuNode></ZuDocument>";
}

// Attributes n0="v" n1="v" ... of the count, each value the text given.
QByteArray attributeList(int count, const QByteArray& value = "1", char quote = '"')
{
    // Each attribute starts with a space, so the list can directly follow a tag name. The running
    // number keeps the names distinct, as XML forbids repeating one within a tag. The value goes
    // in unescaped and must not contain the quote used.
    QByteArray list;
    for (int i = 0; i < count; ++i)
        list += " n" + QByteArray::number(i) + "=" + quote + value + quote;
    return list;
}

// A test node whose properties element holds that many attributes more
// than its class name.
QByteArray wideDocument(int extra, const QByteArray& value = "1", char quote = '"')
{
    // The class name is an attribute as well, so the element holds extra + 1 of them. A document
    // exactly at the cap is therefore made with kMaxAttributes - 1.
    return "<ZuDocument><ZuNode><properties className=\"TestNode\"" + attributeList(extra, value, quote)
           + "/></ZuNode></ZuDocument>";
}

} // namespace

TEST_F(NodeDocument, WritesGoldenTextWithAndWithoutClassNameTags)
{
    // Saved files list attributes in the order they are written.
    const char* expectedOff =
        "<ZuDocument>\n"
        " <ZuNode>\n"
        "  <properties className=\"TestNode\" name=\"Song\" owner=\"ann\" index=\"3\" nodeID=\"1\" selected=\"0\" version=\"0.1.0\" ownerID=\"18446744073709551615\" creationDate=\"150228131415\" level=\"0.123457\" start=\"0.3333333333333333\" count=\"-7\"/>\n"
        "  <ZuNode>\n"
        "   <properties className=\"TestTrack\" name=\"Drums &amp; &lt;Bass&gt;\" owner=\"\" index=\"0\" nodeID=\"2\" selected=\"1\" version=\"2.0\" ownerID=\"0\" creationDate=\"150228131415\" level=\"0\" start=\"0\" count=\"0\"/>\n"
        "   <ZuNode>\n"
        "    <properties className=\"TestClip\" name=\"Take &quot;1&quot;\" owner=\"\" index=\"0\" nodeID=\"3\" selected=\"0\" version=\"0.1.0\" ownerID=\"0\" creationDate=\"150228131415\" level=\"44100\" start=\"123.456789012345\" count=\"0\"/>\n"
        "   </ZuNode>\n"
        "  </ZuNode>\n"
        " </ZuNode>\n"
        "</ZuDocument>\n";
    // The DOM prints in its own order (fixed here by the hash seed).
    const char* expectedOnDom =
        "<Song_Book>\n"
        " <TestNode>\n"
        "  <properties owner=\"ann\" creationDate=\"150228131415\" level=\"0.123457\" nodeID=\"1\" name=\"Song\" index=\"3\" ownerID=\"18446744073709551615\" start=\"0.3333333333333333\" count=\"-7\" selected=\"0\" className=\"TestNode\" version=\"0.1.0\"/>\n"
        "  <TestTrack>\n"
        "   <properties owner=\"\" creationDate=\"150228131415\" level=\"0\" nodeID=\"2\" name=\"Drums &amp; &lt;Bass>\" index=\"0\" ownerID=\"0\" start=\"0\" count=\"0\" selected=\"1\" className=\"TestTrack\" version=\"2.0\"/>\n"
        "   <TestClip>\n"
        "    <properties owner=\"\" creationDate=\"150228131415\" level=\"44100\" nodeID=\"3\" name=\"Take &quot;1&quot;\" index=\"0\" ownerID=\"0\" start=\"123.456789012345\" count=\"0\" selected=\"0\" className=\"TestClip\" version=\"0.1.0\"/>\n"
        "   </TestClip>\n"
        "  </TestTrack>\n"
        " </TestNode>\n"
        "</Song_Book>\n";

    TestNode* root = makeTree();
    const QString path = tempPath(QStringLiteral("golden/off.xml"));
    // The golden folder does not exist yet; saving creates it.
    ASSERT_TRUE(root->saveToFile(path, QString()));
    EXPECT_EQ(readAll(path), QByteArray(expectedOff));
    // The text made in memory and the saved file must be the same bytes.
    EXPECT_EQ(nodeDocumentText(root, QString()), QByteArray(expectedOff));

    // A type that is no XML name is made one, so the file reads back.
    setClassNameTags(true);
    // "Song Book" holds a space, which an element name may not, so the root element becomes
    // Song_Book.
    EXPECT_EQ(root->createDocument(QStringLiteral("Song Book")).toByteArray(kNodeDocumentIndent),
              QByteArray(expectedOnDom));
    // Derived from the first text, so the attribute order stays that of the writer and only the
    // tags change. The opening tags are told apart by the class name that follows them. The
    // closing tags look alike and are replaced as one block.
    const QByteArray expectedOn = QByteArray(expectedOff)
                                      .replace("ZuDocument", "Song_Book")
                                      .replace(" <ZuNode>\n  <properties className=\"TestNode\"",
                                               " <TestNode>\n  <properties className=\"TestNode\"")
                                      .replace("  <ZuNode>\n   <properties className=\"TestTrack\"",
                                               "  <TestTrack>\n   <properties className=\"TestTrack\"")
                                      .replace("   <ZuNode>\n    <properties className=\"TestClip\"",
                                               "   <TestClip>\n    <properties className=\"TestClip\"")
                                      .replace("   </ZuNode>\n  </ZuNode>\n </ZuNode>",
                                               "   </TestClip>\n  </TestTrack>\n </TestNode>");
    EXPECT_EQ(nodeDocumentText(root, QStringLiteral("Song Book")), expectedOn);

    // Both older outputs read back as the same tree.
    for (const QByteArray& old : {QByteArray(expectedOnDom), expectedOn}) {
        // The type passed is empty although the root element is Song_Book: without a type the
        // loader accepts the root's name as it is.
        ZuNode* copy = loadProjectFile(old, QString(), false);
        ASSERT_NE(copy, nullptr);
        // The original level is 0.1234567 and the copy's 0.123457, so equality here cannot rest on
        // comparing that value bit for bit.
        EXPECT_TRUE(copy->isEqualTo(root));
        destroy(copy);
    }
    setClassNameTags(false);
    // Turns the DOM's text into one with generic tags but still in hash order, to show that
    // reading does not depend on the order of the attributes.
    QByteArray hashOrdered = QByteArray(expectedOnDom).replace("Song_Book", "ZuDocument");
    for (const char* tag : {"TestNode", "TestTrack", "TestClip"})
        hashOrdered.replace(QByteArray("<") + tag + ">", "<ZuNode>").replace(QByteArray("</") + tag + ">", "</ZuNode>");
    ZuNode* copy = loadProjectFile(hashOrdered, QString(), false);
    ASSERT_NE(copy, nullptr);
    // Writing the tree again restores the fixed order, so a file in another order is brought into
    // line by its next save.
    EXPECT_EQ(nodeDocumentText(copy, QString()), QByteArray(expectedOff));
    destroy(copy);
    destroy(root);
}

TEST_F(NodeDocument, SameTreeGivesTheSameBytesWhateverTheHashSeed)
{
    TestNode* root = makeTree();
    // Adds a class with elements of its own, so that more than the common properties is compared.
    auto* notes = new orvanta::test::TestNotesNode;
    notes->notes = QStringList{"b", "a"};
    root->addChild(notes);
    QByteArray texts[2];
    const int seeds[] = {0, -1}; // -1: a new random seed
    for (int i = 0; i < 2; ++i) {
        qSetGlobalQHashSeed(seeds[i]);
        texts[i] = nodeDocumentText(root, QString());
    }
    // The seed belongs to the whole process; leaving it random would upset a later test that
    // compares the DOM's output.
    qSetGlobalQHashSeed(0);
    EXPECT_EQ(texts[0], texts[1]);
    // Guards against two failures that look equal because both texts are empty.
    EXPECT_FALSE(texts[0].isEmpty());
    destroy(root);
}

TEST_F(NodeDocument, RoundTripKeepsEveryProperty)
{
    for (bool tags : {false, true}) {
        setClassNameTags(tags);
        TestNode* root = makeTree();
        // The type contains a space and so differs from the element name written for it. The
        // loader is given the same type and has to accept the document all the same.
        const QByteArray text = root->createDocument(QStringLiteral("Media Project"))
                                    .toByteArray(kNodeDocumentIndent);
        ZuNode* copy = loadProjectFile(text, QStringLiteral("Media Project"), false);
        ASSERT_NE(copy, nullptr) << tags;
        EXPECT_TRUE(copy->isEqualTo(root)) << tags;
        // The static casts rely on the registered classes used here being TestNode or derived from
        // it.
        auto* track = static_cast<TestNode*>(copy->findChild(QStringLiteral("TestTrack")));
        ASSERT_NE(track, nullptr);
        auto* clip = static_cast<TestNode*>(track->findChild(QStringLiteral("TestClip")));
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(copy->ownerId(), 18446744073709551615ull);
        EXPECT_EQ(copy->creationDate(), QDateTime(QDate(2015, 2, 28), QTime(13, 14, 15)));
        EXPECT_EQ(track->nodeName(), QStringLiteral("Drums & <Bass>"));
        EXPECT_TRUE(track->selected());
        EXPECT_EQ(track->ownerNode(), copy);
        EXPECT_EQ(clip->startSeconds, 123.456789012345); // times read back exactly
        // An exact comparison is right here: 1/3 is written as 0.3333333333333333, which reads
        // back as the same double.
        EXPECT_EQ(static_cast<TestNode*>(copy)->startSeconds, 1.0 / 3.0);
        // The hook that follows loading must run once for a node, neither skipped for a nested one
        // nor repeated for each level above it.
        EXPECT_EQ(clip->afterLoadCalls, 1);
        destroy(copy);
        destroy(root);
    }
}

TEST_F(NodeDocument, TypedAttributeTexts)
{
    TestNode node;
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("e"));
    // The rows use one attribute of one element. Integers are written in full; doubles get six
    // significant digits unless a number of decimals is given, so 0.1234567 becomes 0.123457 and
    // 1234567 becomes 1.23457e+06. Three decimals give 0.500, and kExactDecimals gives the digits
    // needed to read the same value back.
    struct Case {
        const char* what;
        std::function<void()> write;
        // Given in UTF-8. The bytes EF BF BD are the replacement character, which takes the place
        // of U+0001, U+FFFE and a lone surrogate; a tab and a complete surrogate pair stay as they
        // are.
        const char* text;
    } cases[] = {
        {"int", [&] { node.writeIntAttribute(element, "a", -42); }, "-42"},
        {"long long", [&] { node.writeLongLongAttribute(element, "a", -9000000000ll); }, "-9000000000"},
        {"unsigned 64", [&] { node.writeInt64Attribute(element, "a", 18446744073709551615ull); }, "18446744073709551615"},
        {"string", [&] { node.writeStringAttribute(element, "a", "x y"); }, "x y"},
        {"string with characters XML refuses",
         [&] { node.writeStringAttribute(element, "a", QString::fromUtf16(u"a\x01" u"b\xFFFE" u"c\xD800" u"d\tok")); },
         "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD" "d\tok"},
        {"string with a surrogate pair", [&] { node.writeStringAttribute(element, "a", QString::fromUtf8("\xF0\x9F\x8E\xB5")); },
         "\xF0\x9F\x8E\xB5"},
        {"double 6 digits", [&] { node.writeDoubleAttribute(element, "a", 0.1234567); }, "0.123457"},
        {"double integral", [&] { node.writeDoubleAttribute(element, "a", 44100); }, "44100"},
        {"double large", [&] { node.writeDoubleAttribute(element, "a", 1234567); }, "1.23457e+06"},
        {"double fixed", [&] { node.writeDoubleAttribute(element, "a", 0.5, 3); }, "0.500"},
        {"double exact", [&] { node.writeDoubleAttribute(element, "a", 0.1, ZuNodeBase::kExactDecimals); }, "0.1"},
        {"double exact long", [&] { node.writeDoubleAttribute(element, "a", 2.0 / 3.0, ZuNodeBase::kExactDecimals); }, "0.6666666666666666"},
    };
    for (const Case& c : cases) {
        // Overwrites the text of the row before. Neighbouring rows expect different texts, so a
        // writer that did nothing would be noticed.
        c.write();
        EXPECT_EQ(element.attribute("a"), QString::fromUtf8(c.text)) << c.what;
    }
}

TEST_F(NodeDocument, TypedAttributeReads)
{
    TestNode node;
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("e"));
    // The default stands in for an absent attribute only. One that is present but unreadable gives
    // 0: letters, an empty text, and 2147483648, which is one more than an int can hold. The
    // smallest int, -2147483648, still reads.
    struct IntCase {
        const char* text; // null: attribute absent
        int defaultValue;
        int expected;
    } intCases[] = {
        {"17", 5, 17}, {"abc", 5, 0}, {nullptr, 5, 5}, {"", 5, 0},
        {"2147483648", 5, 0}, {"-2147483648", 5, std::numeric_limits<int>::min()},
    };
    for (const IntCase& c : intCases) {
        // Removed first, so that a row with a null text really tests an absent attribute and not
        // the text left by the row before.
        element.removeAttribute("a");
        if (c.text)
            element.setAttribute("a", c.text);
        EXPECT_EQ(node.readIntAttribute(element, "a", c.defaultValue), c.expected) << (c.text ? c.text : "absent");
    }
    // A minus sign must not wrap round: "-1" gives 0, not 18446744073709551615, even with a space
    // before it. One above the largest value gives 0 as well.
    struct UnsignedCase {
        const char* text;
        quint64 defaultValue;
        quint64 expected;
    } unsignedCases[] = {
        {"18446744073709551615", 1, 18446744073709551615ull}, {"-1", 1, 0}, {" -1", 1, 0},
        {"x", 1, 0}, {nullptr, 9, 9}, {"18446744073709551616", 1, 0},
    };
    for (const UnsignedCase& c : unsignedCases) {
        element.removeAttribute("a");
        if (c.text)
            element.setAttribute("a", c.text);
        EXPECT_EQ(node.readInt64Attribute(element, "a", c.defaultValue), c.expected) << (c.text ? c.text : "absent");
    }
    // Needs more than 32 bits for the first value. "1.5" is no integer and gives 0; it is not cut
    // to 1.
    struct LongCase {
        const char* text;
        qint64 defaultValue;
        qint64 expected;
    } longCases[] = {{"-9000000000", 1, -9000000000ll}, {"1.5", 1, 0}, {nullptr, -3, -3}};
    for (const LongCase& c : longCases) {
        element.removeAttribute("a");
        if (c.text)
            element.setAttribute("a", c.text);
        EXPECT_EQ(node.readLongLongAttribute(element, "a", c.defaultValue), c.expected) << (c.text ? c.text : "absent");
    }
    // Text that is no number gives 0, as with the integers, but the words for not-a-number and
    // infinity are treated like an absent attribute, so such a value cannot enter a node this way.
    struct DoubleCase {
        const char* text;
        double defaultValue;
        double expected;
    } doubleCases[] = {
        {"0.5", 1, 0.5}, {"1e3", 1, 1000}, {"abc", 1, 0}, {"", 1, 0},
        {"0.6666666666666666", 0, 2.0 / 3.0},
        {nullptr, 0.1234567, 0.123457}, // a missing default is rounded like the writer
        // Not a number and the infinities read as the default, as if missing.
        {"nan", 48000, 48000}, {"NaN", 2, 2}, {"inf", 2, 2}, {"-inf", 2, 2}, {"+INF", 0.1234567, 0.123457},
    };
    for (const DoubleCase& c : doubleCases) {
        element.removeAttribute("a");
        if (c.text)
            element.setAttribute("a", c.text);
        EXPECT_EQ(node.readDoubleAttribute(element, "a", c.defaultValue), c.expected) << (c.text ? c.text : "absent");
    }
    element.removeAttribute("a");
    EXPECT_EQ(node.readStringAttribute(element, "a", "dflt"), QStringLiteral("dflt"));
    // Present but empty is a value of its own and does not bring the default back.
    element.setAttribute("a", "");
    EXPECT_EQ(node.readStringAttribute(element, "a", "dflt"), QString());
    EXPECT_TRUE(ZuNode::hasAttribute(element, "a"));
    EXPECT_FALSE(ZuNode::hasAttribute(element, "b"));
}

TEST_F(NodeDocument, CommonPropertiesAndTheirReadDefaults)
{
    struct Case {
        const char* what;
        const char* properties; // attributes of the properties element
        // Gets the id the node was made with, since the counter is not reset here and the number
        // depends on what ran before.
        std::function<void(TestNode&, int constructedId)> check;
    } cases[] = {
        {"all absent", "className=\"TestNode\"", [](TestNode& n, int id) {
             // An absent index reads as -1, not as the 4 set beforehand. Selection and version
             // fall back too, whereas the id and the creation date keep what the node had.
             EXPECT_EQ(n.index(), -1);
             EXPECT_EQ(n.nodeId(), id);
             EXPECT_FALSE(n.selected());
             EXPECT_EQ(n.version(), QString());
             EXPECT_EQ(n.ownerId(), 0u);
             EXPECT_EQ(n.creationDate(), QDateTime(QDate(2001, 1, 1), QTime(1, 1)));
             EXPECT_EQ(n.nodeName(), QString());
         }},
        {"nodeID 0 keeps the constructed id", "className=\"X\" nodeID=\"0\"",
         [](TestNode& n, int id) { EXPECT_EQ(n.nodeId(), id); EXPECT_EQ(n.name(), QStringLiteral("X")); }},
        {"selected 2 is true", "selected=\"2\"", [](TestNode& n, int) { EXPECT_TRUE(n.selected()); }},
        {"selected text is false", "selected=\"yes\"", [](TestNode& n, int) { EXPECT_FALSE(n.selected()); }},
        {"date in the 2000s", "creationDate=\"240229235958\"", [](TestNode& n, int) {
             // The text is year, month, day, hour, minute and second with two digits each: 24 02
             // 29 23 59 58.
             EXPECT_EQ(n.creationDate(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
         }},
        {"date that is no date keeps the old one", "creationDate=\"991399999999\"", [](TestNode& n, int) {
             // Month 13 makes the text no date, and the node keeps the one it had.
             EXPECT_EQ(n.creationDate(), QDateTime(QDate(2001, 1, 1), QTime(1, 1)));
         }},
        {"own attributes", "level=\"0.25\" start=\"12.000000000001\" count=\"9\"", [](TestNode& n, int) {
             EXPECT_EQ(n.level, 0.25);
             EXPECT_EQ(n.startSeconds, 12.000000000001);
             EXPECT_EQ(n.count, 9);
         }},
    };
    for (const Case& c : cases) {
        QDomDocument document;
        ASSERT_TRUE(document.setContent(QStringLiteral("<ZuNode><properties %1/></ZuNode>").arg(c.properties)))
            << c.what;
        TestNode node;
        // These three values differ from the read defaults, so the checks can tell a property that
        // was reset from one that was left alone.
        node.setIndex(4);
        node.setSelected(true);
        node.setCreationDate(QDateTime(QDate(2001, 1, 1), QTime(1, 1)));
        // Taken before reading, which may replace the id.
        const int constructedId = node.nodeId();
        EXPECT_TRUE(node.readFromElement(document.documentElement(), nullptr)) << c.what;
        c.check(node, constructedId);
    }
}

TEST_F(NodeDocument, CreationDateReadsBackAsWritten)
{
    // The text keeps two digits of the year, and reading puts them into the 2000s. The first and
    // last rows are the two ends of the range that survives, 2000 to 2099.
    const QDateTime dates[] = {
        QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0)),
        QDateTime(QDate(2024, 2, 29), QTime(12, 30, 45)), // not a day of 1924 in Qt's reading
        QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)),
    };
    for (const QDateTime& date : dates) {
        TestNode node;
        node.setCreationDate(date);
        TestNode copy;
        ASSERT_TRUE(copy.readFromElement(node.toElement(), nullptr));
        EXPECT_EQ(copy.creationDate(), date) << date.toString().toStdString();
    }
    // A node without a valid date writes no attribute at all, so reading it back leaves the
    // reader's own date in place.
    TestNode undated;
    EXPECT_FALSE(undated.toElement().firstChildElement("properties").hasAttribute("creationDate"));
}

TEST_F(NodeDocument, ClassNameTagsChooseTheElementTag)
{
    ZuNode clip(QStringLiteral("ZuMediaClip"));
    // The braces matter: with round brackets this line would declare a function.
    ZuNode unnamed{QString()};
    struct Case {
        bool tags;
        ZuNode* node;
        const char* tag;
    } cases[] = {
        {false, &clip, "ZuNode"}, {true, &clip, "ZuMediaClip"}, {true, &unnamed, "ZuGenericPlug"},
    };
    // With class-name tags off, a node takes this tag whatever its class, so the first row's
    // expectation is changed below to match. With them on, a node without a class name still falls
    // back on it.
    setNodeElementTag(QStringLiteral("ZuGenericPlug"));
    cases[0].tag = "ZuGenericPlug";
    for (const Case& c : cases) {
        setClassNameTags(c.tags);
        EXPECT_EQ(c.node->toElement().tagName(), QString::fromLatin1(c.tag));
    }
}

TEST_F(NodeDocument, MalformedOrForeignDocumentsFailAndLoseNothing)
{
    struct Case {
        const char* what;
        const char* text;
        // Tells malformed XML, which shows a box when asked, from well-formed XML that merely
        // holds no usable node.
        bool parses;
    } cases[] = {
        {"malformed XML", "<ZuDocument><ZuNode><properties className=\"TestNode\"/></ZuDocument>", false},
        {"empty text", "", false},
        {"not XML at all", "\x01\x02 binary", false},
        {"wrong root content", "<ZuDocument><Other><properties className=\"TestNode\"/></Other></ZuDocument>", true},
        {"node without properties", "<ZuDocument><ZuNode><child/></ZuNode></ZuDocument>", true},
        {"empty class name", "<ZuDocument><ZuNode><properties className=\"\"/></ZuNode></ZuDocument>", true},
        {"unknown class", "<ZuDocument><ZuNode><properties className=\"Nope\"/></ZuNode></ZuDocument>", true},
        {"empty root", "<ZuDocument/>", true},
    };
    for (const Case& c : cases) {
        const QByteArray text(c.text);
        TestNode* root = makeTree();
        // The reference for the check at the end of the round: after the readers and loaders below
        // have failed, the tree must still print the same text.
        const QByteArray printedBefore = root->createDocument(QString()).toByteArray();

        // Quiet loaders: no box, null result.
        EXPECT_EQ(root->loadFromText(nullptr, text, QString(), false), nullptr) << c.what;
        EXPECT_EQ(loadProjectFile(text, QString(), false), nullptr) << c.what;

        // Readers into an existing node leave it as it was.
        const QString path = tempPath(QStringLiteral("bad.xml"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        // Closed before the readers open the path, so that the buffered text is in the file.
        file.close();
        EXPECT_FALSE(root->readFile(path, QString())) << c.what;
        EXPECT_EQ(root->loadFromFile(nullptr, path, QString(), false), nullptr) << c.what;
        QDomDocument document;
        if (document.setContent(text)) {
            EXPECT_FALSE(root->readFromDocument(document)) << c.what;
            // The old children may go only once the new tree has been built; a document that gives
            // no tree must leave them linked.
            EXPECT_FALSE(root->replaceChildren(document)) << c.what;
            EXPECT_EQ(root->createChildren(nullptr, document), nullptr) << c.what;
        }
        EXPECT_EQ(root->createDocument(QString()).toByteArray(), printedBefore) << c.what;

        // Asked to, a parse failure shows one warning box.
        if (!c.parses) {
            // The answer is queued before the call that shows the box.
            orvanta::test::answerNextBox(QMessageBox::Ok);
            EXPECT_EQ(root->loadFromText(nullptr, text, QString(), true), nullptr);
            orvanta::test::answerNextBox(QMessageBox::Ok);
            EXPECT_EQ(loadProjectFile(text, QString(), true), nullptr);
            const QList<ZuBoxRequest> boxes = orvanta::test::shownBoxes();
            // Protects the index below. The list also holds the boxes of earlier rows, so this
            // row's two are the last ones.
            ASSERT_GE(boxes.size(), 2) << c.what;
            const ZuBoxRequest& load = boxes[boxes.size() - 2];
            EXPECT_EQ(load.title, QStringLiteral("Load document error"));
            EXPECT_EQ(load.text, QStringLiteral("Can't read this file, unknown document type."));
            EXPECT_EQ(load.buttons, int(QMessageBox::Ok));
            // The two loaders report the same failure under different titles.
            EXPECT_EQ(boxes.last().title, QStringLiteral("Error loading project!"));
        }
        destroy(root);
    }
}

TEST_F(NodeDocument, ReadFromElementWithoutPropertiesKeepsChildren)
{
    TestNode* root = makeTree();
    QDomDocument document;
    QDomElement bare = document.createElement(QStringLiteral("ZuNode"));
    // Without a properties element there is nothing to read, and the refusal has to come before
    // anything is changed. A null element is refused the same way.
    EXPECT_FALSE(root->readFromElement(bare, nullptr));
    EXPECT_FALSE(root->readFromElement(QDomElement(), nullptr));
    EXPECT_EQ(root->descendantCount(), 2);
    EXPECT_EQ(root->nodeName(), QStringLiteral("Song"));
    destroy(root);
}

TEST_F(NodeDocument, MissingOrEmptyFilesFailQuietly)
{
    TestNode root;
    const QString empty = tempPath(QStringLiteral("empty.xml"));
    QFile file(empty);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    for (const QString& path : {tempPath(QStringLiteral("missing.xml")), empty}) {
        // Asks for a box, yet none is expected below. This differs from an empty text handed to
        // loadFromText, which does show one.
        EXPECT_EQ(root.loadFromFile(nullptr, path, QString(), true), nullptr);
        EXPECT_FALSE(root.readFile(path, QString()));
    }
    EXPECT_TRUE(orvanta::test::shownBoxes().isEmpty());
}

TEST_F(NodeDocument, UnknownClassesAreSkippedWithTheirSubtree)
{
    // One child of an unknown class with a known one beneath it, one usable child, one without a
    // class, and one under a foreign tag that names a class.
    const QByteArray text =
        "<ZuDocument><ZuNode><properties className=\"TestNode\" name=\"top\"/>"
        "<ZuNode><properties className=\"Nope\" name=\"lost\"/>"
        "<ZuNode><properties className=\"TestNode\" name=\"under lost\"/></ZuNode></ZuNode>"
        "<ZuNode><properties className=\"TestClip\" name=\"kept\"/></ZuNode>"
        "<ZuNode><properties name=\"no class\"/></ZuNode>"
        "<other><properties className=\"TestNode\" name=\"not a node tag\"/></other>"
        "</ZuNode></ZuDocument>";
    // An element of another tag counts as a node when its properties name a
    // class, with or without class-name tags.
    for (bool tags : {false, true}) {
        setClassNameTags(tags);
        ZuNode* top = loadProjectFile(text, QString(), false);
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->childNames(QString()), (QStringList{"kept", "not a node tag"})) << tags;
        // Two descendants show that the node beneath the unknown class went with it and was not
        // moved up to the top node.
        EXPECT_EQ(top->descendantCount(), 2) << tags;
        destroy(top);
    }
}

TEST_F(NodeDocument, NestingDepthIsLimited)
{
    // A chain of nodes in which each holds the next; depth counts the top node but not the
    // document's root.
    auto nested = [](int depth) {
        QByteArray text = "<ZuDocument>";
        for (int i = 0; i < depth; ++i)
            text += "<ZuNode><properties className=\"TestNode\"/>";
        for (int i = 0; i < depth; ++i)
            text += "</ZuNode>";
        return text + "</ZuDocument>";
    };
    ZuNode* deepest = loadProjectFile(nested(kMaxNodeDepth), QString(), false);
    ASSERT_NE(deepest, nullptr);
    // A chain at the limit is accepted whole: the top node plus kMaxNodeDepth - 1 below it.
    EXPECT_EQ(deepest->descendantCount(), kMaxNodeDepth - 1);
    destroy(deepest);
    // Clears the record, so that the check at the end sees the refused documents alone.
    takeDestroyedNodes();

    TestNode holder;
    // One level over the limit, and far beyond it.
    for (int depth : {kMaxNodeDepth + 1, 5000}) {
        EXPECT_EQ(loadProjectFile(nested(depth), QString(), false), nullptr) << depth;
        QDomDocument document;
        // The DOM itself parses both depths, so the refusals that follow come from the node
        // builder.
        ASSERT_TRUE(document.setContent(nested(depth)));
        EXPECT_EQ(createNodeTree(document, &holder), nullptr) << depth;
        EXPECT_FALSE(holder.replaceChildren(document)) << depth;
        // A refused document must not leave the top of its tree linked into the holder.
        EXPECT_EQ(holder.childCount(), 0) << depth;
    }
    EXPECT_TRUE(takeDestroyedNodes().isEmpty()); // nothing was built and dropped
}

TEST_F(NodeDocument, NodeIdCounterNeverMovesBack)
{
    auto documentWithIds = [](int top, int child) {
        return QStringLiteral("<ZuDocument><ZuNode><properties className=\"TestNode\" nodeID=\"%1\"/>"
                              "<ZuNode><properties className=\"TestNode\" nodeID=\"%2\"/></ZuNode>"
                              "</ZuNode></ZuDocument>").arg(top).arg(child).toUtf8();
    };
    // Making two nodes takes two numbers first: from 10 the counter goes to 12, and only a larger
    // id in the document moves it on, so 50 and 70 give 70 + 1 = 71. From 500 it stays at 502.
    // Past the largest int it cannot go and stops there.
    struct Case {
        const char* what;
        int counterBefore;
        int topId;
        int childId;
        int counterAfter;
    } cases[] = {
        {"larger ids move it past the largest", 10, 50, 70, 71},
        // Making the two nodes takes two ids in any case.
        {"smaller ids leave it", 500, 50, 70, 502},
        {"absent ids leave it", 10, 0, 0, 12},
        {"negative ids leave it", 10, -5, -6, 12},
        {"the largest id saturates", 10, std::numeric_limits<int>::max(), 3,
         std::numeric_limits<int>::max()},
    };
    for (const Case& c : cases) {
        ZuNodeBase::setNextNodeId(c.counterBefore);
        ZuNode* top = loadProjectFile(documentWithIds(c.topId, c.childId), QString(), false);
        ASSERT_NE(top, nullptr) << c.what;
        EXPECT_EQ(ZuNodeBase::nextNodeId(), c.counterAfter) << c.what;
        // An id of 0 means none, so that node keeps the one it was made with. A negative id is
        // taken over by the node even though the counter ignores it.
        if (c.topId != 0) {
            EXPECT_EQ(top->nodeId(), c.topId) << c.what;
        }
        destroy(top);
    }

    // A copy keeps its original's ids and leaves the counter where it was.
    ZuNodeBase::setNextNodeId(300);
    TestNode* original = makeTree(); // ids 1 to 3
    // Set a second time because makeTree restarts the counter at 1.
    ZuNodeBase::setNextNodeId(300);
    ZuNode* copy = original->clone(nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->nodeId(), 1);
    EXPECT_EQ(ZuNodeBase::nextNodeId(), 303); // three nodes made, none moved it back
    destroy(copy);
    destroy(original);
    // Leaves later tests with a counter well away from the small ids used here.
    ZuNodeBase::setNextNodeId(1000);
}

TEST_F(NodeDocument, ReplaceChildrenTakesOverTheTopNodesChildren)
{
    const QByteArray text =
        "<ZuDocument><ZuNode><properties className=\"TestNode\" name=\"other top\"/>"
        "<ZuNode><properties className=\"TestNode\" name=\"x\"/></ZuNode>"
        "<ZuNode><properties className=\"TestTrack\" name=\"y\"/>"
        "<ZuNode><properties className=\"TestClip\" name=\"y1\"/></ZuNode></ZuNode>"
        "<ZuNode><properties className=\"TestNode\" name=\"z\"/></ZuNode>"
        "</ZuNode></ZuDocument>";
    TestNode* root = makeTree();
    QDomDocument document;
    ASSERT_TRUE(document.setContent(text));
    // Builds the document's tree, moves the children of its top node under root and drops that top
    // node.
    EXPECT_TRUE(root->replaceChildren(document));
    EXPECT_EQ(root->childNames(QString()), (QStringList{"x", "y", "z"}));
    for (ZuNode* child : root->children())
        EXPECT_EQ(child->ownerNode(), root);
    EXPECT_EQ(root->nodeName(), QStringLiteral("Song")); // own properties kept
    // Counts x, y, z and y1: the grandchild came along with y.
    EXPECT_EQ(root->descendantCount(), 4);
    // The old clip and track go first, bottom-up, and then the document's own top node once its
    // children have been moved out.
    EXPECT_EQ(takeDestroyedNodes(), (QStringList{"Take \"1\"", "Drums & <Bass>", "other top"}));

    // readFile does the same from a file.
    const QString path = tempPath(QStringLiteral("replace.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    TestNode target;
    // The document's root is ZuDocument, not the type given here, and the file is read all the
    // same.
    EXPECT_TRUE(target.readFile(path, QStringLiteral("Anything")));
    EXPECT_EQ(target.childNames(QString()), (QStringList{"x", "y", "z"}));
    target.removeChildren();
    destroy(root);
}

TEST_F(NodeDocument, ReadFromDocumentNeedsTheSameClass)
{
    TestNode* source = makeTree();
    QDomDocument document = source->createDocument(QString());
    TestNode* same = makeTree();
    same->setName(QStringLiteral("before"));
    EXPECT_TRUE(same->readFromDocument(document));
    EXPECT_EQ(same->nodeName(), QStringLiteral("Song"));
    // There was one child before, so zero means that the old children were dropped as well as that
    // the document's were not built.
    EXPECT_EQ(same->childCount(), 0); // properties only

    TestTrackNode other;
    other.addChild(new TestNode);
    // The document's top is a TestNode, not a TestTrack. The class is compared before anything is
    // touched, as the child counted below is still there.
    EXPECT_FALSE(other.readFromDocument(document));
    EXPECT_EQ(other.childCount(), 1);
    other.removeChildren();
    destroy(same);
    destroy(source);
}

TEST_F(NodeDocument, FactoryNodeReadsIntoExistingNodes)
{
    Plug plug;
    TestNode* gain = plug.addGain();
    const QByteArray text =
        "<ZuDocument><ZuNode><properties className=\"Plug\" name=\"plug\" count=\"1\"/>"
        "<ZuNode><properties className=\"TestNode\" name=\"gain\" level=\"0.75\"/></ZuNode>"
        "<ZuNode><properties className=\"TestNode\" name=\"absent\"/></ZuNode>"
        "</ZuNode></ZuDocument>";
    // The plug serves as the factory as well. Its createNode answers with itself for the top
    // element, hence the same pointer as the result.
    EXPECT_EQ(plug.loadFromText(&plug, text, QString(), false), &plug);
    EXPECT_EQ(plug.count, 1);
    // Read through the pointer obtained before loading: the existing child was filled, not
    // replaced. For "absent" the factory found no node and the element was passed over.
    EXPECT_EQ(gain->level, 0.75);
    EXPECT_EQ(plug.childCount(), 1); // nothing created, nothing removed
    plug.removeChildren();
}

TEST_F(NodeDocument, CompareCloneAndMerge)
{
    TestNode* root = makeTree();
    TestNode* twin = makeTree();
    EXPECT_TRUE(root->isEqualTo(twin));
    EXPECT_FALSE(root->isEqualTo(nullptr));
    // A change in a child alone makes the trees differ, so the comparison goes below the top node.
    twin->children().first()->setIndex(5);
    EXPECT_FALSE(root->isEqualTo(twin));

    TestNode parent;
    // Given a parent, clone also links the copy into its child list, so the parent's
    // removeChildren is what frees it.
    ZuNode* copy = root->clone(&parent);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->cloneSource(), root);
    EXPECT_EQ(copy->ownerNode(), &parent);
    EXPECT_EQ(parent.children(), QList<ZuNode*>{copy});
    EXPECT_TRUE(copy->isEqualTo(root));
    parent.removeChildren();

    ZuNode unknown(QStringLiteral("Unregistered"));
    // A copy is made by class name, so a class without registration gives null.
    EXPECT_EQ(unknown.clone(nullptr), nullptr);

    // Merge adds the children of indexes this node lacks, without their children.
    TestNode merged;
    auto* existing = new TestNode;
    existing->setIndex(0);
    merged.addChild(existing);
    // The index decides what is missing: merged has a child with index 0, and twin's has 5, so it
    // is copied over.
    EXPECT_TRUE(merged.mergeMissingChildren(twin)); // twin's child has index 5
    EXPECT_EQ(merged.childCount(), 2);
    ZuNode* added = merged.findChildByIndex(5);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->nodeName(), QStringLiteral("Drums & <Bass>"));
    EXPECT_EQ(added->childCount(), 0);
    EXPECT_FALSE(merged.mergeMissingChildren(nullptr));
    TestNode withUnknown;
    auto* stranger = new ZuNode(QStringLiteral("Unregistered"));
    stranger->setIndex(9);
    withUnknown.addChild(stranger);
    // The missing child is of a class that cannot be made, so the merge reports failure.
    EXPECT_FALSE(merged.mergeMissingChildren(&withUnknown));
    withUnknown.removeChildren();
    merged.removeChildren();
    destroy(twin);
    destroy(root);
}

TEST_F(NodeDocument, SaveToFileCreatesFoldersAndReplacesAtomically)
{
    TestNode* root = makeTree();
    // An empty path is refused, not taken as some default file.
    EXPECT_FALSE(root->saveToFile(QString(), QString()));

    const QString path = tempPath(QStringLiteral("new/deeper/song.xml"));
    ASSERT_TRUE(root->saveToFile(path, QString()));
    // Nothing is linked: with a null factory the loaded tree is separate from root and has to be
    // destroyed on its own.
    ZuNode* loaded = root->loadFromFile(nullptr, path, QString(), false);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->isEqualTo(root));
    destroy(loaded);
    EXPECT_EQ(QDir(tempPath(QStringLiteral("new/deeper"))).entryList(QDir::Files),
              QStringList{"song.xml"}); // no temporary left behind

    // A write that fails half-way keeps the old file whole.
    const QByteArray old = readAll(path);
    // A node takes more than a hundred bytes of text, so 200 of them go far beyond the 1024 bytes
    // allowed below and the write breaks off in the middle.
    for (int i = 0; i < 200; ++i)
        root->addChild(new TestNode);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Exceeding the file size limit raises SIGXFSZ, which ends the process by default. While it is
    // ignored, the write returns an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Lowers the soft limit only; the hard one stays, so the old value can be set again without
    // special rights.
    small.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool saved_ = root->saveToFile(path, QString());
    // Restored before the checks, because the limit holds for whatever this process writes, a test
    // report included.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(saved_);
    // The new text must not have gone straight into the target, or the old content would have been
    // cut short.
    EXPECT_EQ(readAll(path), old);

    // A folder in the way fails and stays.
    const QString folder = tempPath(QStringLiteral("new/deeper"));
    EXPECT_FALSE(root->saveToFile(folder, QString()));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    destroy(root);
}

TEST_F(NodeDocument, StreamingAndDomBuildTheSameTree)
{
    struct Case {
        const char* what;
        // The mode matters for what may stand before the top node. With class-name tags, a comment
        // or text in front of it gives no tree; with the generic tag, another element in front of
        // it is passed over.
        bool tags;
        // The shapes differ in where the properties element stands: after a child node, twice in
        // one node, or inside an element that belongs to the class. Neither a second one nor one
        // inside a note makes a further node.
        QByteArray text;
        int descendants; // -1: no tree
    } cases[] = {
        {"own elements, direct attributes, text", false,
         "<ZuDocument><ZuNode noteCount=\"2\"><properties className=\"TestNotes\" zeta=\"z\" alpha=\"a\"/>"
         "<note text=\"one\"/><note text=\"two\"/><memo>hello &amp; bye</memo>"
         "<ZuNode><properties className=\"TestClip\" name=\"c\"/></ZuNode></ZuNode></ZuDocument>",
         1},
        {"properties after a child node", false,
         "<ZuDocument><ZuNode><ZuNode><properties className=\"TestClip\" name=\"early\"/></ZuNode>"
         "<properties className=\"TestNode\" name=\"top\"/>"
         "<ZuNode><properties className=\"TestNode\" name=\"late\"/></ZuNode></ZuNode></ZuDocument>",
         2},
        {"other tag made a node by its class", false,
         "<ZuDocument><ZuNode><properties className=\"TestNode\"/><Other><x/><properties className=\"TestClip\" "
         "name=\"other\"/></Other></ZuNode></ZuDocument>",
         1},
        {"class name tags", true,
         "<ZuDocument>\n <TestNotes noteCount=\"1\"><properties className=\"TestNotes\"/><note text=\"n\"/>"
         "<TestClip><properties className=\"TestClip\"/><memo>m</memo></TestClip></TestNotes>\n</ZuDocument>",
         1},
        {"class name tags after a comment", true,
         "<ZuDocument><!-- c --><TestNode><properties className=\"TestNode\"/></TestNode></ZuDocument>", -1},
        {"class name tags after text", true,
         "<ZuDocument>text<TestNode><properties className=\"TestNode\"/></TestNode></ZuDocument>", -1},
        {"second properties element", false,
         "<ZuDocument><ZuNode><properties className=\"TestNode\" name=\"a\"/>"
         "<properties className=\"TestClip\" name=\"b\"/></ZuNode></ZuDocument>",
         0},
        {"own element holding a properties element", false,
         "<ZuDocument><ZuNode><properties className=\"TestNotes\"/><note text=\"x\"><properties className=\"\"/>"
         "</note></ZuNode></ZuDocument>",
         0},
        {"node tag without a class is skipped", false,
         "<ZuDocument><ZuNode><properties className=\"TestNode\"/><ZuNode><x/></ZuNode>"
         "<ZuNode><properties className=\"\"/><ZuNode><properties className=\"TestNode\"/></ZuNode></ZuNode>"
         "<ZuNode><properties className=\"TestClip\"/></ZuNode></ZuNode></ZuDocument>",
         1},
        {"top after another element", false,
         "<ZuDocument><x/><ZuNode><properties className=\"TestNode\"/></ZuNode></ZuDocument>", 0},
        {"top without properties", false, "<ZuDocument><ZuNode><x/></ZuNode></ZuDocument>", -1},
    };
    for (const Case& c : cases) {
        setClassNameTags(c.tags);
        QDomDocument document;
        ASSERT_TRUE(document.setContent(c.text)) << c.what;
        // Nodes without an id keep the one they were made with.
        ZuNodeBase::setNextNodeId(1);
        ZuNode* fromDom = createNodeTree(document, nullptr);
        // Both builders start from the same counter. Otherwise nodes without an id would be
        // numbered differently and the texts compared below could not match.
        ZuNodeBase::setNextNodeId(1);
        ZuNode* streamed = loadProjectFile(c.text, QString(), false);
        // Both builders are held to the table separately, so that they cannot pass by being wrong
        // in the same way.
        ASSERT_EQ(fromDom != nullptr, c.descendants >= 0) << c.what;
        ASSERT_EQ(streamed != nullptr, c.descendants >= 0) << c.what;
        if (streamed) {
            EXPECT_EQ(streamed->descendantCount(), c.descendants) << c.what;
            EXPECT_TRUE(streamed->isEqualTo(fromDom)) << c.what;
            // Writes both trees in addition to comparing them, which also covers what a class adds
            // to its element.
            EXPECT_EQ(nodeDocumentText(streamed, QString()), nodeDocumentText(fromDom, QString())) << c.what;
        }
        destroy(fromDom);
        destroy(streamed);
    }

    // What the classes read through the DOM arrives, and is written back.
    auto* notes = static_cast<orvanta::test::TestNotesNode*>(loadProjectFile(cases[0].text, QString(), false));
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->notes, (QStringList{"one", "two"}));
    EXPECT_EQ(notes->memo, QStringLiteral("hello & bye"));
    EXPECT_EQ(notes->direct, QStringLiteral("z"));
    // Comes from the node element itself, not from its properties, so the class must be handed the
    // whole element.
    EXPECT_EQ(notes->countOnElement, 2);
    const QByteArray written = nodeDocumentText(notes, QString());
    EXPECT_TRUE(written.contains("<ZuNode noteCount=\"2\">")) << written.constData();
    // The extra attributes follow the usual ones with alpha before zeta, although the input had
    // them the other way round.
    EXPECT_TRUE(written.contains("count=\"0\" alpha=\"first by name\" zeta=\"z\"/>")) << written.constData();
    EXPECT_TRUE(written.contains("<note text=\"one\"/>\n  <note text=\"two\"/>\n  <memo>hello &amp; bye</memo>"))
        << written.constData();
    destroy(notes);
}

// A carriage return in a class's own text reads back as one, however often
// the document is written and read again.
TEST_F(NodeDocument, CarriageReturnInTextReadsBackAsOne)
{
    setClassNameTags(false);
    // The carriage returns are written as character references, since an XML reader turns a bare
    // one, alone or before a line feed, into a line feed.
    const QByteArray text = "<ZuDocument><ZuNode><properties className=\"TestNotes\"/>"
                            "<memo>one&#13;\ntwo&#13;</memo></ZuNode></ZuDocument>";
    const QString memo = QStringLiteral("one\r\ntwo\r");
    auto* notes = static_cast<orvanta::test::TestNotesNode*>(loadProjectFile(text, QString(), false));
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->memo, memo);
    const QByteArray written = nodeDocumentText(notes, QString());
    // The carriage returns go out as references again, while the line feed between the lines can
    // stay as it is.
    EXPECT_TRUE(written.contains("<memo>one&#13;\ntwo&#13;</memo>")) << written.constData();
    auto* again = static_cast<orvanta::test::TestNotesNode*>(loadProjectFile(written, QString(), false));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->memo, memo);
    // Comparing the second text with the first shows that a further round changes nothing.
    EXPECT_EQ(nodeDocumentText(again, QString()), written);
    destroy(notes);
    destroy(again);
}

TEST_F(NodeDocument, StreamingMatchesTheDomOnGeneratedDocuments)
{
    // Odd shapes at random (fixed seed): properties anywhere or twice, other
    // tags, elements and text around the nodes, classes known and unknown.
    std::mt19937 random(17);
    // A number from 0 to n - 1. The remainder is used because the standard fixes the sequence of
    // mt19937 but not that of its distributions.
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // The node tag is listed twice and so comes up in two of six picks. "properties" is among the
    // tags too, which gives such elements content of their own.
    const char* tags[] = {"ZuNode", "ZuNode", "TestNode", "TestClip", "other", "properties"};
    const char* classes[] = {"TestNode", "TestClip", "", "Nope"};
    std::function<QByteArray(int)> element = [&](int depth) {
        const QByteArray tag = tags[pick(6)];
        QByteArray text = "<" + tag + ">";
        // Keeps the recursion finite in practice. Up to depth 5 an element has 0 to 4 parts, below
        // that 0 or 1. Since two of six kinds of part recurse, a deeper level follows with a
        // chance of 1/2 * 1/3 = 1/6.
        const int parts = depth > 5 ? pick(2) : pick(5);
        for (int i = 0; i < parts; ++i) {
            switch (pick(6)) {
            case 0:
            case 1:
                // Four classes are drawn with equal chance and two of them, the empty and the
                // unknown one, give no node, so refused and accepted nodes mix within one
                // document.
                text += "<properties className=\"" + QByteArray(classes[pick(4)]) + "\" name=\"n"
                        + QByteArray::number(pick(100)) + "\" level=\"0.5\"/>";
                break;
            case 2:
            case 3:
                text += element(depth + 1);
                break;
            case 4:
                text += pick(2) ? "text" : "<!-- c -->";
                break;
            default:
                text += "\n  ";
                break;
            }
        }
        return text + "</" + tag + ">";
    };
    int built = 0;
    for (int round = 0; round < 400; ++round) {
        QByteArray text = "<ZuDocument>";
        // One to three parts under the root, each an element in three of four cases and otherwise
        // a comment, so the top node may have something before it or be absent.
        for (int i = pick(3); i >= 0; --i)
            text += pick(4) ? element(0) : QByteArray("<!-- c -->");
        text += "</ZuDocument>";
        setClassNameTags(pick(2));
        QDomDocument document;
        // The generator closes what it opens, so a document that does not parse is a mistake in
        // this test and not a case to compare.
        ASSERT_TRUE(document.setContent(text)) << text.constData();
        // Reset before both builders, so that nodes without an id get the same numbers in both
        // trees.
        ZuNodeBase::setNextNodeId(1);
        ZuNode* fromDom = createNodeTree(document, nullptr);
        ZuNodeBase::setNextNodeId(1);
        ZuNode* streamed = loadProjectFile(text, QString(), false);
        // The builders have to agree on the refusal as well as on the result, and the document is
        // printed when they do not.
        ASSERT_EQ(streamed != nullptr, fromDom != nullptr) << text.constData();
        if (streamed) {
            ++built;
            EXPECT_EQ(nodeDocumentText(streamed, QString()), nodeDocumentText(fromDom, QString()))
                << text.constData();
        }
        destroy(fromDom);
        destroy(streamed);
    }
    EXPECT_GT(built, 40); // the table reaches the builders, not just the refusals
}

TEST_F(NodeDocument, DeepOrSpecialInputIsRefusedBeforeAnythingIsBuilt)
{
    // 30,000 levels: about 210 KB, far past the stack of a recursive parser.
    constexpr int kHostileDepth = 30000;
    // Three ways to be deep: foreign elements, node tags without properties, and elements that are
    // never closed, where the refusal cannot wait for an end tag.
    const QByteArray deepElements = deepDocument(kHostileDepth, "<a>", "</a>");
    const QByteArray deepNodes = deepDocument(kHostileDepth, "<ZuNode>", "</ZuNode>");
    const QByteArray unclosed = QByteArray("<a>").repeated(kHostileDepth);
    EXPECT_GT(deepElements.size(), 200000);
    // The element limit counts every element from the root down.
    const int ownLevels = kMaxElementDepth - 2;
    // The root and the node add two levels, so this document reaches kMaxElementDepth exactly and
    // the next one goes one beyond it.
    const QByteArray deepest = deepDocument(ownLevels, "<a>", "</a>");
    const QByteArray oneTooDeep = deepDocument(ownLevels + 1, "<a>", "</a>");
    ZuNode* accepted = loadProjectFile(deepest, QString(), false);
    ASSERT_NE(accepted, nullptr);
    destroy(accepted);
    takeDestroyedNodes();

    for (bool tags : {false, true}) {
        setClassNameTags(tags);
        for (const QByteArray& text : {deepElements, deepNodes, unclosed, oneTooDeep}) {
            const QString path = tempPath(QStringLiteral("deep.xml"));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text);
            file.close();
            TestNode* root = makeTree();
            // Taken before the loaders run and compared after readFile, which would replace the
            // children of this very tree.
            const QByteArray before = nodeDocumentText(root, QString());
            EXPECT_EQ(loadProjectFile(text, QString(), false), nullptr);
            EXPECT_EQ(root->loadFromText(nullptr, text, QString(), false), nullptr);
            EXPECT_EQ(root->loadFromFile(nullptr, path, QString(), false), nullptr);
            EXPECT_FALSE(root->readFile(path, QString()));
            EXPECT_EQ(nodeDocumentText(root, QString()), before);
            EXPECT_TRUE(takeDestroyedNodes().isEmpty()); // nothing was built and dropped
            // Boxes add up over the rounds, so the count from before the call is needed to see
            // that exactly one was shown.
            const int boxesBefore = orvanta::test::shownBoxes().size();
            orvanta::test::answerNextBox(QMessageBox::Ok);
            EXPECT_EQ(loadProjectFile(text, QString(), true), nullptr);
            EXPECT_EQ(orvanta::test::shownBoxes().size(), boxesBefore + 1);
            destroy(root);
            takeDestroyedNodes();
        }
    }

    // Into existing nodes: a refusal found at the end changes nothing.
    Plug plug;
    TestNode* gain = plug.addGain();
    // The plug and its gain come first and are in order; the elements that are too deep follow at
    // the end. Filling the nodes while reading would leave 5 and 0.75 behind.
    const QByteArray lateFault =
        "<ZuDocument><ZuNode><properties className=\"Plug\" name=\"plug\" count=\"5\"/>"
        "<ZuNode><properties className=\"TestNode\" name=\"gain\" level=\"0.75\"/></ZuNode>"
        + QByteArray("<a>").repeated(kMaxElementDepth) + QByteArray("</a>").repeated(kMaxElementDepth)
        + "</ZuNode></ZuDocument>";
    EXPECT_EQ(plug.loadFromText(&plug, lateFault, QString(), false), nullptr);
    // Both values are still those from construction, so the whole text was checked before the
    // first node was touched.
    EXPECT_EQ(plug.count, 0);
    EXPECT_EQ(gain->level, 0.0);
    plug.removeChildren();

    // Paths that are no regular file fail at once: a FIFO would block.
    const QString fifo = tempPath(QStringLiteral("pipe.xml"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString device = tempPath(QStringLiteral("zero.xml"));
    // A link to an endless device: reading it to the end would never finish, and it is the link's
    // target that has to be examined.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    TestNode target;
    const int boxesBefore = orvanta::test::shownBoxes().size();
    // The third path is a folder, which is no regular file either.
    for (const QString& path : {fifo, device, orvanta::test::testHome()}) {
        EXPECT_EQ(target.loadFromFile(nullptr, path, QString(), true), nullptr) << qPrintable(path);
        EXPECT_FALSE(target.readFile(path, QString())) << qPrintable(path);
    }
    // The loader was asked to show a box, but a path it cannot read as a file fails without one,
    // like a missing file.
    EXPECT_EQ(orvanta::test::shownBoxes().size(), boxesBefore);
}

// Elements over the attribute cap, and texts whose tags the byte scan
// cannot see as the XML reader would (other encodings, declared entities
// and attribute lists), are refused before the reader parses a tag, with
// the reader's usual failure; markup that only looks like attributes
// (values, comments, sections, instructions) does not count.
TEST_F(NodeDocument, WideElementsAreRefusedBeforeTheReaderParsesThem)
{
    const QByteArray plain = "<ZuDocument><ZuNode><properties className=\"TestNode\" name=\"plain\"/></ZuNode></ZuDocument>";
    // The bytes FF FE are the byte order mark of little-endian UTF-16. The units are then copied
    // as they lie in memory, so the text matches its mark on a little-endian machine.
    QByteArray utf16 = "\xff\xfe";
    const QString plainText = QString::fromLatin1(plain);
    utf16.append(reinterpret_cast<const char*>(plainText.utf16()), plainText.size() * 2);
    // Twice the cap in text that looks like attributes, placed in a comment, a CDATA section and a
    // processing instruction. Counting any of it would refuse a document that is in order.
    const QByteArray hidden = "<!--" + attributeList(kMaxAttributes * 2) + "--><![CDATA[<a" + attributeList(kMaxAttributes * 2)
                              + ">]]><?pi " + attributeList(kMaxAttributes * 2) + "?>";
    // The rows at the cap have kMaxAttributes - 1 extra attributes plus the class name. Encodings
    // that write tags with the same bytes as ASCII are accepted, such as UTF-8 and Latin-1. A
    // document type may declare elements, and "<!ENTITY" inside a comment declares nothing.
    const struct
    {
        const char* what;
        QByteArray text;
        // What the byte scan and the loader are both expected to say.
        bool taken;
    } cases[] = {
        {"an element at the cap", wideDocument(kMaxAttributes - 1), true},
        {"one attribute over it", wideDocument(kMaxAttributes), false},
        {"one over it in single quotes", wideDocument(kMaxAttributes, "1", '\''), false},
        {"40,000 attributes", wideDocument(40000), false},
        {"an element that is no node", QByteArray(plain).replace("<ZuNode>", "<ZuNode><extra" + attributeList(kMaxAttributes + 1) + "/>"), false},
        {"the root element", QByteArray(plain).replace("<ZuDocument>", "<ZuDocument" + attributeList(kMaxAttributes + 1) + ">"), false},
        {"values holding = and >", wideDocument(kMaxAttributes - 1, "a=b>c='d'"), true},
        {"values holding quotes of the other kind", wideDocument(kMaxAttributes - 1, "x=\"y\"=", '\''), true},
        {"attributes in comments, sections and instructions", QByteArray(plain).replace("<properties", hidden + "<properties"), true},
        {"a text in UTF-16", utf16, false},
        {"a declaration naming UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + plain, true},
        {"and with a byte order mark", "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"utf-8\"?>" + plain, true},
        {"a declaration naming Latin-1", "<?xml version='1.0' encoding='ISO-8859-1'?>" + plain, true},
        {"a declaration naming UTF-7", "<?xml version=\"1.0\" encoding=\"UTF-7\"?>" + plain, false},
        {"one naming an EBCDIC code page", "<?xml version=\"1.0\" encoding=\"IBM037\"?>" + plain, false},
        {"a document type", "<!DOCTYPE ZuDocument [<!ELEMENT ZuDocument ANY><!-- <!ENTITY -->]>" + plain, true},
        {"a document type declaring entities", "<!DOCTYPE ZuDocument [<!ENTITY e \"<a b='1'/>\">]>" + plain, false},
        {"a document type declaring attribute lists", "<!DOCTYPE ZuDocument [<!ATTLIST properties n CDATA 'v'>]>" + plain, false},
    };
    for (bool tags : {false, true}) {
        setClassNameTags(tags);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            // With class-name tags on, the element must be called after its class to count as the
            // top node. The UTF-16 row does not contain these bytes and stays unchanged, but it is
            // refused in both modes.
            const QByteArray text = tags ? QByteArray(c.text).replace("ZuNode", "TestNode") : c.text;
            // Clears the record, so that the check after a refusal does not see nodes of an
            // earlier step.
            takeDestroyedNodes();
            QString error;
            // Without a list to fill, the scan refuses a wide element; the call further down
            // passes one and gets a different answer.
            EXPECT_EQ(ZuNodeDocumentCheck::scanText(text, &error), c.taken) << error.toStdString();
            ZuNode* read = loadProjectFile(text, QString(), false);
            // The loader has to come to the same verdict as the scan on its own.
            EXPECT_EQ(read != nullptr, c.taken);
            if (read) {
                destroy(read);
                takeDestroyedNodes();
                continue;
            }
            EXPECT_TRUE(takeDestroyedNodes().isEmpty()); // nothing was built and dropped
            TestNode* root = makeTree();
            const QByteArray before = nodeDocumentText(root, QString());
            EXPECT_EQ(root->loadFromText(nullptr, text, QString(), false), nullptr);
            EXPECT_EQ(nodeDocumentText(root, QString()), before);
            const int boxesBefore = orvanta::test::shownBoxes().size();
            orvanta::test::answerNextBox(QMessageBox::Ok);
            EXPECT_EQ(loadProjectFile(text, QString(), true), nullptr);
            EXPECT_EQ(orvanta::test::shownBoxes().size(), boxesBefore + 1);
            destroy(root);
            takeDestroyedNodes();
        }
    }

    // Listed, the wide tags are the reader's: their places among the start
    // tags, and their attributes past the cap, which cut leave the others.
    QByteArray several = "<r" + attributeList(kMaxAttributes + 1) + "><a/><b" + attributeList(3) + "/><c"
                         + attributeList(kMaxAttributes + 5, "x>y") + "/><!-- <d" + attributeList(kMaxAttributes + 1)
                         + "/> --><e" + attributeList(kMaxAttributes + 1, "1", '\'') + ">text</e></r>";
    QVector<ZuNodeDocumentCheck::WideTag> wide;
    QString error;
    // Given a list, the scan goes on past wide tags, notes their places and returns true. The
    // error text is still set, so the return value alone does not mean that the text is within the
    // cap.
    ASSERT_TRUE(ZuNodeDocumentCheck::scanText(several, &error, &wide));
    EXPECT_FALSE(error.isEmpty());
    QVector<int> expected;
    // Qt's reader serves as the independent measure: it parses the same text and counts the
    // attributes itself.
    QXmlStreamReader xml(several);
    for (int ordinal = 0; !xml.atEnd();) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.attributes().size() > kMaxAttributes)
            expected.append(ordinal);
        // Raised after the test above, so the first start tag has number 0. Here r, a, b, c and e
        // are 0 to 4, the commented d does not count, and the wide ones are 0, 3 and 4.
        ordinal += xml.isStartElement() ? 1 : 0;
    }
    // Had the reader stopped early, the list of expected numbers would be incomplete.
    ASSERT_FALSE(xml.hasError());
    QVector<int> ordinals;
    QByteArray cut;
    int from = 0;
    for (const ZuNodeDocumentCheck::WideTag& tag : wide) {
        ordinals.append(tag.ordinal);
        // Copies what lies between the end of the last cut and the start of this one. The ranges
        // must therefore come in text order and not overlap; attributesTo is the first byte kept
        // again.
        cut += several.mid(from, tag.attributesFrom - from);
        from = tag.attributesTo;
    }
    // The rest after the last wide tag, which no range covers.
    cut += several.mid(from);
    EXPECT_EQ(ordinals, expected);
    // Each wide tag keeps its first kMaxAttributes attributes: r and e lose one, c loses five. The
    // tag b and the attributes inside the comment stay as they were.
    EXPECT_EQ(cut, "<r" + attributeList(kMaxAttributes) + "><a/><b" + attributeList(3) + "/><c"
                       + attributeList(kMaxAttributes, "x>y") + "/><!-- <d" + attributeList(kMaxAttributes + 1) + "/> --><e"
                       + attributeList(kMaxAttributes, "1", '\'') + ">text</e></r>");
}
