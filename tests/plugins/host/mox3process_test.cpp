// A hosted plug-in's process in the graph over the manual driver: its
// switching, blocks, MIDI input, parameter changes and transport context.
#include "allocationcounter.h"
#include "audio/driver/zuaudiosys.h"
#include "audio/zuaudiobuffer.h"
#include "audio/zuclock.h"
#include "audio/zutransport.h"
#include "audio/zutransporttimerecord.h"
#include "framework/qguivalue.h"
#include "framework/sdkbase/ieventlist.h"
#include "midi/zumidievent.h"
#include "plugins/mox/moxclasses.h"
#include "moxhostedplugin.h"
#include "moxtestlog.h"
#include "plugins/host/iparameterchanges.h"
#include "plugins/host/parameterchanges.h"
#include "plugins/host/plugbusinfo.h"
#include "plugins/host/plugfactoryinfo.h"
#include "plugins/host/plugevent.h"
#include "plugins/host/zumox3plugin.h"
#include "plugins/host/zumox3plugprocess.h"
#include "audio/zumanualaudiorig.h"
#include "audio/zutesttone.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using orvanta::test::AllocationCounter;
using orvanta::test::MoxHostedPlugin;
using orvanta::test::MoxTestLog;

namespace {

constexpr float kTone = 1.0f;

// A clock that tells one time stamp.
class FixedClock : public ZuClock
{
public:
    explicit FixedClock(double seconds) : m_seconds(seconds) {}
    double timeValue() override { return m_seconds; }

private:
    double m_seconds;
};

// A test module's plug-in between a constant tone and the rig's output.
class Running
{
public:
    // Links tone, process and the rig's output bus in that order. If the plug-in did not set up,
    // process stays null and nothing is linked, which is why the tests assert run.process before
    // they use anything else.
    Running(ZuManualAudioRig& rig, const QString& variant) : m_rig(rig), plugin(variant)
    {
        node = plugin.node();
        if (!node)
            return;
        process = static_cast<ZuMox3PlugProcess*>(node->audioProcess());
        tone = new ZuTestTone(2, kTone);
        process->addSource(tone);
        if (ZuAudioProcess* out = m_rig.outputBus())
            out->addSource(process);
    }
    // Unlinks by hand what the constructor linked. This body runs before the plugin member is
    // destroyed, so the process still exists while the graph lets go of it. A null process means
    // nothing is linked, either because the setup failed or because a test has already taken the
    // graph apart.
    ~Running()
    {
        if (!process)
            return;
        if (ZuAudioProcess* out = m_rig.outputBus())
            out->removeSource(process);
        process->removeSource(tone);
        tone->release();
    }

    // The first frame of a channel of the process's last block.
    float out(int channel) const { return process->outputChannel(channel)[0]; }

private:
    ZuManualAudioRig& m_rig;

public:
    MoxHostedPlugin plugin;
    ZuMox3Plugin* node = nullptr;
    ZuMox3PlugProcess* process = nullptr;
    ZuTestTone* tone = nullptr;
};

// Reads an event from the list handed to the plug-in for the last block and converts it to the
// plug-in's own layout. The index must be below eventCount(), as the result of getEvent is not
// looked at.
Tarvik::Mox::PlugEvent eventAt(const ZuMox3PlugProcess* process, int index)
{
    Tarvik::Mox::Event event;
    process->processData().inputEvents->getEvent(index, event);
    return Tarvik::Mox::PlugEvent::fromEvent(event);
}

int eventCount(const ZuMox3PlugProcess* process)
{
    return process->processData().inputEvents->eventCount();
}

void send(ZuMox3Plugin* node, int status, int data1, int data2, int offset = 0)
{
    ZuMidiEvent event(status, data1, data2, 0.0, 0);
    // The offset travels in the event's second extra integer and comes out as the sample offset
    // inside the block.
    event.setExtraInt2(offset);
    node->sendMidiEvent(&event);
}

QStringList processorCalls(const MoxTestLog& log, int mark)
{
    QStringList calls;
    for (const QString& line : log.since(mark)) {
        // Each line is cut to the call name and its first argument, so that
        // "processor.prepareProcessing 0 0 256" becomes "processor.prepareProcessing 0". Expected
        // sequences then hold for whatever block size the rig uses.
        if (line.startsWith(QLatin1String("component.setActive")) || line.startsWith(QLatin1String("processor.")))
            calls.append(line.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ') + line.section(QLatin1Char(' '), 1, 1));
    }
    return calls;
}

class Mox3Process : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(rig.isRunning()); }

