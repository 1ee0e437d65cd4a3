// Value containers: creating and finding values, resetting, storing them on
// the owner node's properties element, and opening the node's skin panel.
#include "controls/zuguipanel.h"
#include "framework/qguicontrol.h"
#include "framework/qguivalue.h"
#include "framework/zunode.h"
#include "framework/zuvaluecontainer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A node with values, as the transport or a mixer channel is one.
class ValueNode : public ZuNode, public ZuValueContainer
{
    Q_OBJECT
public:
    // ZuNode is the first base, so the node part is already constructed when the container
    // receives this as its owner. The text given to ZuNode serves as the class name, the second
    // name the panel tests look for; the node's own name comes from setName.
    explicit ValueNode(const QString& nodeName = QString())
        : ZuNode(QStringLiteral("ValueNode")), ZuValueContainer(this)
    {
        setName(nodeName);
    }
    // The node's save and load hooks pass straight to the container, so createDocument and
    // readFromDocument carry the values without any call from the test.
    bool writeProperties(QDomElement& element, QDomElement& properties) override
    {
        return writeValues(element, properties);
    }
    bool readProperties(const QDomElement& element, const QDomElement& properties) override
    {
        return readValues(element, properties);
    }
    // One entry per slot call, in order of arrival, so a repeated or misplaced notification shows
    // up in a list comparison.
    QList<QGuiValue*> heard;
public slots:
    // No test connects this slot. The container connects the values it creates to its owner, and
    // the tests that read heard depend on that.
    void valueChanged(QGuiValue* value) { heard << value; }
};

namespace {

class RecordingControl : public QGuiControl
{
public:
    // Left empty because the control serves merely to hold a model pointer that deleteValues must
    // clear.
    void updateControl(double) override {}
};

QDomElement propertiesOf(ValueNode& node, QDomDocument& document)
{
    // The document goes back through the parameter because the round-trip test later reads the
    // same document into a second node. If a level of the path is missing, firstChildElement gives
    // a null element, which the caller has to check.
    document = node.createDocument(QString());
    return document.documentElement().firstChildElement().firstChildElement(QStringLiteral("properties"));
}

} // namespace

// Set in the fresh run of this program that makes the process's first containers.
constexpr char kFreshProcess[] = "ORVANTA_FRESH_CONTAINER_NUMBERS";
// Two minutes in milliseconds. When it runs out, waitForFinished returns false and the test fails
// instead of hanging.
constexpr int kFreshRunMs = 120000;

// The numbering is process-wide: the first containers of a process are
// numbered from one, in a run of this test alone; here, after whatever
// other tests made, each new container takes the next number.
TEST(ZuValueContainer, ContainersAreNumberedFromOne)
{
    // The same test body plays two roles. The outer run finds the variable unset and starts a
    // second process; that process finds it set, checks the absolute numbers and stops there.
    const bool fresh = qEnvironmentVariableIsSet(kFreshProcess);
    ValueNode first, second;
    if (fresh) {
        EXPECT_EQ(first.containerNumber(), 1);
    }
    // Must come before setContainerNumber, which overwrites the number this comparison uses. In
    // the fresh process the two numbers are 1 and 2.
    EXPECT_EQ(second.containerNumber(), first.containerNumber() + 1);
    first.setContainerNumber(7);
    EXPECT_EQ(first.containerNumber(), 7);
    // Without this return the fresh process would start another copy of itself, and so on without
    // end.
    if (fresh)
        return;

    QProcess run;
    // setProcessEnvironment replaces the whole environment, so the new one starts as a copy and
    // the child keeps the settings this process runs with.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kFreshProcess), QStringLiteral("1"));
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=ZuValueContainer.ContainersAreNumberedFromOne")});
    ASSERT_TRUE(run.waitForFinished(kFreshRunMs));
    const QByteArray output = run.readAll();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << output.constData();
    EXPECT_EQ(run.exitCode(), 0) << output.constData();
    // An exit code of 0 may also mean that the filter matched no test. This line proves that one
    // test really ran, so renaming the test means changing the filter text as well.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.constData();
}

