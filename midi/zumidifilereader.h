#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>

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
    // More events than any song holds. Events of every kind and the track
    // chunks count against it: a file with more is refused by a first pass
    // over its tracks, before a single event is made, so a read holds at
    // most this many events (64 bytes each with their pointer) and a record
    // per track and tempo change.
    static constexpr int kMaxEvents = 2000000;

    // What the last read cost. Every step is counted, so the work of a read
    // is proportional to the file's size whatever its shape.
    struct Stats
    {
        qint64 tracks = 0;
        // Events of every kind stepped over, channel events among them, in
        // both passes.
        qint64 events = 0;
        qint64 channelEvents = 0;
        qint64 tempoChanges = 0;
        // Tempo-map entries passed and times looked up.
        qint64 tempoSteps = 0;
        // Tempo changes counted and moved while putting them in tick order,
        // and levels passed while merging the tracks' events.
        qint64 sortSteps = 0;
        // The most the read held at once: its scan records and the events
        // it made (the file's own bytes not counted).
        qint64 peakBytes = 0;

        qint64 steps() const { return tracks + events + tempoSteps + sortSteps; }
    };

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
    const Stats& stats() const { return m_stats; }
    // Reads stop as soon as they see the flag set (false, no events); null
    // for none. The flag outlives the reads that look at it.
    void setCancelFlag(const std::atomic<bool>* flag) { m_cancel = flag; }
    bool isCancelled() const { return m_cancel && m_cancel->load(std::memory_order_relaxed); }

    // The events, owned by the reader, ordered by time; events of equal time
    // keep the order in which they came. Those a read made share one block:
    // none is deleted on its own.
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
    // The events of the last read, made side by side; the list points into
    // it.
    ZuMidiEvent* m_block = nullptr;
    qint64 m_blockCount = 0;
    // The bytes mapped for a large block; 0 for one from the heap.
    size_t m_blockMapped = 0;
    bool m_headerValid = false;
    QString m_error;
    Stats m_stats;
    const std::atomic<bool>* m_cancel = nullptr;
};