    MoxTestLog log;
    ZuManualAudioRig rig;
};

} // namespace

// Making the plug-in switches it on once. After that a new block size or sample rate has to take
// it through a full restart, because it may only be prepared anew while it is inactive.
TEST_F(Mox3Process, SwitchesOnWhenMadeAndAroundBlockSizeChanges)
{
    const int mark = log.mark();
    Running run(rig, QStringLiteral("gain"));
    ASSERT_TRUE(run.process);
    EXPECT_TRUE(run.process->isActive());
    const int frames = rig.system()->blockSize();
    EXPECT_EQ(processorCalls(log, mark),
              QStringList({"component.setActive 1", "processor.prepareProcessing 0", "processor.setProcessingActive 1"}));
    EXPECT_TRUE(log.contains(QStringLiteral("processor.prepareProcessing 0 0 %1").arg(frames), mark));

    // The audio system may tell a change more than once; each time the
    // plug-in is switched off and on in this order.
    const QStringList restart = {"component.setActive 0", "processor.setProcessingActive 0", "component.setActive 1",
                                 "processor.prepareProcessing 0", "processor.setProcessingActive 1"};
    // Accepts one or more complete restarts and nothing else: 5 or 10 calls in the right order
    // pass, while 7 calls, or none, fail. The modulo compares every call with its place in the
    // five-step pattern.
    const auto restarts = [&](int mark) {
        const QStringList calls = processorCalls(log, mark);
        bool ok = !calls.isEmpty() && calls.size() % restart.size() == 0;
        for (int i = 0; ok && i < calls.size(); ++i)
            ok = calls.at(i) == restart.at(i % restart.size());
        return ok;
    };
    const int changed = log.mark();
    const int half = frames / 2;
    rig.system()->setFixedBlockSize(half);
    EXPECT_TRUE(restarts(changed)) << processorCalls(log, changed).join(QLatin1Char(',')).toStdString();
    // The new size has to arrive in the setup, in the block data and in the input buffer alike; if
    // one lagged behind, the plug-in could be told of more frames than the buffer holds.
    EXPECT_EQ(run.process->processSetup().maxBlockSize, half);
    EXPECT_EQ(run.process->processData().frameCount, half);
    EXPECT_EQ(run.process->pluginInput()->frameCount(), half);

    const int rate = log.mark();
    rig.system()->notifySampleRateChanged();
    EXPECT_TRUE(restarts(rate)) << processorCalls(log, rate).join(QLatin1Char(',')).toStdString();
    rig.system()->setFixedBlockSize(0);
}

