#pragma once

#include "audio/files/zufile.h"

#include <QByteArray>
#include <QList>

class ZuMidiEvent;

// Writes notes as a format-1 Standard MIDI File of two tracks: a track of
// the fixed tempo (120 bpm) and time signature (4/4), and a track of the
// note events at 480 ticks per quarter. Both tracks end at the end time.
// One writer serves one write.
class ZuMidiFileWriter : public ZuFile
{
    Q_OBJECT

public:
    explicit ZuMidiFileWriter(const QString& path);
    ~ZuMidiFileWriter() override;

    // Keeps a copy after every event of the same or an earlier time.
    void addEvent(const ZuMidiEvent& event);
    // Seconds where both tracks end; an end before the last note ends the
    // note track at that note.
    void setEndTime(double seconds);

    // Replaces the file with the notes, atomically; false, leaving the file
    // as it was, when it cannot be written or a delta would need more than
    // four bytes.
    bool write();
    using ZuFile::write;

private:
    // The file's bytes; empty when a delta is too long.
    QByteArray fileBytes() const;
    // Seconds at the fixed tempo as ticks; false for a count no delta holds.
    bool toTicks(double seconds, quint32& ticks) const;

    QList<ZuMidiEvent*> m_events;
    int m_format = 1;
    double m_endTime = 0.0;
    quint16 m_division = 480;
    quint32 m_tempo = 120;
    quint8 m_numerator = 4;
    quint8 m_denominatorPower = 2;
    quint8 m_clocksPerClick = 24;
    quint8 m_thirtySecondsPerQuarter = 8;
};
