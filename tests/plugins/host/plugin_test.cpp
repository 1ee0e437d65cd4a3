// The plug-in node: its buses and pins named after the channels, its
// defaults, the device registry and its editor window.
#include "audio/zubusnode.h"
#include "audio/zumediadevices.h"
#include "audio/zupinnode.h"
#include "plugins/host/zuaudiopluginview.h"
#include "plugins/host/zuaudiopluginwindow.h"
#include "plugins/host/zuplugin.h"
#include "plugins/host/zupluginloader.h"
#include "plugins/host/zupluginprocess.h"

#include <gtest/gtest.h>

#include <QRect>

#include <memory>
#include <vector>

namespace {

// Adds the one override this test needs to create a loader; its name and reference count come from
// the base class.
class FakeLoader : public ZuPluginLoader
{
public:
    int architecture() const override { return 0; }
};

// Channels as a subclass tells them: names by channel, and the channels
// that start a stereo pair. A channel without a name answers its number.
class FakePlugin : public ZuPlugin
{
public:
    // The class name is fixed and only the node name varies, so the tests can tell the two apart.
    // The owner is null, so each test releases its plug-in itself.
    FakePlugin(ZuPluginLoader* loader, const QString& name)
        : ZuPlugin(nullptr, loader, QStringLiteral("FakePlugin"), name)
    {
    }

    // Set these lists before createBuses, which asks for the channels through the overrides below.
    // An empty string still counts as a channel.
    QStringList outputs;
    // Holds the first channel of each pair: {0, 2} pairs channel 0 with 1 and channel 2 with 3.
    QList<int> stereoOutputs;
    QStringList inputs;
    QSize editorSize{320, 200};

    bool isInstrument() override { return false; }
    bool reservedQuery1() override { return false; }
    bool reservedQuery2() override { return true; }
    ZuAudioPluginView* createEditorView() override
    {
        // The view starts without a parent; the editor window test checks that the window becomes
        // its parent.
        auto* view = new ZuAudioPluginView;
        view->resize(editorSize);
        return view;
    }
    bool editorGeometry(QRect&) override { return false; }
    int outputChannelCount() override { return outputs.size(); }
    bool isOutputStereo(int index) override { return stereoOutputs.contains(index); }
    QString outputName(int index) override { return nameOf(outputs, index); }
    int inputChannelCount() override { return inputs.size(); }
    // Inputs are always mono here, so no case expects a stereo input bus.
    bool isInputStereo(int) override { return false; }
    QString inputName(int index) override { return nameOf(inputs, index); }
    ZuAudioProcess* audioProcess() override { return nullptr; }
    void sendMidiEvent(ZuMidiEvent*) override {}

private:
    static QString nameOf(const QStringList& names, int index)
    {
        // value() gives an empty string for an index outside the list, so that too is answered
        // with the number. With {"Main", ""}, index 0 gives "Main" and index 1 gives "1".
        const QString name = names.value(index);
        return name.isEmpty() ? QString::number(index) : name;
    }
};

// What one pin should report. The pin index and the channel are separate values: the mono bus for
// output channel 1 has a pin with index 0 and channel 1.
struct Pin
{
    QString name;
    int pinIndex;
    int channel;
    QString label;
};

// One expected bus. Buses and their pins are compared by position, so the order in the lists is
// part of the expectation.
struct Bus
{
    QString name;
    int direction;
    std::vector<Pin> pins;
};

constexpr int kIn = kBusDirectionInput;
constexpr int kOut = kBusDirectionOutput;

} // namespace