// When the plug-in refuses a block or is suspended, the input must come out unchanged instead of
// silence. The two cases differ in the log: a refusing plug-in was called, a suspended one was
// not.
TEST_F(Mox3Process, BlocksGoThroughThePluginOrPassThrough)
{
    struct Case
    {
        const char* name;
        const char* variant;
        bool suspended;
        bool fullGain; // controller 7 at 127 before the block
        float expected;
        bool called;
    };
    const Case cases[] = {
        {"gain at its default", "gain", false, false, kTone * float(MoxClasses::kDefaultGain), true},
        {"gain driven by controller 7", "gain", false, true, kTone, true},
        {"process answering 1 passes through", "processfalse", false, false, kTone, true},
        {"suspended passes through uncalled", "gain", true, false, kTone, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Running run(rig, QLatin1String(c.variant));
        ASSERT_TRUE(run.process);
        run.node->setSuspended(c.suspended ? 1 : 0);
        // Controller values are scaled by 127, so 127 gives a gain of 1.0 and the tone comes out
        // at its full level. The event is sent before the pump so that the same block already
        // applies it.
        if (c.fullGain)
            send(run.node, 0xB0, MoxClasses::kGainMidiController, 127);
        const int mark = log.mark();
        ASSERT_TRUE(rig.pump(1));
        EXPECT_FLOAT_EQ(run.out(0), c.expected);
        EXPECT_FLOAT_EQ(run.out(1), c.expected);
        EXPECT_EQ(log.contains(QStringLiteral("processor.process"), mark), c.called);
    }
}

// Several readers may pull the same process in one cycle. The first call does the work; a later
// one in the same cycle answers true without handing the plug-in the block again, which would
// advance its state twice.
TEST_F(Mox3Process, CallsThePluginOncePerCycle)
{
    Running run(rig, QStringLiteral("gain"));
    ASSERT_TRUE(run.process);
    const int mark = log.mark();
    ASSERT_TRUE(rig.pump(1));
    // No new cycle was started since the pump, so this is the repeated call.
    EXPECT_TRUE(run.process->process());
    EXPECT_EQ(log.since(mark).filter(QStringLiteral("processor.process")).size(), 1);
}

// The graph may keep a process alive longer than its node. Such a process must answer false and
// never call into the plug-in again, neither for blocks nor for block size changes.
TEST_F(Mox3Process, NodeGoneLeavesTheProcessLockedAndSilent)
{
    Running run(rig, QStringLiteral("gain"));
    ASSERT_TRUE(run.process);
    // This extra reference keeps the process valid after the node has given up its own; the
    // release further down pays it back.
    run.process->retain();
    const int mark = log.mark();
    run.plugin.releaseNode();
    // The node's end switched the plug-in off before it went.
    EXPECT_EQ(processorCalls(log, mark), QStringList({"component.setActive 0", "processor.setProcessingActive 0"}));
    EXPECT_TRUE(log.contains(QStringLiteral("component.terminate"), mark));

    const int after = log.mark();
    ASSERT_TRUE(rig.pump(2));
    EXPECT_FALSE(run.process->process());
    rig.system()->setFixedBlockSize(rig.system()->blockSize() / 2);
    rig.system()->setFixedBlockSize(0);
    ASSERT_TRUE(rig.pump(1));
    EXPECT_FALSE(run.process->process());
    // Matches any call to the component or the processor, so one call that slipped through during
    // the pumps or the size changes fails the test.
    EXPECT_TRUE(log.since(after).filter(QRegExp(QStringLiteral("^(component|processor)\\."))).isEmpty());
    EXPECT_FALSE(run.process->isActive());
    rig.outputBus()->removeSource(run.process);
    run.process->removeSource(run.tone);
    run.process->release();
    // Makes the destructor of Running return early. The lines around it have already unlinked the
    // process and release the tone, and doing so twice would touch freed objects.
    run.process = nullptr;
    run.tone->release();
}

TEST_F(Mox3Process, ProcessWithoutNodeIsOrphaned)
{
    auto* process = new ZuMox3PlugProcess(nullptr);
    EXPECT_FALSE(process->isActive());
    process->setBlockSize(rig.system()->blockSize());
    // A new cycle makes this a block the process has not seen yet, so the refusal comes from the
    // missing node.
    rig.system()->advanceProcessCycle();
    EXPECT_FALSE(process->process());
    process->release();
}

// Sends MIDI to the node and reads back what the next block hands the plug-in: notes and
// polyphonic pressure as events, mapped controllers as parameter points. The block also clears the
// input of the one before it.
TEST_F(Mox3Process, MidiBecomesEventsAndParameterChanges)
{
    Running run(rig, QStringLiteral("gain"));
    ASSERT_TRUE(run.process);
    struct Case
    {
        const char* name;
        int status;
        int data1;
        int data2;
        std::uint16_t type;
        double value;
    };
    using Tarvik::Mox::PlugEvent;
    // The low four bits of the status are the channel, so 0x93 is a note on for channel 3.
    // Velocities and pressures are scaled to the range 0 to 1 by dividing by 127, which makes 100
    // about 0.787. A note on at velocity 0 keeps its type and is not turned into a note off.
    const Case cases[] = {
        {"note on", 0x93, 60, 100, PlugEvent::kNoteOn, 100 / 127.0},
        {"note on at velocity 0 stays on", 0x90, 61, 0, PlugEvent::kNoteOn, 0.0},
        {"note off", 0x85, 62, 64, PlugEvent::kNoteOff, 64 / 127.0},
        {"polyphonic pressure", 0xA1, 63, 127, PlugEvent::kPolyPressure, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The offset 7 is the value expected back in sampleOffset.
        send(run.node, c.status, c.data1, c.data2, 7);
        ASSERT_TRUE(rig.pump(1));
        ASSERT_EQ(eventCount(run.process), 1);
        const PlugEvent e = eventAt(run.process, 0);
        EXPECT_EQ(e.type, c.type);
        EXPECT_EQ(e.busIndex, 0);
        EXPECT_EQ(e.sampleOffset, 7);
        EXPECT_EQ(e.flags, 1);
        // The event's data holds a different member for each type, so only the member that belongs
        // to the type is read.
        switch (c.type) {
        case PlugEvent::kNoteOn:
            EXPECT_EQ(e.data.noteOn.channel, c.status & 0xF);
            EXPECT_EQ(e.data.noteOn.pitch, c.data1);
            EXPECT_FLOAT_EQ(e.data.noteOn.velocity, float(c.value));
            EXPECT_EQ(e.data.noteOn.noteId, -1);
            break;
        case PlugEvent::kNoteOff:
            EXPECT_EQ(e.data.noteOff.pitch, c.data1);
            EXPECT_FLOAT_EQ(e.data.noteOff.velocity, float(c.value));
            EXPECT_EQ(e.data.noteOff.noteId, -1);
            break;
        default:
            EXPECT_FLOAT_EQ(e.data.polyPressure.pressure, float(c.value));
            EXPECT_EQ(e.data.polyPressure.noteId, -1);
        }
        // The next block starts empty.
        ASSERT_TRUE(rig.pump(1));
        EXPECT_EQ(eventCount(run.process), 0);
    }

    // Controllers: mapped ones become one point each at the event's offset.
    send(run.node, 0xB2, MoxClasses::kGainMidiController, 10, 12);
    send(run.node, 0xB2, MoxClasses::kGainMidiController, 20, 12);
    send(run.node, 0xB2, MoxClasses::kGainMidiController, 30, 3);
    send(run.node, 0xB0, 10, 64);  // not mapped
    send(run.node, 0xE0, 0, 64);   // pitch bend: not mapped
    send(run.node, 0xD0, 64, 0);   // channel pressure: not mapped
    send(run.node, 0xF8, 0, 0);    // other messages: dropped
    ASSERT_TRUE(rig.pump(1));
    EXPECT_EQ(eventCount(run.process), 0);
    Tarvik::Mox::IParameterChanges* changes = run.process->processData().inputParameterChanges;
    // One queue is expected, as the unmapped controller, the pitch bend and the channel pressure
    // must not open queues of their own.
    ASSERT_EQ(changes->queueCount(), 1);
    Tarvik::Mox::IParamValueQueue* queue = changes->queueAt(0);
    EXPECT_EQ(queue->parameterId(), MoxClasses::kGainParameter);
    ASSERT_EQ(queue->pointCount(), 2);
    std::int32_t offset = 0;
    double value = 0.0;
    ASSERT_EQ(queue->pointAt(0, offset, value), Tarvik::kResultOk);
    EXPECT_EQ(offset, 3);
    EXPECT_DOUBLE_EQ(value, 30 / 127.0);
    ASSERT_EQ(queue->pointAt(1, offset, value), Tarvik::kResultOk);
    EXPECT_EQ(offset, 12);
    EXPECT_DOUBLE_EQ(value, 20 / 127.0);
    // Pitch bend and channel pressure have no controller number in MIDI, so the plug-in is asked
    // about them under 128 and 129, just past the range 0 to 127. It was asked and had no mapping,
    // which is why neither became a point.
    EXPECT_TRUE(log.contains(QStringLiteral("mapping.parameterForController 0 0 129")));
    EXPECT_TRUE(log.contains(QStringLiteral("mapping.parameterForController 0 0 128")));

    // Past the room of a block the rest is dropped.
    for (int i = 0; i < ZuMox3PlugProcess::kEventCapacity + 10; ++i)
        send(run.node, 0x90, i, 100);
    // Ten more notes were sent than fit. The pitches count up from 0, so finding the capacity
    // minus 1 in the last place shows that the earliest events are kept and the latest ten
    // dropped.
    ASSERT_TRUE(rig.pump(1));
    EXPECT_EQ(eventCount(run.process), ZuMox3PlugProcess::kEventCapacity);
    EXPECT_EQ(eventAt(run.process, ZuMox3PlugProcess::kEventCapacity - 1).data.noteOn.pitch,
              ZuMox3PlugProcess::kEventCapacity - 1);
}

// Exercises the parameter change list alone, without a plug-in: lookup by id, growth past the
// prepared room, points sorted by offset, and reuse of queues after a clear.
TEST(Mox3ParameterChanges, QueuesAndPoints)
{
    auto* changes = new Tarvik::Mox::ParameterChanges(2);
    std::int32_t index = -1;
    Tarvik::Mox::IParamValueQueue* first = changes->addQueue(100, index);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(changes->addQueue(200, index)->parameterId(), 200u);
    // An id that already has a queue gets that queue and its index back, so a parameter never
    // appears twice in a block.
    EXPECT_EQ(changes->addQueue(100, index), first);
    EXPECT_EQ(index, 0);
    // Beyond the room a queue is added.
    changes->addQueue(300, index);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(changes->queueCapacity(), 3);
    EXPECT_EQ(changes->queueAt(-1), nullptr);
    EXPECT_EQ(changes->queueAt(3), nullptr);

    // The index tells where each point landed: 10 goes into the empty queue at 0, 5 goes in front
    // of it at 0, and 20 goes behind both at 2.
    const int expectedIndex[] = {0, 0, 2};
    const int added[] = {10, 5, 20};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(first->addPoint(added[i], added[i] / 100.0, index), Tarvik::kResultOk);
        EXPECT_EQ(index, expectedIndex[i]);
    }
    ASSERT_EQ(first->pointCount(), 3);
    std::int32_t offset = 0;
    double value = 0.0;
    const int ordered[] = {5, 10, 20};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(first->pointAt(i, offset, value), Tarvik::kResultOk);
        EXPECT_EQ(offset, ordered[i]);
        EXPECT_DOUBLE_EQ(value, ordered[i] / 100.0);
    }
    EXPECT_EQ(first->pointAt(3, offset, value), Tarvik::kResultFalse);
    EXPECT_EQ(first->pointAt(-1, offset, value), Tarvik::kResultFalse);

    // Spare queues are reused, without their old points.
    changes->clearQueue();
    EXPECT_EQ(changes->queueCount(), 0);
    // A new id receives the same queue object that served id 100 before, so pointers to queues
    // must not be kept across a clear.
    EXPECT_EQ(changes->addQueue(400, index), first);
    EXPECT_EQ(first->pointCount(), 0);
    changes->setMaxParameters(1);
    EXPECT_EQ(changes->queueCapacity(), 1);
    // A negative room is ignored and the capacity stays at 1.
    changes->setMaxParameters(-1);
    EXPECT_EQ(changes->queueCapacity(), 1);
    EXPECT_EQ(changes->release(), 0);
}

