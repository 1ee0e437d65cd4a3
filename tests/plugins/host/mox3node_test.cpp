// The hosted plug-in node: what it answers from the plug-in's records, its
// buses and its editor.
#include "audio/zubusnode.h"
#include "moxhostedplugin.h"
#include "moxtestlog.h"
#include "plugins/host/zuaudiopluginview.h"
#include "plugins/host/zumox3plugin.h"

#include <gtest/gtest.h>

#include <QRect>

#include <memory>

using orvanta::test::MoxHostedPlugin;
using orvanta::test::MoxTestLog;

// Each variant reports other records, and the node must answer from those. The channel counts are
// sums over the buses: the gain's 3 inputs are a stereo bus and a mono side bus.
TEST(Mox3Node, AnswersFromThePluginsRecords)
{
    struct Case
    {
        const char* variant;
        bool instrument;
        QString vendor;
        ZuPluginVersion version;
        int inputs;
        int outputs;
    };
    const Case cases[] = {
        {"gain", false, QStringLiteral("Orvanta Test Modules"), {2, 1, 0}, 3, 2},
        {"instrument", true, QStringLiteral("Orvanta Test Modules"), {1, 0, 0}, 0, 2},
        // Lower-case "instrument" is not an instrument; no vendor stays empty.
        {"plaintexts", false, QString(), {1, 0, 0}, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        MoxHostedPlugin plugin{QLatin1String(c.variant)};
        ZuMox3Plugin* node = plugin.node();
        ASSERT_TRUE(node);
        EXPECT_EQ(node->isInstrument(), c.instrument);
        EXPECT_EQ(node->vendor(), c.vendor);
        EXPECT_EQ(node->pluginVersion(), c.version);
        EXPECT_EQ(node->inputChannelCount(), c.inputs);
        EXPECT_EQ(node->outputChannelCount(), c.outputs);
        EXPECT_FALSE(node->reservedQuery1());
        EXPECT_TRUE(node->reservedQuery2());
        EXPECT_EQ(node->nodeName(), node->ZuMediaDevice::name());
    }
}

TEST(Mox3Node, BusNamesAndLayout)
{
    MoxHostedPlugin plugin(QStringLiteral("gain"));
    ZuMox3Plugin* node = plugin.node();
    ASSERT_TRUE(node);
    struct Case
    {
        bool output;
        int index;
        QString name;
        bool stereo;
    };
    // An index without a bus, above or below the range, gets its number as its name and counts as
    // not stereo. So output 3 is called "3" and input -1 is called "-1", and neither reads past
    // the bus list.
    const Case cases[] = {
        {true, 0, QStringLiteral("Main"), true},    {true, 3, QStringLiteral("3"), false},
        {false, 0, QStringLiteral("Input"), true},  {false, 1, QStringLiteral("Side"), false},
        {false, -1, QStringLiteral("-1"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(c.output ? node->outputName(c.index) : node->inputName(c.index), c.name);
        EXPECT_EQ(c.output ? node->isOutputStereo(c.index) : node->isInputStereo(c.index), c.stereo);
    }
}

// Asking again for a bus that already has its process must return the same object and not add a
// second one, so the list of audio buses stays at one. Unknown names give null, and so does an
// output's name asked for among the inputs.
TEST(Mox3Node, CreatesEachBusProcessOnce)
{
    MoxHostedPlugin plugin(QStringLiteral("gain"));
    ZuMox3Plugin* node = plugin.node();
    ASSERT_TRUE(node);
    node->createBuses(true, true, false);
    const QStringList outputs = node->outputBusNames();
    ASSERT_FALSE(outputs.isEmpty());
    ZuBus* first = node->createOutputBus(outputs.first());
    ASSERT_TRUE(first);
    EXPECT_EQ(node->createOutputBus(outputs.first()), first);
    EXPECT_EQ(node->audioBuses().size(), 1);
    EXPECT_EQ(node->createOutputBus(QStringLiteral("no such bus")), nullptr);
    EXPECT_EQ(node->createInputBus(outputs.first()), nullptr);
}

// Follows the editor through its states: no geometry before createEditor, then a widget with the
// plug-in's size, then a second editor while the first widget is still open. Each createEditor
// asks the controller for a new view, which the two logged calls show.
TEST(Mox3Node, EditorIsAskedAnewEachTime)
{
    MoxTestLog log;
    MoxHostedPlugin plugin(QStringLiteral("instrument"));
    ZuMox3Plugin* node = plugin.node();
    ASSERT_TRUE(node);
    // Position and size are chosen to differ from the plug-in's answer: the node keeps the
    // position 10, 20 and replaces the size 1 by 1 with 400 by 300.
    QRect rect(10, 20, 1, 1);
    EXPECT_FALSE(node->editorGeometry(rect));
    EXPECT_TRUE(node->createEditor());
    // The caller owns the widget that the node creates, so it is held in a unique_ptr.
    std::unique_ptr<ZuAudioPluginView> widget(node->createEditorView());
    ASSERT_TRUE(widget);
    ASSERT_TRUE(node->editorGeometry(rect));
    EXPECT_EQ(rect, QRect(10, 20, 400, 300));
    // A second editor while the first widget is open.
    EXPECT_TRUE(node->createEditor());
    EXPECT_EQ(log.lines().filter(QStringLiteral("controller.createView editor")).size(), 2);
    std::unique_ptr<ZuAudioPluginView> second(node->createEditorView());
    // The first widget closes while the second is still open, so the two must not share a view
    // that the first would take down.
    widget.reset();
    second.reset();

    // A plug-in without an editor (a gain that answers 1 to process has none).
    MoxHostedPlugin plain(QStringLiteral("processfalse"));
    ASSERT_TRUE(plain.node());
    // Having no editor is not an error: createEditor still succeeds and a widget is still made,
    // but the geometry query fails and leaves the rectangle to the caller.
    EXPECT_TRUE(plain.node()->createEditor());
    EXPECT_FALSE(plain.node()->editorGeometry(rect));
    std::unique_ptr<ZuAudioPluginView> empty(plain.node()->createEditorView());
    EXPECT_TRUE(empty);
}
