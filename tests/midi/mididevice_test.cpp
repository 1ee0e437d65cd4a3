// The MIDI system over loopback ports: which ports open and how they are
// numbered and named, what reaches the receivers, what goes out, the buses
// and the way routing finds them through the media device registry.
#include "audio/zubusnode.h"
#include "audio/zumediadevices.h"
#include "audio/zupinnode.h"
#include "midi/zumidibus.h"
#include "midi/zumididevice.h"
#include "midi/zumidievent.h"
#include "midi/zumidisys.h"
#include "midi/zummemidi.h"
#include "zumidirig.h"

#include <gtest/gtest.h>

namespace {

using orvanta::test::MidiRig;
using orvanta::test::ReceivedEvent;
using orvanta::test::RecordingReceiver;
using Port = ZuMidiLoopbackPorts::Port;

// The parts of a bus node that differ from port to port, flattened so that a table row can state
// them. What is the same for all nodes is checked in nodesOf().
struct NodeView
{
    QString name;
    QString pin;
    int channel;
};

// Collects the nodes of one direction in the order the device lists them, which expectNodes()
// relies on. The checks inside are not fatal, so a wrong label is reported and the collecting goes
// on.
std::vector<NodeView> nodesOf(ZuMidiDevice* device, int direction)
{
    std::vector<NodeView> nodes;
    for (ZuBusNode* node : device->busNodes()) {
        if (node->direction() != direction)
            continue;
        EXPECT_EQ(node->label(), "MIDI");
        EXPECT_EQ(node->pins().size(), 1);
        ZuPinNode* pin = node->pins().value(0);
        EXPECT_EQ(pin->label(), node->name());
        EXPECT_EQ(pin->pinIndex(), 0);
        nodes.push_back({node->name(), pin->name(), pin->channel()});
    }
    return nodes;
}

void expectNodes(const std::vector<NodeView>& actual, const std::vector<NodeView>& expected)
{
    // The loop indexes both lists by the size of the first, so unequal sizes must stop here. The
    // fatal check leaves only this function; the calling test carries on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].name, expected[i].name) << i;
        EXPECT_EQ(actual[i].pin, expected[i].pin) << i;
        EXPECT_EQ(actual[i].channel, expected[i].channel) << i;
    }
}