TEST_F(Mox3Process, SamePointOffsetKeepsTheLaterValue)
{
    auto* changes = new Tarvik::Mox::ParameterChanges(1);
    std::int32_t index = 0;
    Tarvik::Mox::IParamValueQueue* queue = changes->addQueue(1, index);
    queue->addPoint(4, 0.1, index);
    queue->addPoint(4, 0.9, index);
    std::int32_t offset = 0;
    double value = 0.0;
    // The second point at offset 4 overwrites the first instead of being added beside it, so there
    // is one point, with 0.9.
    ASSERT_EQ(queue->pointCount(), 1);
    queue->pointAt(0, offset, value);
    EXPECT_DOUBLE_EQ(value, 0.9);
    changes->release();
}

TEST_F(Mox3Process, ContextFollowsTheTransport)
{
    Running run(rig, QStringLiteral("gain"));
    ASSERT_TRUE(run.process);
    ZuTransport* transport = rig.transport();
    // The process updates this one context in place, so the reference shows new values after every
    // pump.
    const Tarvik::Mox::PlugProcessContext& context = run.process->processContext();

    transport->setClock(new FixedClock(2.5));
    ASSERT_TRUE(rig.pump(1));
    // The clock's seconds become nanoseconds: 2.5 s gives 2500000000.
    EXPECT_EQ(context.systemTime, 2500000000LL);
    EXPECT_EQ(context.state, 0xE700u);
    EXPECT_EQ(context.tempo, transport->tempo());
    EXPECT_EQ(context.sampleRate, rig.system()->sampleRate());
    EXPECT_EQ(context.timeSigNumerator, 4);

    transport->setClock(new ZuClock);
    transport->start(0);
    send(run.node, 0x90, 60, 100);
    ASSERT_TRUE(rig.pump(1));
    EXPECT_EQ(context.systemTime, 0);
    // Compared with the stopped transport above, starting it adds the bit 0x2 and leaves the
    // others as they were.
    EXPECT_EQ(context.state, 0xE702u);
    // The event's musical position is that of its block, so the two must match exactly.
    EXPECT_EQ(eventAt(run.process, 0).ppqPosition, context.projectTimeMusic);
    transport->stop();

    // A stereo input and a mono side input: channels 0 and 1, then 2.
    const Tarvik::Mox::PlugProcessData& data = run.process->processData();
    const ZuAudioBuffer* input = run.process->pluginInput();
    ASSERT_EQ(data.inputBusCount, 2);
    ASSERT_EQ(data.inputs[0].channelCount, 2);
    ASSERT_EQ(data.inputs[1].channelCount, 1);
    EXPECT_EQ(data.inputs[0].channelBuffers[0], input->channel(0));
    EXPECT_EQ(data.inputs[0].channelBuffers[1], input->channel(1));
    // The buses share one input buffer with their channels laid end to end, so the first channel
    // of the mono bus follows the two of the stereo bus.
    EXPECT_EQ(data.inputs[1].channelBuffers[0], input->channel(2));
    ASSERT_EQ(data.outputBusCount, 1);
    EXPECT_EQ(data.outputs[0].channelCount, 2);
}

