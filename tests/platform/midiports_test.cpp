// The MIDI ports layer over its loopback backend: results of the calls,
// when an input's callback is called and with what, what goes out, and the
// backend the registry picks.
#include "platform/zumidiloopbackports.h"
#include "platform/zumidiports.h"
#include "platform/zuregistry.h"
#include "support/testenv.h"
#include "support/testwait.h"

#include <gtest/gtest.h>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Handle = ZuMidiPorts::Handle;
using Port = ZuMidiLoopbackPorts::Port;
using orvanta::test::spinUntil;

// What one input's callback heard.
struct Heard
{
    // Guards the three vectors and openThread, which hear() writes on whichever thread delivers
    // the message. The atomics stay outside it so that a waiting test can poll them without taking
    // the lock.
    std::mutex mutex;
    std::vector<int> messages;
    std::vector<std::uint32_t> data;
    std::vector<std::uint32_t> times;
    std::atomic<int> dataCount{0};
    // Set by a test only after closeInput() has returned. From then on hear() counts each call it
    // gets in afterClose, so a late callback is recorded even if it carries no data.
    std::atomic<bool> closed{false};
    std::atomic<int> afterClose{0};
    QThread* openThread = nullptr;
};

// The callback the tests pass to openInput(). It keeps no state of its own: instance is the Heard
// given at opening, so that object has to live until the input is closed and its last callback is
// over.
void hear(Handle, int message, void* instance, std::uint32_t param1, std::uint32_t param2)
{
    auto* heard = static_cast<Heard*>(instance);
    if (heard->closed)
        ++heard->afterClose;
    std::lock_guard<std::mutex> lock(heard->mutex);
    heard->messages.push_back(message);
    if (message == ZuMidiPorts::kInputOpened)
        heard->openThread = QThread::currentThread();
    if (message == ZuMidiPorts::kInputData) {
        heard->data.push_back(param1);
        heard->times.push_back(param2);
        // Counted after both vectors have their entry and still under the lock. A test that sees
        // the new count and then takes the mutex therefore finds the message in data and times.
        ++heard->dataCount;
    }
}

class LoopbackPorts : public ::testing::Test
{
protected:
    // The constructor takes no arguments, so the setup has to be in place before the backend is
    // built. A second call within one test would build the new backend while the old one still
    // lives.
    void make(const ZuMidiLoopbackPorts::Setup& setup)
    {
        ZuMidiLoopbackPorts::setSetup(setup);
        m_ports = std::make_unique<ZuMidiLoopbackPorts>();
    }
    void TearDown() override
    {
        // The backend goes first, so the setup is not changed under a live one. Clearing the setup
        // afterwards keeps the ports of one test from reaching the next.
        m_ports.reset();
        ZuMidiLoopbackPorts::setSetup({});
    }

    // Outlive the ports, whose end closes what a failed test left open.
    Heard m_heard[2];
    std::unique_ptr<ZuMidiLoopbackPorts> m_ports;
};