TEST(ZuValueContainer, AddVariantsFillTheValue)
{
    struct Expected {
        const char* label;
        // The add methods take their arguments in different orders, so each row wraps its own call
        // and the loop can treat them alike.
        std::function<QGuiValue*(ValueNode&)> add;
        QString visualName, extraText, text;
        bool enabled, option;
    };
    // Each row creates name "Volume", id 3 and value 0.8, which the loop checks with constants.
    // The labelled row alone has a visual name of its own, "Vol"; in the others it equals the
    // name.
    const Expected cases[] = {
        {"addValue", [](ValueNode& n) { return n.addValue("Volume", 3, 0.8, true, false); },
         "Volume", "", "", true, false},
        {"addValue with option", [](ValueNode& n) { return n.addValue("Volume", 3, 0.8, false, true); },
         "Volume", "", "", false, true},
        {"addTextValue", [](ValueNode& n) { return n.addTextValue("Volume", 3, "-2 dB", 0.8, true); },
         "Volume", "", "-2 dB", true, false},
        {"addLabeledValue",
         [](ValueNode& n) { return n.addLabeledValue("Volume", "Vol", "dB", 3, 0.8, true, true); },
         "Vol", "dB", "", true, true},
        {"addValueWithText",
         [](ValueNode& n) { return n.addValueWithText(nullptr, "Volume", 3, "x", 0.8, false); },
         "Volume", "", "x", false, false},
        {"addPlainValue", [](ValueNode& n) { return n.addPlainValue(nullptr, "Volume", 3, 0.8, true); },
         "Volume", "", "", true, false},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.label);
        ValueNode node;
        QGuiValue* value = c.add(node);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(node.values(), QList<QGuiValue*>{value});
        EXPECT_EQ(value->name(), QStringLiteral("Volume"));
        EXPECT_EQ(value->visualName(), c.visualName);
        EXPECT_EQ(value->extraText(), c.extraText);
        EXPECT_EQ(value->text(), c.text);
        EXPECT_EQ(value->id(), 3);
        EXPECT_EQ(value->value(), 0.8);
        EXPECT_EQ(value->defaultValue(), 0.8);
        EXPECT_EQ(value->isEnabled(), c.enabled);
        EXPECT_EQ(value->optionFlag(), c.option);
        EXPECT_EQ(value->parent(), nullptr);
        // Has to precede the setValue below: that change from 0.8 to 0.5 is the first one the
        // owner may hear.
        EXPECT_TRUE(node.heard.isEmpty()); // creating notifies nobody
        value->setValue(0.5);
        EXPECT_EQ(node.heard, QList<QGuiValue*>{value}); // but the owner is connected
    }
}

TEST(ZuValueContainer, FindsFirstMatchByIdAndName)
{
    ValueNode node;
    // Id 4 is given twice and the name "Mute" twice, so a search by either has two candidates and
    // must return the one added first.
    QGuiValue* first = node.addValue("Mute", 4, 0, true, false);
    QGuiValue* second = node.addValue("Solo", 4, 0, true, false);
    node.addValue("Mute", 5, 0, true, false);
    EXPECT_EQ(node.valueById(4), first);
    EXPECT_EQ(node.valueById(99), nullptr);
    EXPECT_EQ(node.valueByName("Mute"), first);
    // No value here has the id 3, yet the name still matches. The next lookup shows that names are
    // compared with case.
    EXPECT_EQ(node.valueByName("Solo", 3), second);
    EXPECT_EQ(node.valueByName("mute"), nullptr);
    EXPECT_EQ(node.valueByName(QString()), nullptr);
    // The same object seen through the interface that panels use. Apart from the name lookup, the
    // container's answers here are the neutral ones: empty, false or null.
    IGuiPanelItemHandler& handler = node;
    EXPECT_EQ(handler.valueByName("Solo"), second);
    EXPECT_TRUE(handler.meterValues("Mute", 2).isEmpty());
    EXPECT_FALSE(handler.handleItem(QDomElement()));
    EXPECT_FALSE(handler.checkCondition("isPlugin"));
    EXPECT_EQ(handler.colorHandler(), nullptr);
}

TEST(ZuValueContainer, SetAllValuesSignalsOnlyChangedOnes)
{
    ValueNode node;
    QGuiValue* changed = node.addValue("Volume", 1, 0.8, true, false);
    QGuiValue* unchanged = node.addValue("Pan", 2, 0.5, true, false);
    changed->setValue(0.1);
    // The setValue above was itself heard, so the list is emptied to leave just what setAllValues
    // sends. Volume goes from 0.1 back to its default 0.8 and is heard; Pan already stands at 0.5
    // and stays silent.
    node.heard.clear();
    node.setAllValues();
    EXPECT_EQ(changed->value(), 0.8);
    EXPECT_EQ(unchanged->value(), 0.5);
    EXPECT_EQ(node.heard, QList<QGuiValue*>{changed});
}

