/*
 * Builds a MIDI system over loopback ports for a test and records the events a receiver is given.
 * The rig sets the ports up before it creates the system; on the way out it deletes the system,
 * releases the device registry if it made one, and puts back an empty set-up.
 */
#include "zumidirig.h"

#include "audio/zumediadevices.h"
#include "midi/zumidievent.h"
#include "midi/zumidisys.h"
#include "midi/zummemidi.h"
#include "support/testwait.h"

namespace orvanta::test {

void RecordingReceiver::receiveEvent(const ZuMidiEvent* event, ZuMidiDevice* source)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.push_back({event->statusByte(), event->data1(), event->data2(), event->inputPort(), event->time()});
    m_sources.append(source);
    // Counted last and under the lock, so once waitFor(n) returns true, events() and sources()
    // hold at least n entries.
    ++m_count;
}

std::vector<ReceivedEvent> RecordingReceiver::events() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events;
}

QList<ZuMidiDevice*> RecordingReceiver::sources() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sources;
}

bool RecordingReceiver::waitFor(int n) const
{
    return spinUntil([this, n] { return m_count >= n; });
}

MidiRig::MidiRig(const ZuMidiLoopbackPorts::Setup& setup)
{
    // With a registry already there, m_devices stays null and the destructor leaves that registry
    // alone.
    if (!ZuMediaDevices::instance())
        m_devices = new ZuMediaDevices(nullptr);
    ZuMidiLoopbackPorts::setSetup(setup);
    m_system = new ZuMidiSys(QStringLiteral("Orvanta"), nullptr);
}

MidiRig::~MidiRig()
{
    shutDown();
    if (m_devices)
        m_devices->release();
    ZuMidiLoopbackPorts::setSetup({});
}

void MidiRig::shutDown()
{
    delete m_system;
    // Nulled so that the destructor's call after a test's own deletes nothing.
    m_system = nullptr;
}

ZuMmeMidi* MidiRig::driver() const
{
    return m_system ? m_system->driver() : nullptr;
}

ZuMidiDevice* MidiRig::device() const
{
    return driver() ? driver()->device() : nullptr;
}

ZuMidiLoopbackPorts::Setup MidiRig::ports(const QStringList& inputs, const QStringList& outputs, bool wired)
{
    ZuMidiLoopbackPorts::Setup setup;
    for (const QString& name : inputs)
        setup.inputs.append({name});
    for (const QString& name : outputs)
        setup.outputs.append({name});
    setup.wired = wired;
    return setup;
}

} // namespace orvanta::test