// The record's flags depend on the previous call as well as on the transport, since bit 0x1
// reports that the running state changed between two calls. The order of the calls below is
// therefore part of the test.
TEST_F(Mox3Process, TimeRecordFlagsFollowTheRunningState)
{
    ZuTransport* transport = rig.transport();
    ZuTransportTimeRecord record;
    EXPECT_EQ(fillTransportTimeRecord(nullptr, transport, &record), nullptr);
    EXPECT_EQ(fillTransportTimeRecord(rig.system(), nullptr, &record), nullptr);
    // Settle the remembered state on stopped.
    fillTransportTimeRecord(rig.system(), transport, &record);
    // The first call may still report a change against whatever was remembered before; the second
    // sees stopped twice in a row and so yields the plain value.
    fillTransportTimeRecord(rig.system(), transport, &record);
    EXPECT_EQ(record.flags, 0x7700);
    transport->start(0);
    ASSERT_EQ(fillTransportTimeRecord(rig.system(), transport, &record), &record);
    // 0x7703 is the stopped value plus 0x2 for running and 0x1 for the change. The next call finds
    // nothing new and gives 0x7702.
    EXPECT_EQ(record.flags, 0x7703);
    fillTransportTimeRecord(rig.system(), transport, &record);
    EXPECT_EQ(record.flags, 0x7702);
    transport->valueById(ZuTransport::CycleId)->setValue(1);
    transport->valueById(ZuTransport::RecordId)->setValue(1);
    fillTransportTimeRecord(rig.system(), transport, &record);
    // Cycle and record together add 0xC to the 0x2 for running. They do not set the change bit.
    EXPECT_EQ(record.flags, 0x770E);
    transport->valueById(ZuTransport::RecordId)->setValue(0);
    transport->valueById(ZuTransport::CycleId)->setValue(0);
    transport->stop();
    fillTransportTimeRecord(rig.system(), transport, &record);
    // Stopping clears the running bit and leaves just the change bit on the stopped value.
    EXPECT_EQ(record.flags, 0x7701);
    EXPECT_EQ(record.smpteFrameRate, 2);
    EXPECT_EQ(record.tempo, transport->tempo());
    // The marker is multiplied by beats per second, so a marker at 4 s with a tempo of 120 would
    // give 8 beats.
    EXPECT_DOUBLE_EQ(record.cycleEnd, transport->marker(2) * transport->tempo() / 60.0);
}