// Each case sets up a plug-in's channels, has the buses made and compares the whole result: buses
// in order, then the pins of each.
TEST(PluginBuses, NamedAfterTheChannels)
{
    struct Case
    {
        const char* name;
        QStringList outputs;
        QList<int> stereoOutputs;
        QStringList inputs;
        // The two flags are passed to createBuses in this order, inputs first, yet in the expected
        // lists the output buses come before the input buses.
        bool createInputs;
        bool createOutputs;
        std::vector<Bus> expected;
    };
    // In the first case channel 1 has no name and answers "1". The stereo bus and both its pins
    // use the name of the pair's first channel, "Main". Then each channel gets a mono bus, whose
    // pin name counts from one: channel 1 becomes "Out 2 - 1", number 2 for the position and "1"
    // for the name. A lone pair is "Stereo - Main", while two pairs are both "Stereo 1 - ...",
    // told apart by the channel name.
    const Case cases[] = {
        {"one stereo output bus: the pair, then each channel alone",
         {QStringLiteral("Main"), QString()},
         {0},
         {},
         true,
         true,
         {{"Stereo - Main", kOut, {{"Out Left 1 - Main", 0, 0, "Main"}, {"Out Right 1 - Main", 1, 1, "Main"}}},
          {"Main", kOut, {{"Out 1 - Main", 0, 0, "Main"}}},
          {"1", kOut, {{"Out 2 - 1", 0, 1, "1"}}}}},
        {"several pairs all carry the number 1",
         {QStringLiteral("A"), QString(), QStringLiteral("B"), QString()},
         {0, 2},
         {},
         false,
         true,
         {{"Stereo 1 - A", kOut, {{"Out Left 1 - A", 0, 0, "A"}, {"Out Right 1 - A", 1, 1, "A"}}},
          {"Stereo 1 - B", kOut, {{"Out Left 1 - B", 0, 2, "B"}, {"Out Right 1 - B", 1, 3, "B"}}},
          {"A", kOut, {{"Out 1 - A", 0, 0, "A"}}},
          {"1", kOut, {{"Out 2 - 1", 0, 1, "1"}}},
          {"B", kOut, {{"Out 3 - B", 0, 2, "B"}}},
          {"3", kOut, {{"Out 4 - 3", 0, 3, "3"}}}}},
        {"mono outputs keep pin index 0; inputs carry their own index",
         {QStringLiteral("Out")},
         {},
         {QStringLiteral("Left"), QStringLiteral("Side")},
         true,
         true,
         {{"Out", kOut, {{"Out 1 - Out", 0, 0, "Out"}}},
          {"Left", kIn, {{"In 1 - Left", 0, 0, "Left"}}},
          {"Side", kIn, {{"In 2 - Side", 1, 1, "Side"}}}}},
        {"only what is asked for",
         {QStringLiteral("Main")},
         {0},
         {QStringLiteral("In")},
         true,
         false,
         {{"In", kIn, {{"In 1 - In", 0, 0, "In"}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* plugin = new FakePlugin(nullptr, QStringLiteral("Synth"));
        plugin->outputs = c.outputs;
        plugin->stereoOutputs = c.stereoOutputs;
        plugin->inputs = c.inputs;
        plugin->createBuses(c.createInputs, c.createOutputs, false);
        const QList<ZuBusNode*> nodes = plugin->busNodes();
        // Has to stop the test on a mismatch, because the loop indexes the expected list by the
        // actual position; the pin count below does the same for pins.
        ASSERT_EQ(nodes.size(), static_cast<int>(c.expected.size()));
        for (int b = 0; b < nodes.size(); ++b) {
            const Bus& bus = c.expected[static_cast<size_t>(b)];
            SCOPED_TRACE(bus.name.toStdString());
            EXPECT_EQ(nodes[b]->name(), bus.name);
            EXPECT_EQ(nodes[b]->direction(), bus.direction);
            // A bus is labelled with the plug-in's name, a pin with its channel's name.
            EXPECT_EQ(nodes[b]->label(), QStringLiteral("Synth"));
            const QList<ZuPinNode*> pins = nodes[b]->pins();
            ASSERT_EQ(pins.size(), static_cast<int>(bus.pins.size()));
            for (int p = 0; p < pins.size(); ++p) {
                const Pin& pin = bus.pins[static_cast<size_t>(p)];
                EXPECT_EQ(pins[p]->name(), pin.name);
                EXPECT_EQ(pins[p]->pinIndex(), pin.pinIndex);
                EXPECT_EQ(pins[p]->channel(), pin.channel);
                EXPECT_EQ(pins[p]->label(), pin.label);
            }
        }
        plugin->release();
    }
}

TEST(PluginBuses, RegistersWithoutBusesAndLeavesTheRegistryAtItsEnd)
{
    // The registry is not handed to the plug-in; createBuses has to find the existing one by
    // itself, so it is made first.
    auto* devices = new ZuMediaDevices;
    auto* plugin = new FakePlugin(nullptr, QStringLiteral("Synth"));
    plugin->outputs = QStringList{QStringLiteral("Main")};
    // With both bus flags off, the third argument alone must still register the plug-in.
    plugin->createBuses(false, false, true);
    EXPECT_TRUE(plugin->busNodes().isEmpty());
    EXPECT_TRUE(devices->allDevices().contains(plugin));
    plugin->release();
    // The test held the only reference it knows of, so an empty list here shows that being
    // registered does not keep a plug-in alive.
    EXPECT_TRUE(devices->allDevices().isEmpty());
    // Has to go before the second half, which needs a time when no registry exists.
    devices->release();

    // Without a registry nothing is registered, and nothing fails.
    plugin = new FakePlugin(nullptr, QStringLiteral("Synth"));
    plugin->createBuses(true, true, true);
    plugin->release();
}

TEST(PluginNode, ANewNodesDefaults)
{
    auto* loader = new FakeLoader;
    EXPECT_EQ(loader->name(), QStringLiteral("ZuPluginLoader"));
    EXPECT_EQ(loader->ownerObject(), nullptr);
    auto* plugin = new FakePlugin(loader, QStringLiteral("Synth"));
    // One reference is the test's own, the other was taken by the plug-in.
    EXPECT_EQ(loader->referenceCount(), 2);
    EXPECT_EQ(plugin->loader(), loader);
    EXPECT_EQ(plugin->vendor(), QStringLiteral("Unknown"));
    EXPECT_EQ(plugin->label(), QStringLiteral("Synth"));
    EXPECT_EQ(plugin->title(), QStringLiteral("Synth"));
    EXPECT_EQ(plugin->pluginVersion(), (ZuPluginVersion{1, 0, 0}));
    EXPECT_EQ(plugin->suspended(), 0);
    EXPECT_TRUE(plugin->createEditor());
    // The node's class name, its node name, and the device part.
    EXPECT_EQ(plugin->ZuObject::name(), QStringLiteral("FakePlugin"));
    EXPECT_EQ(plugin->nodeName(), QStringLiteral("Synth"));
    EXPECT_EQ(plugin->ZuMediaDevice::name(), QStringLiteral("Synth"));
    EXPECT_EQ(plugin->kind(), kMediaDeviceAudio);
    // Looking the base up by name must give the address of the ZuMediaDevice part, which may
    // differ from the plug-in's own address; the static_cast applies the same adjustment.
    EXPECT_EQ(plugin->qt_metacast("ZuMediaDevice"), static_cast<void*>(static_cast<ZuMediaDevice*>(plugin)));

    // An empty vendor is kept as given and does not fall back to "Unknown".
    plugin->setVendor(QString());
    plugin->setPluginVersion({2, 1, 0});
    // Suspended is a number, not a flag: 3 must read back as 3.
    plugin->setSuspended(3);
    EXPECT_EQ(plugin->vendor(), QString());
    EXPECT_EQ(plugin->pluginVersion(), (ZuPluginVersion{2, 1, 0}));
    EXPECT_EQ(plugin->suspended(), 3);
    plugin->release();
    // The plug-in gave its reference back, which leaves the test's own for the release below.
    EXPECT_EQ(loader->referenceCount(), 1);
    loader->release();
}

TEST(PluginNode, TheEditorWindowIsATopLevelWindowAroundANewEditorWidget)
{
    auto* plugin = new FakePlugin(nullptr, QStringLiteral("Synth"));
    plugin->setTitle(QStringLiteral("Synth Editor"));
    // The pointer owns the window and deletes it at the end of the scope, after the plug-in's
    // release below; the editor widget goes with it as its child.
    std::unique_ptr<QWidget> window(plugin->createEditorWindow());
    auto* pluginWindow = qobject_cast<ZuAudioPluginWindow*>(window.get());
    ASSERT_NE(pluginWindow, nullptr);
    EXPECT_TRUE(window->isWindow());
    // Qt::Tool shares the window bit with plain windows, but testFlag wants all of its bits, so an
    // ordinary window does not match.
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Synth Editor"));
    ASSERT_NE(pluginWindow->editorWidget(), nullptr);
    EXPECT_EQ(pluginWindow->editorWidget()->parentWidget(), window.get());
    // The window takes its size from the view, which createEditorView set to editorSize.
    EXPECT_EQ(window->size(), QSize(320, 200));
    plugin->release();
}

TEST(PluginNode, APluginProcessStartsWithoutADevice)
{
    // Declared before the process, so it is destroyed after it and the owner pointer stays valid
    // throughout.
    ZuObject owner;
    ZuPluginProcess process(&owner);
    EXPECT_EQ(process.mediaDevice(), nullptr);
    EXPECT_EQ(process.ownerObject(), &owner);
}