TEST_F(LoopbackPorts, CallsAnswerTheirResults)
{
    // The first flag makes asking for the name fail, the second makes opening fail. Port 1 thus
    // exists but has no readable name, and port 2 is listed but cannot be opened.
    make({{Port{"Keys"}, Port{"Unnamed", true, false}, Port{"Broken", false, true}},
          {Port{"Synth"}, Port{"Broken", false, true}},
          false});
    QString name;
    EXPECT_EQ(m_ports->inputCount(), 3);
    EXPECT_EQ(m_ports->outputCount(), 2);
    EXPECT_EQ(m_ports->inputName(0, &name), ZuMidiPorts::kOk);
    EXPECT_EQ(name, "Keys");
    // kFailed is for a port that exists but cannot answer, kBadId for an index outside the list:
    // with three inputs, 3 is the first one too many.
    EXPECT_EQ(m_ports->inputName(1, &name), ZuMidiPorts::kFailed);
    EXPECT_EQ(m_ports->inputName(3, &name), ZuMidiPorts::kBadId);
    EXPECT_EQ(m_ports->outputName(-1, &name), ZuMidiPorts::kBadId);

    Heard& heard = m_heard[0];
    // Neither a real handle nor kNoHandle, so the check after the failed opening proves that
    // openInput() overwrote it.
    Handle input = 99;
    EXPECT_EQ(m_ports->openInput(&input, 2, &hear, &heard), ZuMidiPorts::kFailed);
    EXPECT_EQ(input, ZuMidiPorts::kNoHandle);
    EXPECT_EQ(m_ports->openInput(&input, 3, &hear, &heard), ZuMidiPorts::kBadId);
    // Without a place for the handle nothing may be opened, since nobody could close it. The
    // successful opening of the same port on the next line shows that it was not left taken.
    EXPECT_EQ(m_ports->openInput(nullptr, 0, &hear, &heard), ZuMidiPorts::kFailed);
    ASSERT_EQ(m_ports->openInput(&input, 0, &hear, &heard), ZuMidiPorts::kOk);
    EXPECT_NE(input, ZuMidiPorts::kNoHandle);
    Handle again = ZuMidiPorts::kNoHandle;
    EXPECT_EQ(m_ports->openInput(&again, 0, &hear, &heard), ZuMidiPorts::kAlreadyOpen);

    Handle output = ZuMidiPorts::kNoHandle;
    EXPECT_EQ(m_ports->openOutput(&output, 1), ZuMidiPorts::kFailed);
    ASSERT_EQ(m_ports->openOutput(&output, 0), ZuMidiPorts::kOk);
    EXPECT_EQ(m_ports->openOutput(&again, 0), ZuMidiPorts::kAlreadyOpen);

    const Handle unknown = 12345;
    EXPECT_EQ(m_ports->startInput(unknown), ZuMidiPorts::kBadHandle);
    EXPECT_EQ(m_ports->resetInput(unknown), ZuMidiPorts::kBadHandle);
    EXPECT_EQ(m_ports->closeInput(unknown), ZuMidiPorts::kBadHandle);
    // Input and output handles are not interchangeable: a live input handle is as unknown to the
    // output calls as a made-up number.
    EXPECT_EQ(m_ports->sendShortMessage(input, 0x90), ZuMidiPorts::kBadHandle);
    EXPECT_EQ(m_ports->closeOutput(input), ZuMidiPorts::kBadHandle);
    EXPECT_EQ(m_ports->closeInput(input), ZuMidiPorts::kOk);
    // A handle dies with its first close, and a second close reports that instead of succeeding
    // quietly.
    EXPECT_EQ(m_ports->closeInput(input), ZuMidiPorts::kBadHandle);
    EXPECT_EQ(m_ports->closeOutput(output), ZuMidiPorts::kOk);
    EXPECT_EQ(m_ports->sendShortMessage(output, 0x90), ZuMidiPorts::kBadHandle);
}

TEST_F(LoopbackPorts, AnInputHearsItsOpeningDataWhileStartedAndItsClosing)
{
    make({{Port{"Keys"}, Port{"Pads"}}, {}, false});
    Heard& keys = m_heard[0];
    Heard& pads = m_heard[1];
    Handle keysInput = ZuMidiPorts::kNoHandle;
    Handle padsInput = ZuMidiPorts::kNoHandle;
    ASSERT_EQ(m_ports->openInput(&keysInput, 0, &hear, &keys), ZuMidiPorts::kOk);
    ASSERT_EQ(m_ports->openInput(&padsInput, 1, &hear, &pads), ZuMidiPorts::kOk);
    {
        // No waiting here: the opened message has to arrive inside openInput(), on the calling
        // thread.
        std::lock_guard<std::mutex> lock(keys.mutex);
        EXPECT_EQ(keys.messages, std::vector<int>{ZuMidiPorts::kInputOpened});
        EXPECT_EQ(keys.openThread, QThread::currentThread());
    }
    ASSERT_EQ(m_ports->startInput(padsInput), ZuMidiPorts::kOk);

    // Not started yet: dropped. The other input's message marks the moment
    // the first one was handled, messages being delivered in order.
    ASSERT_TRUE(ZuMidiLoopbackPorts::inject(0, 0x90, 1, 1));
    ASSERT_TRUE(ZuMidiLoopbackPorts::inject(1, 0xF8));
    ASSERT_TRUE(spinUntil([&] { return pads.dataCount == 1; }));
    EXPECT_EQ(keys.dataCount, 0);

    // Starting does not bring back what was dropped before. Had the earlier 0x90 message been
    // kept, data would hold two entries below instead of one.
    ASSERT_EQ(m_ports->startInput(keysInput), ZuMidiPorts::kOk);
    ASSERT_TRUE(ZuMidiLoopbackPorts::inject(0, 0x92, 0x3C, 0x64));
    ASSERT_TRUE(spinUntil([&] { return keys.dataCount == 1; }));
    {
        std::lock_guard<std::mutex> lock(keys.mutex);
        // The status is the lowest byte and the data bytes follow upwards: 0x92, 0x3C and 0x64
        // become 0x643C92.
        EXPECT_EQ(keys.data, std::vector<std::uint32_t>{0x643C92});
        EXPECT_LT(keys.times.front(), 60u * 1000u); // milliseconds since the start
    }

    // Resetting stops the input but leaves it open. The note after it is dropped, and the second
    // message on the other input again shows that its turn has passed.
    ASSERT_EQ(m_ports->resetInput(keysInput), ZuMidiPorts::kOk);
    ASSERT_TRUE(ZuMidiLoopbackPorts::inject(0, 0x80, 0x3C, 0));
    ASSERT_TRUE(ZuMidiLoopbackPorts::inject(1, 0xF8));
    ASSERT_TRUE(spinUntil([&] { return pads.dataCount == 2; }));
    EXPECT_EQ(keys.dataCount, 1);

    ASSERT_EQ(m_ports->closeInput(keysInput), ZuMidiPorts::kOk);
    {
        // The closed message has come by the time closeInput() returns, so this needs no waiting
        // either. The single kInputData between the other two confirms that both notes sent while
        // stopped were lost.
        std::lock_guard<std::mutex> lock(keys.mutex);
        EXPECT_EQ(keys.messages, (std::vector<int>{ZuMidiPorts::kInputOpened, ZuMidiPorts::kInputData,
                                                   ZuMidiPorts::kInputClosed}));
    }
    EXPECT_EQ(m_ports->closeInput(padsInput), ZuMidiPorts::kOk);
}

