#pragma once

#include "framework/zuobject.h"

#include <QList>

class ZuMidiEvent;
class ZuMox3HostMidiEvent;

// Note status bytes of the host's note events (channel bits clear).
inline constexpr int kHostNoteOn = 0x90;
inline constexpr int kHostNoteOff = 0x80;

// Orders the events of a MIDI file and pairs each note-on with its
// note-off of the same channel and note number.
class ZuMox3HostMidiEventsAdapter : public ZuObject
{
public:
    ZuMox3HostMidiEventsAdapter();
    ~ZuMox3HostMidiEventsAdapter() override;

    // Keeps a copy before the first stored event at or after its time.
    void addEvent(const ZuMidiEvent& event);
    bool hasEvents() const { return !m_events.isEmpty(); }
    // The first event as a note with its note-off's time, the note-off
    // taken too; the caller owns it. Null when none is left.
    ZuMox3HostMidiEvent* takeNextNote();

private:
    QList<ZuMidiEvent*> m_events;
};
