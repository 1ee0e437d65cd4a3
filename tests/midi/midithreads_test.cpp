// The MIDI input thread under load: every event dispatched once and in
// order while receivers come and go, receivers never called once removed,
// and a shut-down that leaves queued events undispatched.
#include "midi/zumididevice.h"
#include "midi/zumidievent.h"
#include "midi/zumidiinputthread.h"
#include "support/testwait.h"
#include "zumidirig.h"

#include <gtest/gtest.h>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

namespace {

using orvanta::test::MidiRig;
using orvanta::test::RecordingReceiver;
using orvanta::test::spinUntil;

constexpr int kSevenBits = 0x7F;

// Seven bits of the number in each data byte.
bool injectNumber(int input, int number)
{
    return ZuMidiLoopbackPorts::inject(input, 0x90, std::uint8_t(number & kSevenBits),
                                       std::uint8_t((number >> 7) & kSevenBits));
}

int numberOf(const orvanta::test::ReceivedEvent& event)
{
    return event.data1 | (event.data2 << 7);
}

// Counts the calls that came after its end was announced.
struct Board
{
    std::atomic<int> lateCalls{0};
    std::atomic<int> calls{0};
};

// A receiver that tells the board when it is called after being gone.
class WatchedReceiver : public IMidiEventReceiver
{
public:
    explicit WatchedReceiver(Board* board) : m_board(board) {}
    ~WatchedReceiver() override { m_gone = true; }

    void receiveEvent(const ZuMidiEvent*, ZuMidiDevice*) override
    {
        ++m_board->calls;
        if (m_gone || m_removed)
            ++m_board->lateCalls;
    }
    // Set once removeReceiver has returned.
    std::atomic<bool> m_removed{false};

private:
    Board* m_board;
    std::atomic<bool> m_gone{false};
};

TEST(MidiInputThread, EveryEventIsDispatchedOnceInOrderWhileReceiversComeAndGo)
{
    constexpr int kEvents = 4000;
    constexpr int kChurnEvery = 5;
    constexpr int kSettleEvery = 7;
    MidiRig rig(MidiRig::ports({"Keys"}, {}));
    ZuMidiDevice* device = rig.device();
    RecordingReceiver steady;
    device->addReceiver(&steady, ZuMidiDevice::kAllPorts);
    Board board;
    std::vector<std::unique_ptr<WatchedReceiver>> passing;

    for (int i = 0; i < kEvents; ++i) {
        ASSERT_TRUE(injectNumber(0, i));
        if (i % kChurnEvery == 0) {
            passing.push_back(std::make_unique<WatchedReceiver>(&board));
            device->addReceiver(passing.back().get(), i % 2 ? 0 : ZuMidiDevice::kAllPorts);
            if (passing.size() > 3) {
                WatchedReceiver* old = passing.front().get();
                device->removeReceiver(old);
                old->m_removed = true;
                passing.erase(passing.begin());
            }
        }
        // Now and then the thread runs dry and sleeps, so later events have
        // to wake it.
        if (i % kSettleEvery == 0) {
            ASSERT_TRUE(steady.waitFor(i + 1));
        }
    }
    ASSERT_TRUE(steady.waitFor(kEvents));
    const std::vector<orvanta::test::ReceivedEvent> events = steady.events();
    ASSERT_EQ(int(events.size()), kEvents);
    for (int i = 0; i < kEvents; ++i)
        ASSERT_EQ(numberOf(events[size_t(i)]), i) << i;
    EXPECT_GT(board.calls, 0);
    EXPECT_EQ(board.lateCalls, 0);
    for (const auto& receiver : passing)
        device->removeReceiver(receiver.get());
    device->removeReceiver(&steady);
}

// Holds the input thread in its call until removal has begun, then lingers
// so that a removal that did not wait would return first.
class SlowReceiver : public IMidiEventReceiver
{
public:
    void receiveEvent(const ZuMidiEvent*, ZuMidiDevice*) override
    {
        m_inCall = true;
        while (!m_removalBegun)
            QThread::yieldCurrentThread();
        for (int i = 0; i < kLinger; ++i)
            QThread::yieldCurrentThread();
        m_callEnded = true;
    }