// One thread fills the node's MIDI queue while this one runs blocks that empty it. Events may be
// dropped on the way when a block is full, but the controller value is the same in every message,
// so the final gain is known.
TEST_F(Mox3Process, MidiFromAnotherThreadDuringBlocks)
{
    Running run(rig, QStringLiteral("gain"));
    ASSERT_TRUE(run.process);
    constexpr int kEvents = 2000;
    std::atomic<bool> done{false};
    std::thread sender([&] {
        for (int i = 0; i < kEvents; ++i) {
            // The modulo keeps the offsets within 0 to 63 and, below, the pitches within 0 to 127.
            send(run.node, 0xB0, MoxClasses::kGainMidiController, 127, i % 64);
            send(run.node, 0x90, i % 128, 100, i % 64);
        }
        done = true;
    });
    int blocks = 0;
    while (!done.load())
        blocks += rig.pump(1) ? 1 : 0;
    // After the join nothing more can arrive, so the blocks that follow work through whatever is
    // still queued.
    sender.join();
    ASSERT_TRUE(rig.pump(1));
    // The last controller value reached the plug-in.
    ASSERT_TRUE(rig.pump(1));
    EXPECT_FLOAT_EQ(run.out(0), kTone);
    EXPECT_GE(blocks, 0);
}