TEST(ZuValueContainer, UpdateAllValuesSignalsEveryValueAndListener)
{
    ValueNode node;
    QGuiValue* volume = node.addValue("Volume", 1, 0.8, true, false);
    QGuiValue* pan = node.addValue("Pan", 2, 0.5, true, false);
    QGuiValue follower(9);
    ASSERT_TRUE(follower.addLinkedValue(volume));
    QSignalSpy followed(&follower, &QGuiValue::valueChangedSignal);
    node.updateAllValues();
    EXPECT_EQ(node.heard, (QList<QGuiValue*>{volume, pan}));
    // The follower is linked to volume and not to pan, so one signal is right although two values
    // were updated. It does not belong to the node and so is missing from heard.
    EXPECT_EQ(followed.count(), 1);
}

TEST(ZuValueContainer, DeleteValuesReleasesControlsAndFollowers)
{
    ValueNode node;
    QGuiValue* volume = node.addValue("Volume", 1, 0.8, true, false);
    QGuiValue follower(9);
    ASSERT_TRUE(follower.addLinkedValue(volume));
    RecordingControl control;
    control.setModel(volume);
    node.values().append(volume); // listed twice: still deleted once
    node.deleteValues();
    // From here volume points to a deleted object. The checks therefore ask the node, the control
    // and the follower, and never touch volume itself.
    EXPECT_TRUE(node.values().isEmpty());
    EXPECT_EQ(control.model(), nullptr);
    EXPECT_TRUE(follower.linkedValues().isEmpty());
    EXPECT_EQ(node.valueById(1), nullptr);
}

TEST(ZuValueContainer, WritesAndReadsValuesOnProperties)
{
    struct Case {
        const char* name;
        double value;
        bool persistent;
        const char* written; // attribute text, null when not written
        double readBack;
    };
    // Stored text keeps six significant digits, so a round trip may lose precision: 1234567 is
    // written as 1.23457e+06 and comes back as 1234570, while 44100 survives unchanged. Transient
    // gets no attribute, and the reader's value then drops from 0.9 to 0.
    const Case cases[] = {
        {"Volume", 0.123456789, true, "0.123457", 0.123457},
        {"Rate", 44100, true, "44100", 44100},
        {"Big", 1234567, true, "1.23457e+06", 1234570},
        {"Negative", -0.5, true, "-0.5", -0.5},
        {"Zero", 0.0, true, "0", 0.0},
        {"Transient", 0.7, false, nullptr, 0.0},
    };
    ValueNode writer;
    for (const Case& c : cases) {
        // All values share id 1, so the reader below has to look them up by name.
        QGuiValue* value = writer.addValue(c.name, 1, c.value, true, false);
        value->setPersistent(c.persistent);
    }
    QDomDocument document;
    const QDomElement properties = propertiesOf(writer, document);
    ASSERT_FALSE(properties.isNull());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(properties.hasAttribute(c.name), c.written != nullptr);
        if (c.written) {
            EXPECT_EQ(properties.attribute(c.name), QString::fromLatin1(c.written));
        }
    }

    // Read into a node whose values all start elsewhere, persistent or not.
    ValueNode reader;
    for (const Case& c : cases)
        reader.addValue(c.name, 1, 0.9, true, false)->setPersistent(c.persistent);
    ASSERT_TRUE(reader.readFromDocument(document));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reader.valueByName(c.name)->value(), c.readBack);
    }
}

TEST(ZuValueContainer, UnreadableAttributesReadAsZero)
{
    ValueNode node;
    QGuiValue* value = node.addValue("Volume", 1, 0.5, true, false);
    QDomDocument document;
    QDomElement properties = document.createElement("properties");
    for (const char* text : {"abc", "", "1,5"}) {
        SCOPED_TRACE(text);
        // The round before left the value at 0. Without this reset, a text that was simply ignored
        // would pass the check too.
        value->applyValue(0.5);
        properties.setAttribute("Volume", text);
        EXPECT_TRUE(node.readValues(QDomElement(), properties));
        EXPECT_EQ(value->value(), 0.0);
    }
}

TEST(ZuValueContainer, GoneOwnerNodeStoresNothing)
{
    // Owner and container are separate objects here, unlike in ValueNode, so the node can be
    // destroyed while its container lives on.
    auto owner = std::make_unique<ZuNode>(QStringLiteral("Owner"));
    ZuValueContainer container(owner.get());
    QGuiValue* value = container.addValue("Volume", 1, 0.5, true, false);
    owner.reset();
    EXPECT_EQ(container.ownerNode(), nullptr);
    QDomDocument document;
    QDomElement properties = document.createElement("properties");
    EXPECT_TRUE(container.writeValues(properties, properties));
    EXPECT_FALSE(properties.hasAttribute("Volume"));
    EXPECT_TRUE(container.readValues(properties, properties));
    // The attribute is absent, which would read as 0 with a living owner. The kept 0.5 shows that
    // nothing was read, although the call returned true.
    EXPECT_EQ(value->value(), 0.5);
    container.openPanelFile(QString());
    EXPECT_EQ(container.panel(), nullptr);
    // A value added now has no owner to connect to.
    EXPECT_NE(container.addValue("Pan", 2, 0.5, true, false), nullptr);
}