    static constexpr int kLinger = 20000;
    std::atomic<bool> m_inCall{false};
    std::atomic<bool> m_removalBegun{false};
    std::atomic<bool> m_callEnded{false};
};

TEST(MidiInputThread, ARemovedReceiverIsNeverCalledAgain)
{
    MidiRig rig(MidiRig::ports({"Keys"}, {}));
    ZuMidiDevice* device = rig.device();
    auto slow = std::make_unique<SlowReceiver>();
    RecordingReceiver after;
    device->addReceiver(slow.get(), ZuMidiDevice::kAllPorts);
    device->addReceiver(&after, ZuMidiDevice::kAllPorts);

    ASSERT_TRUE(ZuMidiLoopbackPorts::inject(0, 0x90, 1, 1));
    ASSERT_TRUE(spinUntil([&] { return slow->m_inCall.load(); }));
    slow->m_removalBegun = true;
    device->removeReceiver(slow.get());
    // The removal waited for the call that was running; a later call would
    // reach freed memory, which the sanitizer builds report.
    EXPECT_TRUE(slow->m_callEnded);
    slow.reset();

    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(ZuMidiLoopbackPorts::inject(0, 0x90, 2, std::uint8_t(i)));
    ASSERT_TRUE(after.waitFor(51));
    device->removeReceiver(&after);
}

// Removes receivers from inside its own call: itself, or one further on.
class RemovingReceiver : public IMidiEventReceiver
{
public:
    RemovingReceiver(ZuMidiDevice* device, IMidiEventReceiver* target) : m_device(device), m_target(target) {}
    void receiveEvent(const ZuMidiEvent*, ZuMidiDevice*) override
    {
        ++m_calls;
        m_device->removeReceiver(m_target ? m_target : this);
    }
    std::atomic<int> m_calls{0};

private:
    ZuMidiDevice* m_device;
    IMidiEventReceiver* m_target;
};

TEST(MidiInputThread, AReceiverMayRemoveReceiversDuringItsCall)
{
    MidiRig rig(MidiRig::ports({"Keys"}, {}));
    ZuMidiDevice* device = rig.device();
    RecordingReceiver skipped;
    RecordingReceiver last;
    RemovingReceiver removesItself(device, nullptr);
    RemovingReceiver removesOther(device, &skipped);
    device->addReceiver(&removesItself, ZuMidiDevice::kAllPorts);
    device->addReceiver(&removesOther, ZuMidiDevice::kAllPorts);
    device->addReceiver(&skipped, ZuMidiDevice::kAllPorts);
    device->addReceiver(&last, ZuMidiDevice::kAllPorts);

    ASSERT_TRUE(ZuMidiLoopbackPorts::inject(0, 0x90, 1, 1));
    ASSERT_TRUE(ZuMidiLoopbackPorts::inject(0, 0x90, 2, 1));
    ASSERT_TRUE(last.waitFor(2));
    EXPECT_EQ(removesItself.m_calls, 1);
    // Removed while the first event was being dispatched, before its turn.
    EXPECT_EQ(skipped.count(), 0);
    EXPECT_EQ(removesOther.m_calls, 2);
    device->removeReceiver(&removesOther);
    device->removeReceiver(&last);
}

// Holds the first event until the thread is told to stop.
class BlockingReceiver : public IMidiEventReceiver
{
public:
    explicit BlockingReceiver(ZuMidiInputThread* thread) : m_thread(thread) {}
    void receiveEvent(const ZuMidiEvent*, ZuMidiDevice*) override
    {
        ++m_calls;
        while (m_thread->isActive())
            QThread::yieldCurrentThread();
    }
    std::atomic<int> m_calls{0};

private:
    ZuMidiInputThread* m_thread;
};

TEST(MidiInputThread, ShutDownLeavesQueuedEventsUndispatched)
{
    constexpr int kEvents = 2000;
    MidiRig rig(MidiRig::ports({"Keys"}, {}));
    ZuMidiInputThread* thread = rig.device()->inputThread();
    BlockingReceiver receiver(thread);
    rig.device()->addReceiver(&receiver, ZuMidiDevice::kAllPorts);
    ASSERT_TRUE(injectNumber(0, 0));
    ASSERT_TRUE(spinUntil([&] { return receiver.m_calls == 1; }));
    for (int i = 1; i < kEvents; ++i)
        ASSERT_TRUE(injectNumber(0, i));
    ASSERT_TRUE(spinUntil([&] { return thread->queuedEvents() == kEvents - 1; }));

    // The queued events are deleted with the thread (the leak checker of
    // the sanitizer build sees to that), none is dispatched.
    rig.shutDown();
    EXPECT_EQ(receiver.m_calls, 1);
}

} // namespace
