/*
 * Turns MIDI events into notes with a start and an end. addEvent keeps copies sorted by time, and
 * takeNextNote relies on that: it takes the front event and searches forward for its note-off. Add
 * all events before taking notes, or a late note-off finds its note-on already gone.
 */
#include "host/media/zumox3hostmidieventsadapter.h"

#include "host/media/zumox3hostmidievent.h"
#include "midi/zumidievent.h"

namespace {

constexpr int kNoteMask = 0x7F;

// By MIDI convention a note-on with velocity 0 also ends a note.
bool isNoteOff(const ZuMidiEvent* event)
{
    return event->status() == kHostNoteOff || (event->status() == kHostNoteOn && event->data2() == 0);
}

} // namespace

ZuMox3HostMidiEventsAdapter::ZuMox3HostMidiEventsAdapter()
    : ZuObject(QStringLiteral("ZuMox3HostMidiEventsAdapter"), nullptr)
{
}

ZuMox3HostMidiEventsAdapter::~ZuMox3HostMidiEventsAdapter()
{
    qDeleteAll(m_events);
}

void ZuMox3HostMidiEventsAdapter::addEvent(const ZuMidiEvent& event)
{
    int at = 0;
    // Equal times put the newer event first: with 1, 2, 2 stored, another 2 goes to index 1.
    while (at < m_events.size() && m_events.at(at)->time() < event.time())
        ++at;
    m_events.insert(at, new ZuMidiEvent(event));
}

ZuMox3HostMidiEvent* ZuMox3HostMidiEventsAdapter::takeNextNote()
{
    if (m_events.isEmpty())
        return nullptr;
    ZuMidiEvent* first = m_events.takeFirst();
    if (!first)
        return nullptr;
    // An event that is no note-on, or finds no note-off, is still returned, with both times 0.
    auto* note = new ZuMox3HostMidiEvent(first->statusByte(), static_cast<std::uint8_t>(first->data1()),
                                         static_cast<std::uint8_t>(first->data2()));
    const bool isNote = first->status() == kHostNoteOn || first->status() == kHostNoteOff;
    if (isNote && !isNoteOff(first)) {
        // Paired on channel and note number: a note keeps its channel.
        const int key = first->data1() & kNoteMask;
        for (int i = 0; i < m_events.size(); ++i) {
            ZuMidiEvent* off = m_events.at(i);
            if (!off || !isNoteOff(off) || (off->data1() & kNoteMask) != key || off->channel() != first->channel())
                continue;
            note->setTime(first->time());
            note->setEndTime(off->time());
            delete m_events.takeAt(i);
            break;
        }
    }
    delete first;
    return note;
}