// Panels open in a temporary working folder holding the skin files a case
// writes; the skin cache is dropped so each case reads its own files.
class ValuePanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        // The tests work one level below the temporary root, so a skin written to "../Audio 1.xml"
        // still lands inside the folder that is removed afterwards.
        ASSERT_TRUE(QDir(m_root.path()).mkpath("work/sub"));
        m_previous = QDir::currentPath();
        QDir::setCurrent(m_root.filePath("work"));
        ZuGuiPanel::releaseSkinCache();
        ZuValueContainer::setPanelBuilder(&ZuGuiPanel::buildPanel);
    }
    void TearDown() override
    {
        // The builder is static and shared by all containers, so it is cleared here or it would
        // stay set for later tests.
        ZuValueContainer::setPanelBuilder(nullptr);
        QDir::setCurrent(m_previous);
        ZuGuiPanel::releaseSkinCache();
    }
    void writeSkin(const QString& path, const QStringList& objects)
    {
        QString text = "<xml>\n <ZuGuiPanel>\n";
        // Names are escaped because they go into an XML attribute, where a quote or ampersand
        // would break the skin.
        for (const QString& object : objects)
            text += QStringLiteral("  <object name=\"%1\"/>\n").arg(object.toHtmlEscaped());
        text += " </ZuGuiPanel>\n</xml>\n";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    static int panelWindows()
    {
        // Widgets released with deleteLater wait for an event loop, which these tests do not run.
        // Delivering the pending deletions first keeps closed panels out of the count.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            count += qobject_cast<ZuGuiPanel*>(widget) != nullptr;
        return count;
    }

    QTemporaryDir m_root;
    QString m_previous;
};

