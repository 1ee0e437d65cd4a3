// The ALSA sequencer backend of the MIDI ports layer. Where the machine has
// a sequencer, two ports of a test client are wired through it to ours and
// carry a note each way; without one the backend offers no ports.
#include "platform/zumidialsaports.h"
#include "support/testwait.h"

#include <gtest/gtest.h>

#include <alsa/asoundlib.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

using Handle = ZuMidiPorts::Handle;

// Collects what arrives at an opened input. The callback may run on another thread than the test,
// so the mutex guards the vector, while the atomic count lets the test wait without taking the
// lock.
struct Heard
{
    std::mutex mutex;
    std::vector<std::uint32_t> data;
    std::atomic<int> count{0};
};

void hear(Handle, int message, void* instance, std::uint32_t param1, std::uint32_t)
{
    // The callback also gets messages that carry no data, such as those about the port itself, and
    // these must not be counted as notes.
    if (message != ZuMidiPorts::kInputData)
        return;
    auto* heard = static_cast<Heard*>(instance);
    std::lock_guard<std::mutex> lock(heard->mutex);
    heard->data.push_back(param1);
    // Counted only after the data is stored, so a test that sees a count of 1 can rely on a first
    // element.
    ++heard->count;
}

// Port ids are places in the current list and depend on what else the machine offers, so the tests
// look them up by name. The result is -1 if no port of that direction has the name.
int idOf(ZuMidiPorts& ports, bool input, const QString& name)
{
    const int count = input ? ports.inputCount() : ports.outputCount();
    for (int id = 0; id < count; ++id) {
        QString portName;
        if ((input ? ports.inputName(id, &portName) : ports.outputName(id, &portName)) == ZuMidiPorts::kOk
            && portName == name)
            return id;
    }
    return -1;
}

// A client of the test's own with a port to read from and one to write to.
class TestClient
{
public:
    TestClient()
    {
        if (snd_seq_open(&m_seq, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0) {
            // Null marks the client as unusable, which makes ready() false and keeps the
            // destructor from closing a sequencer that was never opened.
            m_seq = nullptr;
            return;
        }
        snd_seq_set_client_name(m_seq, "Orvanta Test");
        // The directions are seen from the other side: others read from the source and write to
        // the sink. The SUBS flags let them subscribe, which is how the backend gets connected.
        m_source = snd_seq_create_simple_port(m_seq, "Orvanta Test Source",
                                              SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                              SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        m_sink = snd_seq_create_simple_port(m_seq, "Orvanta Test Sink",
                                            SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                            SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    }
    ~TestClient()
    {
        if (m_seq)
            snd_seq_close(m_seq);
    }

    bool ready() const { return m_seq && m_source >= 0 && m_sink >= 0; }

    void sendNote(int key, int velocity)
    {
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        snd_seq_ev_set_noteon(&event, 0, key, velocity);
        snd_seq_ev_set_source(&event, m_source);
        // The note is addressed to the subscribers of the source port and not to a fixed one, so
        // it arrives only if the backend has connected its input by then.
        snd_seq_ev_set_subs(&event);
        // Skips the sequencer's queues, so the event goes out at once and needs no running timer.
        snd_seq_ev_set_direct(&event);
        snd_seq_event_output_direct(m_seq, &event);
    }

    // Blocks until an event reaches the sink; false when none comes.
    bool receiveNote(int* key, int* velocity)
    {
        pollfd fd{};
        snd_seq_poll_descriptors(m_seq, &fd, 1, POLLIN);
        // Waiting with a limit keeps a lost note from hanging the test, as the read below would
        // block. Zero means that the time ran out and a negative value that poll failed.
        if (poll(&fd, 1, orvanta::test::kDefaultWaitMs) <= 0)
            return false;
        snd_seq_event_t* event = nullptr;
        // Any other event type counts as a failure, since only a note fills the key and velocity
        // fields read next.
        if (snd_seq_event_input(m_seq, &event) < 0 || !event || event->type != SND_SEQ_EVENT_NOTEON)
            return false;
        *key = event->data.note.note;
        *velocity = event->data.note.velocity;
        return true;
    }

private:
    snd_seq_t* m_seq = nullptr;
    int m_source = -1;
    int m_sink = -1;
};

TEST(MidiAlsaPorts, WithoutASequencerThereAreNoPorts)
{
    ZuMidiAlsaPorts ports;
    // With a sequencer present the empty-port rules cannot be checked, so the test confirms only a
    // valid client id and skips the rest.
    if (ports.hasSequencer()) {
        EXPECT_GE(ports.clientId(), 0);
        GTEST_SKIP() << "this machine has an ALSA sequencer";
    }
    EXPECT_EQ(ports.clientId(), -1);
    EXPECT_EQ(ports.inputCount(), 0);
    EXPECT_EQ(ports.outputCount(), 0);
    Handle input = ZuMidiPorts::kNoHandle;
    // With no ports at all even id 0 is out of range, for inputs and outputs alike.
    EXPECT_EQ(ports.openInput(&input, 0, &hear, nullptr), ZuMidiPorts::kBadId);
    EXPECT_EQ(ports.openOutput(&input, 0), ZuMidiPorts::kBadId);
}

TEST(MidiAlsaPorts, TwoTestPortsWiredThroughTheSequencerCarryANote)
{
    TestClient client;
    if (!client.ready())
        GTEST_SKIP() << "no ALSA sequencer";
    ZuMidiAlsaPorts ports;
    ASSERT_TRUE(ports.hasSequencer());
    const int source = idOf(ports, true, "Orvanta Test Source");
    const int sink = idOf(ports, false, "Orvanta Test Sink");
    ASSERT_GE(source, 0);
    ASSERT_GE(sink, 0);
    // The source can only be read from, so it must be missing from the outputs.
    EXPECT_EQ(idOf(ports, false, "Orvanta Test Source"), -1);

    Heard heard;
    Handle input = ZuMidiPorts::kNoHandle;
    // The address of heard goes along as the instance pointer and comes back with each message, so
    // it must stay valid until the input is closed.
    ASSERT_EQ(ports.openInput(&input, source, &hear, &heard), ZuMidiPorts::kOk);
    ASSERT_EQ(ports.startInput(input), ZuMidiPorts::kOk);
    client.sendNote(60, 100);
    ASSERT_TRUE(orvanta::test::spinUntil([&] { return heard.count >= 1; }));
    {
        std::lock_guard<std::mutex> lock(heard.mutex);
        // A short message holds the status in its lowest byte, then the key, then the velocity:
        // 0x90 is a note-on for the first channel, 0x3C is 60 and 0x64 is 100.
        EXPECT_EQ(heard.data.front(), 0x643C90u);
    }

    Handle output = ZuMidiPorts::kNoHandle;
    ASSERT_EQ(ports.openOutput(&output, sink), ZuMidiPorts::kOk);
    // The same packing the other way: status 0x93, a note-on for the fourth channel, then key 0x40
    // and velocity 0x50. The client reads back the key and velocity but does not check the
    // channel.
    ASSERT_EQ(ports.sendShortMessage(output, 0x504093), ZuMidiPorts::kOk);
    int key = 0;
    int velocity = 0;
    ASSERT_TRUE(client.receiveNote(&key, &velocity));
    EXPECT_EQ(key, 0x40);
    EXPECT_EQ(velocity, 0x50);
    EXPECT_EQ(ports.closeInput(input), ZuMidiPorts::kOk);
    EXPECT_EQ(ports.closeOutput(output), ZuMidiPorts::kOk);
}

} // namespace