// A block must never wait for the thread that holds the queue. It runs without the waiting input,
// which stays queued and reaches the plug-in with the next block.
TEST_F(Mox3Process, HeldQueueDelaysTheInputOneBlockWithoutStallingIt)
{
    Running run(rig, QStringLiteral("instrument"));
    ASSERT_TRUE(run.process);
    send(run.node, 0x90, 60, 100);

    std::mutex m;
    std::condition_variable changed;
    bool held = false;
    bool letGo = false;
    std::thread holder([&] {
        // Holds the queue until the test lets go. The wait below releases m but not this lock, so
        // the main thread can use m for signalling while the queue stays taken.
        std::lock_guard<std::mutex> queue(run.process->queueMutex());
        std::unique_lock<std::mutex> lock(m);
        held = true;
        changed.notify_all();
        changed.wait(lock, [&] { return letGo; });
    });
    {
        std::unique_lock<std::mutex> lock(m);
        // Ensures that the holder owns the queue before the block runs. The time limit turns a
        // holder that never starts into a failure instead of an endless wait.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return held; }));
    }
    ASSERT_TRUE(rig.pump(1));
    EXPECT_EQ(eventCount(run.process), 0);
    {
        std::lock_guard<std::mutex> lock(m);
        // Set under m so that the holder cannot miss the change between testing letGo and going to
        // sleep.
        letGo = true;
    }
    changed.notify_all();
    // The queue lock is given back when the holder's function ends, so the next block must wait
    // for the join to be sure to find the queue free.
    holder.join();
    ASSERT_TRUE(rig.pump(1));
    EXPECT_EQ(eventCount(run.process), 1);
}