TEST_F(LoopbackPorts, NoCallbackComesOnceCloseHasReturned)
{
    // Each round closes the input ten messages later than the one before: round 0 waits for more
    // than 0 data messages, round 19 for more than 190 of the 200. The close thus meets the stream
    // at different points.
    constexpr int kRounds = 20;
    constexpr int kMessages = 200;
    make({{Port{"Keys"}}, {}, false});
    for (int round = 0; round < kRounds; ++round) {
        Heard heard;
        Handle input = ZuMidiPorts::kNoHandle;
        ASSERT_EQ(m_ports->openInput(&input, 0, &hear, &heard), ZuMidiPorts::kOk);
        ASSERT_EQ(m_ports->startInput(input), ZuMidiPorts::kOk);
        std::thread injector([] {
            // The mask keeps the first data byte within seven bits: i runs to 199, so the byte
            // counts from 0 to 127 and then from 0 to 71.
            for (int i = 0; i < kMessages; ++i)
                ZuMidiLoopbackPorts::inject(0, 0x90, std::uint8_t(i & 0x7F), 1);
        });
        // Close while messages are on their way.
        spinUntil([&] { return heard.dataCount > round * kMessages / kRounds; }, 2000);
        ASSERT_EQ(m_ports->closeInput(input), ZuMidiPorts::kOk);
        // Set after the close and not before it, because the kInputClosed callback made during
        // closeInput() is expected and must not count as late.
        heard.closed = true;
        // All messages of the round have to be injected before the marker is, or the marker would
        // not come last.
        injector.join();
        // Everything injected has been handled once a later message for a
        // fresh input arrives.
        Heard marker;
        Handle next = ZuMidiPorts::kNoHandle;
        ASSERT_EQ(m_ports->openInput(&next, 0, &hear, &marker), ZuMidiPorts::kOk);
        ASSERT_EQ(m_ports->startInput(next), ZuMidiPorts::kOk);
        ASSERT_TRUE(ZuMidiLoopbackPorts::inject(0, 0xF8));
        ASSERT_TRUE(spinUntil([&] { return marker.dataCount >= 1; }));
        ASSERT_EQ(m_ports->closeInput(next), ZuMidiPorts::kOk);
        EXPECT_EQ(heard.afterClose, 0) << round;
    }
}

