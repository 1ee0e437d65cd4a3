#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class ZuMidiEvent;

// Parses a whole Standard MIDI File (formats 0 to 2, ticks-per-quarter
// division) into channel events in time order, with times in seconds. The
// header is found anywhere in the file and the track chunks are searched
// for; meta and system events are skipped, keeping the tempo, the time
// signature and the latest End of Track time.
class ZuMidiFileReader
{
public:
    // Larger files are refused without reading them.
    static constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;
    // More channel events than any song holds. A file with more is refused
    // while its tracks are scanned, before a single event is made, so a read
    // holds at most this many events (about 80 bytes each) and a scan of
    // 16 bytes each.
    static constexpr int kMaxEvents = 2000000;

    ZuMidiFileReader() = default;
    virtual ~ZuMidiFileReader();

    ZuMidiFileReader(const ZuMidiFileReader&) = delete;
    ZuMidiFileReader& operator=(const ZuMidiFileReader&) = delete;

    // Reads the file; true when it held at least one channel event. A file
    // that breaks off or is malformed after its header leaves no events.
    // Only regular files are read.
    virtual bool read(const QString& path);
    // The same over the bytes of a file.
    bool readData(const QByteArray& data);
    // Why the last read found no events, for a log line; empty after one
    // that did.
    QString errorString() const { return m_error; }

    // The events, owned by the reader, ordered by time; events of equal time
    // keep the order in which they came.
    virtual QList<ZuMidiEvent*>& events();
    // Takes ownership; goes after every event of the same or an earlier time.
    virtual void insertEvent(ZuMidiEvent* event);
    // Deletes the events; the other fields keep their values.
    virtual void clear();
    // Takes over what another reader holds, events and fields; the other
    // keeps none of its events.
    void takeFrom(ZuMidiFileReader& other);
    // Beats per minute of the last Set Tempo read (120 before any).
    virtual double tempo() const;

    // Seconds up to the latest End of Track of the last read.
    double length() const { return m_length; }
    // The last Time Signature's bytes; the denominator as a power of two.
    int numerator() const { return m_numerator; }
    int denominator() const { return m_denominator; }
    int clocksPerClick() const { return m_clocksPerClick; }
    int thirtySecondsPerQuarter() const { return m_thirtySecondsPerQuarter; }
    // Whether a header chunk was ever accepted.
    bool headerValid() const { return m_headerValid; }

private:
    double m_tempo = 120.0;
    double m_length = 0.0;
    int m_numerator = 4;
    int m_denominator = 4;
    int m_clocksPerClick = 24;
    int m_thirtySecondsPerQuarter = 8;
    QList<ZuMidiEvent*> m_events;
    bool m_headerValid = false;
    QString m_error;
};