// Memory taken on the audio path could block, so blocks must run without operator new. One block
// runs uncounted first and takes the costs of a first use.
TEST_F(Mox3Process, BlocksAllocateNothing)
{
    Running run(rig, QStringLiteral("gain"));
    ASSERT_TRUE(run.process);
    for (int i = 0; i < 4; ++i)
        send(run.node, 0xB0, MoxClasses::kGainMidiController, 100 + i, i);
    send(run.node, 0x90, 60, 100);
    ASSERT_TRUE(rig.pump(1));
    // This batch stays queued until the counted blocks, so that the first of them handles
    // parameter points too and is not merely idle.
    for (int i = 0; i < 4; ++i)
        send(run.node, 0xB0, MoxClasses::kGainMidiController, 100 + i, i);
    {
        AllocationCounter probe;
        // Proves that the counter works before a result of 0 is relied on. The pointer is volatile
        // so that the compiler does not drop the pair of new and delete.
        int* volatile kept = new int(1);
        delete kept;
        ASSERT_EQ(probe.count(), 1) << "the counter sees this thread's allocations";
    }
    long allocations = 0;
    {
        AllocationCounter counter;
        for (int i = 0; i < 8; ++i) {
            // Each round needs a new cycle, as a second call within the same one returns without
            // calling the plug-in. The process is called directly because the counter sees just
            // the thread it was made on.
            rig.system()->advanceProcessCycle();
            run.process->process();
        }
        // Copied out so that the comparison runs after counting has ended and nothing it allocates
        // is counted.
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0);
}

// These modules report bus counts, channel counts or names that do not fit the host's arrays.
// Whatever they claim, the totals handed to process must stay within kMaxChannels, and the input
// buffer must have a channel for each one announced.
TEST_F(Mox3Process, BadModuleValuesStayWithinTheArrays)
{
    for (const char* variant : {"negativebuses", "hugebuses", "unterminated", "changingbusinfo"}) {
        SCOPED_TRACE(variant);
        Running run(rig, QLatin1String(variant));
        ASSERT_TRUE(run.process);
        const Tarvik::Mox::PlugProcessData& data = run.process->processData();
        // Inputs and outputs go through the same checks. The outputs carry a null buffer, which
        // skips the comparison with the buffer's channels.
        for (const auto& [count, buses, buffer] :
             {std::tuple{data.inputBusCount, data.inputs, run.process->pluginInput()},
              std::tuple{data.outputBusCount, data.outputs, static_cast<const ZuAudioBuffer*>(nullptr)}}) {
            EXPECT_GE(count, 0);
            EXPECT_LE(count, ZuMox3Plugin::kMaxChannels);
            int channels = 0;
            for (int j = 0; j < count; ++j) {
                // Checked bus by bus, since a negative count could hide an excess in the sum: 40
                // and -10 add up to a harmless 30.
                EXPECT_GE(buses[j].channelCount, 0);
                channels += buses[j].channelCount;
            }
            EXPECT_LE(channels, ZuMox3Plugin::kMaxChannels);
            if (buffer) {
                EXPECT_GE(buffer->channelCount(), channels);
            }
        }
        EXPECT_GE(run.node->inputChannelCount(), 0);
        EXPECT_LE(run.node->outputChannelCount(), ZuMox3Plugin::kMaxChannels);
        // A name that lacks its terminator has to end at the size of its array instead of running
        // into the memory behind it.
        EXPECT_LE(run.node->outputName(0).size(), Tarvik::Mox::PlugBusInfo::kNameSize);
        EXPECT_LE(run.node->vendor().size(), Tarvik::PlugFactoryInfo::kVendorSize);
        // Runs real blocks with the limited values, so that a pointer outside the arrays would be
        // used here and not just counted.
        ASSERT_TRUE(rig.pump(3));
    }
}