// Each case builds its own rig from a port setup, then compares what the driver reports with the
// nodes the device offers.
TEST(MidiDevice, PortsThatFailAreLeftOutAndTheRestNumberedWithoutGaps)
{
    struct Case
    {
        const char* what;
        ZuMidiLoopbackPorts::Setup setup;
        QStringList inputNames;
        QStringList outputNames;
        std::vector<NodeView> inputs;
        std::vector<NodeView> outputs;
    };
    // The first flag tells whether the port opens, the second whether its name can be read. A Port
    // given only a name does both.
    Port failsToOpen{QStringLiteral("Broken"), false, true};
    Port nameFails{QStringLiteral("Nameless"), true, false};
    // Numbers count only the ports that remain. With outputs Synth, Broken, Nameless and Sampler,
    // the last is fourth in the setup but becomes "Out 2 - Sampler" on channel 1: the label counts
    // from one, the channel from zero. In "USB: Port 1" the colon turns into a blank beside the
    // existing one, hence the two blanks. For outputs only the node name is changed this way, not
    // the driver's list.
    const Case cases[] = {
        {"first input fails to open",
         {{failsToOpen, Port{QStringLiteral("Keys")}}, {}, false},
         {"Keys"},
         {},
         {{"Keys", "In 1 - Keys", 0}},
         {}},
        {"an input whose name cannot be read",
         {{nameFails, Port{QStringLiteral("Pads")}, Port{QStringLiteral("Drums")}}, {}, false},
         {"Pads", "Drums"},
         {},
         {{"Pads", "In 1 - Pads", 0}, {"Drums", "In 2 - Drums", 1}},
         {}},
        {"outputs likewise",
         {{}, {Port{QStringLiteral("Synth")}, failsToOpen, nameFails, Port{QStringLiteral("Sampler")}}, false},
         {},
         {"Synth", "Sampler"},
         {},
         {{"Synth", "Out 1 - Synth", 0}, {"Sampler", "Out 2 - Sampler", 1}}},
        {"a colon becomes a blank, output names stay as reported",
         {{Port{QStringLiteral("USB: Port 1")}}, {Port{QStringLiteral("USB: Port 2")}}, false},
         {"USB  Port 1"},
         {"USB: Port 2"},
         {{"USB  Port 1", "In 1 - USB  Port 1", 0}},
         {{"USB  Port 2", "Out 1 - USB  Port 2", 0}}},
        {"no ports", {}, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MidiRig rig(c.setup);
        ASSERT_NE(rig.device(), nullptr);
        // The qualified calls pick one base class's name(). For the device the two differ:
        // ZuMediaDevice gives the name used in routing, ZuObject the class name.
        EXPECT_EQ(rig.driver()->ZuAbstractMidi::name(), "MME Midi");
        EXPECT_EQ(rig.driver()->inputNames(), c.inputNames);
        EXPECT_EQ(rig.driver()->outputNames(), c.outputNames);
        EXPECT_EQ(rig.driver()->hasPorts(), !c.inputNames.isEmpty() || !c.outputNames.isEmpty());
        EXPECT_EQ(rig.device()->ZuMediaDevice::name(), "MME Midi");
        EXPECT_EQ(rig.device()->ZuObject::name(), "ZuMidiDevice");
        EXPECT_EQ(rig.device()->label(), "MIDI");
        EXPECT_EQ(rig.device()->kind(), kMediaDeviceMidi);
        expectNodes(nodesOf(rig.device(), kBusDirectionInput), c.inputs);
        expectNodes(nodesOf(rig.device(), kBusDirectionOutput), c.outputs);
    }
}

TEST(MidiDevice, IncomingMessagesCarryTheirPortNumber)
{
    MidiRig rig({{Port{QStringLiteral("Broken"), false, true}, Port{QStringLiteral("Keys")}}, {}, false});
    RecordingReceiver receiver;
    rig.device()->addReceiver(&receiver, ZuMidiDevice::kAllPorts);
    // inject() counts every port of the setup, the event only the opened ones. Keys is port 1
    // here, but Broken before it was left out, so the event arrives with input port 0.
    ASSERT_TRUE(ZuMidiLoopbackPorts::inject(1, 0x90, 0x3C, 0x64));
    ASSERT_TRUE(receiver.waitFor(1));
    const ReceivedEvent event = receiver.events().front();
    EXPECT_EQ(event.statusByte, 0x90);
    EXPECT_EQ(event.data1, 0x3C);
    EXPECT_EQ(event.data2, 0x64);
    EXPECT_EQ(event.inputPort, 0);
    EXPECT_GE(event.time, 0.0); // milliseconds since the input started
    EXPECT_EQ(receiver.sources(), QList<ZuMidiDevice*>{rig.device()});
    // The port that failed to open delivers nothing; one that is not there is refused.
    EXPECT_TRUE(ZuMidiLoopbackPorts::inject(0, 0x90, 1, 1));
    EXPECT_FALSE(ZuMidiLoopbackPorts::inject(2, 0x90, 1, 1));
    // A further message on the working port shows that nothing came from port 0 in between: the
    // count must be exactly two.
    ASSERT_TRUE(ZuMidiLoopbackPorts::inject(1, 0x80, 0x3C, 0));
    ASSERT_TRUE(receiver.waitFor(2));
    EXPECT_EQ(receiver.events().back().statusByte, 0x80);
    EXPECT_EQ(receiver.count(), 2);
    // The device holds a pointer to this local receiver, so it is taken off before the receiver
    // goes out of scope.
    rig.device()->removeReceiver(&receiver);
}

TEST(MidiDevice, ActiveSensingAndTheStatusesAboveClockAreNeverQueued)
{
    MidiRig rig(MidiRig::ports({"Keys"}, {}));
    RecordingReceiver receiver;
    rig.device()->addReceiver(&receiver, ZuMidiDevice::kAllPorts);
    // Of the six statuses, 0xFE, 0xFD and 0xFF are dropped, while 0xF8, 0xFC and 0xB0 arrive. So
    // 0xFC passes although it lies above the clock. inject() answers true for the dropped ones
    // too, so only the receiver can tell them apart.
    for (int status : {0xFE, 0xF8, 0xFD, 0xFC, 0xFF, 0xB0})
        ASSERT_TRUE(ZuMidiLoopbackPorts::inject(0, std::uint8_t(status), 7, 0));
    // The controller is sent last as an end mark: once three events are in, everything injected
    // before it has been handled.
    ASSERT_TRUE(receiver.waitFor(3));
    std::vector<int> statuses;
    for (const ReceivedEvent& event : receiver.events())
        statuses.push_back(event.statusByte);
    // One input is dispatched in order: the controller comes last.
    EXPECT_EQ(statuses, (std::vector<int>{0xF8, 0xFC, 0xB0}));
    rig.device()->removeReceiver(&receiver);
}

TEST(MidiDevice, APortFilterLetsOneInputThrough)
{
    MidiRig rig(MidiRig::ports({"Keys", "Pads"}, {}));
    RecordingReceiver onlyPads;
    RecordingReceiver all;
    // The filter is the zero-based input number, so 1 means Pads.
    rig.device()->addReceiver(&onlyPads, 1);
    rig.device()->addReceiver(&all, ZuMidiDevice::kAllPorts);
    // A null receiver is accepted, and the events that follow still reach the other two.
    rig.device()->addReceiver(nullptr, ZuMidiDevice::kAllPorts);
    ASSERT_TRUE(ZuMidiLoopbackPorts::inject(0, 0x90, 40, 1));
    // Waiting for the first event before injecting the second fixes the order across the two
    // inputs, which the check on the front event of this receiver needs.
    ASSERT_TRUE(all.waitFor(1));
    ASSERT_TRUE(ZuMidiLoopbackPorts::inject(1, 0x90, 50, 1));
    // Receivers are called in list order: once the last one has the event,
    // the filtered one has had its chance.
    ASSERT_TRUE(all.waitFor(2));
    ASSERT_EQ(onlyPads.count(), 1);
    EXPECT_EQ(onlyPads.events().front().data1, 50);
    EXPECT_EQ(onlyPads.events().front().inputPort, 1);
    EXPECT_EQ(all.events().front().inputPort, 0);
    rig.device()->removeReceiver(&onlyPads);
    rig.device()->removeReceiver(&all);
}

// The loopback keeps the sent bytes for each port and adds to them, so later checks on a port
// include what was sent earlier.
TEST(MidiDevice, EventsGoOutAsTheirStoredBytes)
{
    MidiRig rig(MidiRig::ports({}, {"Synth", "Sampler"}));
    ZuMmeMidi* driver = rig.driver();
    const ZuMidiEvent note(0x92, 0x3C, 0x64, 0.0, 0);
    EXPECT_TRUE(driver->sendEvent(&note, 0));
    EXPECT_EQ(ZuMidiLoopbackPorts::sentBytes(0), QByteArray::fromHex("923c64"));

    struct Case
    {
        const char* what;
        int port;
        bool sent;
    };
    // With two outputs the valid ports are 0 and 1. The refused sends must leave nothing behind,
    // which the check after the loop confirms for port 1.
    const Case cases[] = {{"last port", 1, true}, {"past the outputs", 2, false}, {"negative", -1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(driver->sendEvent(&note, c.port), c.sent) << c.what;
    EXPECT_EQ(ZuMidiLoopbackPorts::sentBytes(1), QByteArray::fromHex("923c64"));
    EXPECT_FALSE(driver->sendEvent(nullptr, 0));

    // The status decides how many bytes go out: a program change sends two and a clock one, though
    // both events are built with two data values. After the note, port 0 therefore holds 92 3c 64,
    // then c1 05, then f8.
    ZuMidiEvent program(0xC1, 5, 0, 0.0, 0);
    ZuMidiEvent clock(0xF8, 0, 0, 0.0, 0);
    EXPECT_TRUE(driver->sendEvents({&program, &clock}, 0));
    EXPECT_EQ(ZuMidiLoopbackPorts::sentBytes(0), QByteArray::fromHex("923c64" "c105" "f8"));
    EXPECT_TRUE(driver->sendEvents({&program}, 9)); // true whatever each send answered
}

TEST(MidiDevice, AWiredOutputComesBackOnItsInput)
{
    // The last argument wires the output to the input, so a sent event takes the whole way out and
    // back in.
    MidiRig rig(MidiRig::ports({"Loop"}, {"Loop"}, true));
    RecordingReceiver receiver;
    rig.device()->addReceiver(&receiver, 0);
    const ZuMidiEvent note(0x95, 61, 90, 0.0, 0);
    ASSERT_TRUE(rig.driver()->sendEvent(&note, 0));
    ASSERT_TRUE(receiver.waitFor(1));
    EXPECT_EQ(receiver.events().front().statusByte, 0x95);
    EXPECT_EQ(receiver.events().front().data1, 61);
    EXPECT_EQ(receiver.events().front().data2, 90);
    rig.device()->removeReceiver(&receiver);
}

// A bus is looked up by port name and direction, made at the first request and handed out again at
// later ones.
TEST(MidiDevice, EachPortHasOneBusMadeOnDemand)
{
    MidiRig rig(MidiRig::ports({"Keys", "Pads"}, {"Synth"}));
    ZuMidiDevice* device = rig.device();
    // Before any request the node exists but has no bus.
    EXPECT_EQ(device->findBusNode("Pads", kBusDirectionInput, false)->bus(), nullptr);

    ZuBus* pads = device->createInputBus("Pads");
    ASSERT_NE(pads, nullptr);
    EXPECT_NE(dynamic_cast<ZuMidiBus*>(pads), nullptr);
    EXPECT_EQ(device->createInputBus("Pads"), pads);
    // The name with the device in front, as the registry lists it, leads to the same bus as the
    // bare port name.
    EXPECT_EQ(device->createInputBus("MME Midi: Pads"), pads);
    EXPECT_EQ(pads->index(), 1);
    EXPECT_EQ(pads->nodeName(), "MME Midi");
    EXPECT_EQ(pads->ZuObject::name(), "ZuMidiProcess");
    EXPECT_EQ(pads->mediaDevice(), device);
    // Creating does not count as using: after three requests the count is still zero. Releasing
    // the bus in this state does not discard it, since the next request returns the same one.
    EXPECT_EQ(pads->userCount(), 0);
    device->releaseBus(pads);
    EXPECT_EQ(device->createInputBus("Pads"), pads);

    struct Case
    {
        const char* what;
        ZuBus* bus;
    };
    // The requests are made while the table is built; the loop only looks at the answers.
    const Case missing[] = {
        {"an input asked as an output", device->createOutputBus("Keys")},
        {"an output asked as an input", device->createInputBus("Synth")},
        {"no such port", device->createInputBus("Drums")},
    };
    for (const Case& c : missing)
        EXPECT_EQ(c.bus, nullptr) << c.what;
    ZuBus* synth = device->createOutputBus("Synth");
    ASSERT_NE(synth, nullptr);
    EXPECT_EQ(synth->index(), 0);
    // Inputs and outputs are numbered separately. Synth has index 0 as the first output, and the
    // first input still gets a bus of its own.
    EXPECT_NE(synth, device->createInputBus("Keys"));
}

TEST(MidiDevice, RoutingFindsThePortsThroughTheRegistry)
{
    MidiRig rig(MidiRig::ports({"Keys", "Pads"}, {"Synth"}));
    ZuMediaDevices* devices = ZuMediaDevices::instance();
    ASSERT_NE(devices, nullptr);
    // The registry takes "device: port" entries, and the kind has to match as well: the same name
    // finds nothing among the audio devices.
    EXPECT_EQ(devices->findDevice("MME Midi: Pads", kMediaDeviceMidi), rig.device());
    EXPECT_EQ(devices->findDevice("MME Midi: Pads", kMediaDeviceAudio), nullptr);
    EXPECT_EQ(devices->inputBusEntries(kMediaDeviceMidi, {}), QStringList({"MME Midi: Keys", "MME Midi: Pads"}));
    EXPECT_EQ(devices->outputBusEntries(kMediaDeviceMidi, {}), QStringList({"MME Midi: Synth"}));
    ZuBus* pads = devices->createInputBus(kMediaDeviceMidi, "MME Midi: Pads");
    ASSERT_NE(pads, nullptr);
    // Asking the registry and asking the device end at the same bus, so routing and direct callers
    // share it.
    EXPECT_EQ(pads, rig.device()->createInputBus("Pads"));
    EXPECT_EQ(devices->createOutputBus(kMediaDeviceMidi, "MME Midi: Synth"), rig.device()->createOutputBus("Synth"));
    EXPECT_EQ(devices->createOutputBus(kMediaDeviceMidi, "MME Midi: Pads"), nullptr);

    // Taken off through the registry, a receiver hears nothing more.
    RecordingReceiver removed;
    RecordingReceiver kept;
    rig.device()->addReceiver(&removed, ZuMidiDevice::kAllPorts);
    // The same receiver is registered twice, for all ports and for port 1. Either entry would pass
    // on the message injected below, so the single removal has to clear both.
    rig.device()->addReceiver(&removed, 1);
    rig.device()->addReceiver(&kept, ZuMidiDevice::kAllPorts);
    devices->removeMidiReceiver(&removed);
    ASSERT_TRUE(ZuMidiLoopbackPorts::inject(1, 0x90, 1, 1));
    ASSERT_TRUE(kept.waitFor(1));
    EXPECT_EQ(removed.count(), 0);
    rig.device()->removeReceiver(&kept);

    // Shutting down takes the device out of the registry. The last receiver is removed before
    // that, while the device is still there.
    rig.shutDown();
    EXPECT_EQ(devices->findDevice("MME Midi", kMediaDeviceMidi), nullptr);
}

} // namespace
