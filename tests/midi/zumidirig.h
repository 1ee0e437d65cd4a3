#pragma once

#include "midi/imidieventreceiver.h"
#include "platform/zumidiloopbackports.h"

#include <QList>

#include <atomic>
#include <mutex>
#include <vector>

class ZuMediaDevices;
class ZuMidiDevice;
class ZuMidiSys;
class ZuMmeMidi;

namespace orvanta::test {

// What a receiver kept of one event.
struct ReceivedEvent
{
    int statusByte = 0;
    int data1 = 0;
    int data2 = 0;
    int inputPort = 0;
    double time = 0.0;
};

// Keeps every event it is given, from the input thread.
class RecordingReceiver : public IMidiEventReceiver
{
public:
    void receiveEvent(const ZuMidiEvent* event, ZuMidiDevice* source) override;

    int count() const { return m_count; }
    std::vector<ReceivedEvent> events() const;
    // The devices the events came from.
    QList<ZuMidiDevice*> sources() const;
    // Waits (spinning the event loop) until it holds at least n events.
    bool waitFor(int n) const;

private:
    mutable std::mutex m_mutex;
    std::vector<ReceivedEvent> m_events;
    QList<ZuMidiDevice*> m_sources;
    std::atomic<int> m_count{0};
};

// The MIDI system over loopback ports of the given set-up, with a media
// device registry when the process has none.
class MidiRig
{
public:
    explicit MidiRig(const ZuMidiLoopbackPorts::Setup& setup);
    ~MidiRig();

    MidiRig(const MidiRig&) = delete;
    MidiRig& operator=(const MidiRig&) = delete;

    ZuMidiSys* system() const { return m_system; }
    ZuMmeMidi* driver() const;
    ZuMidiDevice* device() const;
    // Deletes the MIDI system now.
    void shutDown();

    // Ports named as given, none failing.
    static ZuMidiLoopbackPorts::Setup ports(const QStringList& inputs, const QStringList& outputs,
                                            bool wired = false);

private:
    ZuMediaDevices* m_devices = nullptr;
    ZuMidiSys* m_system = nullptr;
};

} // namespace orvanta::test