TEST_F(LoopbackPorts, OutputsSendAsManyBytesAsTheStatusNeeds)
{
    make({{Port{"Loop"}}, {Port{"Loop"}}, true});
    // Wired: what goes out comes in on input 0.
    Heard& heard = m_heard[0];
    Handle input = ZuMidiPorts::kNoHandle;
    ASSERT_EQ(m_ports->openInput(&input, 0, &hear, &heard), ZuMidiPorts::kOk);
    ASSERT_EQ(m_ports->startInput(input), ZuMidiPorts::kOk);
    Handle output = ZuMidiPorts::kNoHandle;
    ASSERT_EQ(m_ports->openOutput(&output, 0), ZuMidiPorts::kOk);
    struct Case
    {
        std::uint32_t message;
        const char* bytes; // empty: refused
    };
    // Bytes beyond those the status calls for are ignored, whatever they hold: 0xFF05C3 has status
    // 0xC3 with one data byte, so c3 05 goes out and the 0xFF does not.
    const Case cases[] = {
        {0x643C92, "923c64"},
        {0xFF05C3, "c305"},   // program change: one data byte
        {0x0040D1, "d140"},   // channel pressure
        {0x7F7FF8, "f8"},     // clock
        {0x0010F2, "f21000"}, // song position
        {0x0004F3, "f304"},   // song select
        {0x0000F0, ""},       // system exclusive is no short message
        {0x00003C, ""},       // no status byte
    };
    QByteArray sent;
    // Built from the bytes that should go out, not from the words passed in, because surplus bytes
    // such as that 0xFF do not make the round trip.
    std::vector<std::uint32_t> cameBack;
    for (const Case& c : cases) {
        const QByteArray bytes = QByteArray::fromHex(c.bytes);
        EXPECT_EQ(m_ports->sendShortMessage(output, c.message), bytes.isEmpty() ? ZuMidiPorts::kFailed : ZuMidiPorts::kOk)
            << std::hex << c.message;
        sent += bytes;
        if (!bytes.isEmpty())
            cameBack.push_back(ZuMidiPorts::packMessage(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                                        bytes.size()));
    }
    // Refused messages added nothing to sent, so this also shows that they left no partial bytes
    // on the port.
    EXPECT_EQ(ZuMidiLoopbackPorts::sentBytes(0), sent);
    ASSERT_TRUE(spinUntil([&] { return heard.dataCount == int(cameBack.size()); }));
    {
        std::lock_guard<std::mutex> lock(heard.mutex);
        EXPECT_EQ(heard.data, cameBack);
    }

    // A reset turns every channel's notes off.
    ASSERT_EQ(m_ports->resetOutput(output), ZuMidiPorts::kOk);
    // One three-byte control change for each channel: controller 0x7B, all notes off, with value
    // 0. Channel 9 gets b9 7b 00, and the sixteen together make 48 bytes.
    QByteArray notesOff;
    for (int channel = 0; channel < 16; ++channel)
        notesOff += char(0xB0 | channel) + QByteArray::fromHex("7b00");
    EXPECT_EQ(ZuMidiLoopbackPorts::sentBytes(0), sent + notesOff);
    EXPECT_EQ(m_ports->resetOutput(ZuMidiPorts::kNoHandle), ZuMidiPorts::kBadHandle);
}

TEST_F(LoopbackPorts, StaticCallsReachOnlyALiveBackend)
{
    EXPECT_FALSE(ZuMidiLoopbackPorts::inject(0, 0x90));
    EXPECT_TRUE(ZuMidiLoopbackPorts::sentBytes(0).isEmpty());
    make({{Port{"Keys"}}, {}, false});
    // The port is not open, yet the answer is true: it tells that the input exists, not that
    // anyone heard the message.
    EXPECT_TRUE(ZuMidiLoopbackPorts::inject(0, 0x90));
    EXPECT_FALSE(ZuMidiLoopbackPorts::inject(1, 0x90));
    m_ports.reset();
    EXPECT_FALSE(ZuMidiLoopbackPorts::inject(0, 0x90));
}

TEST(MidiPortsBackend, TheRegistryChoosesTheBackend)
{
    // The test environment picks the loopback for every test process.
    EXPECT_EQ(ZuMidiPorts::configuredBackend(), "loopback");
    // The temporary pointer from create() lives to the end of the whole expression, so the cast
    // still looks at a live object.
    EXPECT_NE(dynamic_cast<ZuMidiLoopbackPorts*>(ZuMidiPorts::create().get()), nullptr);

    const QByteArray key = QByteArray("[HKEY_LOCAL_MACHINE\\") + ZuMidiPorts::kSettingsKey + "]\n";
    struct Case
    {
        QByteArray registry;
        const char* backend;
    };
    // The name is matched without regard to case, and a value of nothing but spaces counts as not
    // set, which gives the default.
    const Case cases[] = {
        {"", "alsa"},
        {key + "Backend=LoopBack\n", "loopback"},
        {key + "Backend= \n", "alsa"},
        {key + "Backend=alsa\n", "alsa"},
    };
    for (const Case& c : cases) {
        // Replaces the user's registry text for one turn of the loop. Its end puts the former text
        // back, which the check after the loop relies on.
        orvanta::test::UserRegistryText registry(c.registry);
        EXPECT_EQ(ZuMidiPorts::configuredBackend(), c.backend) << c.registry.constData();
    }
    EXPECT_EQ(ZuMidiPorts::configuredBackend(), "loopback");
}

} // namespace