TEST_F(ValuePanelTest, OpensByNodeNameThenClassName)
{
    struct Case {
        const char* label;
        QString nodeName;
        QString skinFile;       // written in the working folder, relative
        QStringList objects;    // panels the skin holds
        bool opens;
    };
    // In the rows with a path in the name or with dots, the skin file exists and holds a matching
    // panel, so the refusal comes from the name and not from a missing file. For the node "..",
    // adding ".xml" gives "...xml".
    const Case cases[] = {
        {"node name", "Audio 1", "Audio 1.xml", {"Other", "Audio 1"}, true},
        {"class name", "Audio 1", "Audio 1.xml", {"ValueNode"}, true},
        {"neither", "Audio 1", "Audio 1.xml", {"Other"}, false},
        {"no file", "Audio 2", "Audio 1.xml", {"Audio 2"}, false},
        {"not a skin", "Audio 1", "Audio 1.xml", {}, false},
        {"parent folder", "../Audio 1", "../Audio 1.xml", {"../Audio 1", "ValueNode"}, false},
        {"sub folder", "sub/Audio 1", "sub/Audio 1.xml", {"sub/Audio 1", "ValueNode"}, false},
        {"back slash", "sub\\Audio 1", "sub\\Audio 1.xml", {"ValueNode"}, false},
        {"dots", "..", "...xml", {"..", "ValueNode"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ZuGuiPanel::releaseSkinCache();
        // An empty object list marks the row that needs a broken skin: the root element is never
        // closed.
        if (c.objects.isEmpty()) {
            QFile file(c.skinFile);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("<xml><object name=\"Audio 1\"/>");
        } else {
            writeSkin(c.skinFile, c.objects);
        }
        ValueNode node(c.nodeName);
        node.openPanelFile(QString());
        EXPECT_EQ(node.panel() != nullptr, c.opens);
        EXPECT_EQ(panelWindows(), c.opens ? 1 : 0);
        if (c.opens) {
            EXPECT_EQ(node.panel()->windowTitle(), c.nodeName);
            EXPECT_TRUE(node.panel()->isVisible());
            auto* panel = qobject_cast<ZuGuiPanel*>(node.panel());
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->handler(), static_cast<IGuiPanelItemHandler*>(&node));
        }
        QFile::remove(c.skinFile);
    }
    EXPECT_EQ(panelWindows(), 0);
}

TEST_F(ValuePanelTest, GivenFileAndReopening)
{
    writeSkin(m_root.filePath("skin.xml"), {"Mixer"});
    ValueNode node("Mixer");
    node.openPanelFile(m_root.filePath("skin.xml"));
    // A QPointer turns null when its widget is deleted, which a plain pointer could not show.
    QPointer<QWidget> first = node.panel();
    ASSERT_FALSE(first.isNull());

    node.openPanelFile(m_root.filePath("skin.xml")); // the old panel closes
    EXPECT_NE(node.panel(), first.data());
    EXPECT_EQ(panelWindows(), 1);
    // Comes after panelWindows(), which delivers any deferred deletion of the old panel.
    EXPECT_TRUE(first.isNull());

    node.closePanel();
    EXPECT_EQ(node.panel(), nullptr);
    EXPECT_EQ(panelWindows(), 0);
}

TEST_F(ValuePanelTest, OpenPanelChoosesTheFile)
{
    writeSkin("Mixer.xml", {"Mixer"});
    ValueNode node("Mixer");
    EXPECT_FALSE(node.panelFromNodeFile());
    // Mixer.xml already exists at this point, so the missing panel shows that the node's file is
    // not consulted until the flag is set.
    node.openPanel(); // the application's resource skin, absent in tests
    EXPECT_EQ(node.panel(), nullptr);
    node.setPanelFromNodeFile(true);
    EXPECT_TRUE(node.panelFromNodeFile());
    node.openPanel();
    EXPECT_NE(node.panel(), nullptr);
}

TEST_F(ValuePanelTest, DestroyedContainerTakesItsPanel)
{
    writeSkin("Mixer.xml", {"Mixer"});
    auto node = std::make_unique<ValueNode>("Mixer");
    node->openPanelFile(QString());
    QPointer<QWidget> panel = node->panel();
    ASSERT_FALSE(panel.isNull());
    node.reset();
    // Checked before panelWindows() delivers deferred deletions, so the panel must already be gone
    // when the container's destruction ends.
    EXPECT_TRUE(panel.isNull());
    EXPECT_EQ(panelWindows(), 0);
}

// What the container asks the panel maker for: the skin file of the way the
// panel is opened, the node's name first and its class name second.
TEST(ZuValueContainer, AsksForTheSkinFileAndPanelOfTheNode)
{
    struct Request {
        QString file;
        QString panel;
        bool operator==(const Request& other) const { return file == other.file && panel == other.panel; }
    };
    struct Case {
        const char* label;
        QString nodeName;
        bool fromNodeFile;
        QString givenFile;   // used with openPanelFile when not empty
        QString answersFor;  // the panel name the maker builds, if any
        QList<Request> asked;
        bool opens;
    };
    const QString appSkin = ":/images/" + QCoreApplication::applicationName() + ".xml";
    // The first row is refused as "Mixer" and built as "ValueNode", so two requests are expected;
    // the second succeeds at once and must not ask again. In the last row the maker would answer,
    // but a name that leaves the folder must never reach it.
    const Case cases[] = {
        {"application skin", "Mixer", false, {}, "ValueNode", {{appSkin, "Mixer"}, {appSkin, "ValueNode"}}, true},
        {"node's own file", "Mixer", true, {}, "Mixer", {{"Mixer.xml", "Mixer"}}, true},
        {"given file", "Mixer", false, "/skins/given.xml", {}, {{"/skins/given.xml", "Mixer"}, {"/skins/given.xml", "ValueNode"}}, false},
        {"name leaving the folder", "../Mixer", true, {}, "../Mixer", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QList<Request> asked;
        // The lambda refers to asked and c, which end with this round. The next round replaces the
        // builder, and the call after the loop clears it before anything else opens a panel.
        ZuValueContainer::setPanelBuilder(
            [&](IGuiPanelItemHandler* handler, const QString& file, const QString& panel) -> QWidget* {
                asked.append({file, panel});
                return panel == c.answersFor && handler ? new QWidget : nullptr;
            });
        ValueNode node(c.nodeName);
        node.setPanelFromNodeFile(c.fromNodeFile);
        if (c.givenFile.isEmpty())
            node.openPanel();
        else
            node.openPanelFile(c.givenFile);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(node.panel() != nullptr, c.opens);
        if (c.opens) {
            // The maker returns an untitled widget, so the container itself must set the title,
            // and to the node's name even when the class name found the panel.
            EXPECT_EQ(node.panel()->windowTitle(), c.nodeName);
        }
    }
    ZuValueContainer::setPanelBuilder(nullptr);

    ValueNode unbuilt(QStringLiteral("Mixer"));
    unbuilt.openPanel();
    EXPECT_EQ(unbuilt.panel(), nullptr) << "without a panel maker nothing opens";
}

#include "zuvaluecontainer_test.moc"
