#include "midi/zumidifilereader.h"

#include "framework/zuutilities.h"
#include "midi/midifileformat.h"
#include "midi/zumidievent.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

namespace smf = MidiFileFormat;

constexpr quint32 kMaxFormat = 2;
// Formats up to this one time all tracks with one tempo map; later tracks
// of format 2 are songs of their own that carry the tempo on.
constexpr quint32 kLastSharedTempoFormat = 1;
constexpr quint32 kTimeCodeDivision = 0x8000;
// The most tracks a header can count.
constexpr qint64 kMaxTracks = 0xFFFF;
constexpr qint64 kTypicalEventBytes = 3;
constexpr double kMicrosPerSecond = 1000000.0;
constexpr double kStartTempo = 120.0;
constexpr unsigned char kStatusByteBit = smf::kMoreBit;
constexpr unsigned char kFirstSystemStatus = 0xF0;
constexpr unsigned char kSysEx = 0xF0;
constexpr unsigned char kSysExEscape = 0xF7;
// Events between two looks at the cancel flag.
constexpr qint64 kCancelCheckMask = (1 << 14) - 1;
// The time sort takes a key a byte at a time.
constexpr int kDigitBits = 8;
constexpr int kDigitValues = 1 << kDigitBits;
constexpr int kKeyDigits = 64 / kDigitBits;

QString readerText(const char* text)
{
    return QCoreApplication::translate("ZuMidiFileReader", text);
}

// A channel event as scanned. Its key is its tick; in format 2, once
// timed, the bits of its time in seconds, which order as the times do
// (they are never negative).
struct TickEvent
{
    quint64 key;
    unsigned char status;
    unsigned char data1;
    unsigned char data2;
};

struct TempoChange
{
    quint64 tick;
    double secondsPerQuarter;
};

// One track chunk: where its events and tempo changes begin in the arrays
// of all tracks.
struct TrackSpan
{
    size_t firstEvent;
    size_t firstTempo;
    // The tempo in force when the track starts, in file order.
    double startSecondsPerQuarter;
    quint64 endTick;
    bool ended;
};

quint64 keyOf(const TickEvent& event)
{
    return event.key;
}

quint64 keyOf(const TempoChange& change)
{
    return change.tick;
}

template <typename T>
qint64 bytesOf(const std::vector<T>& items)
{
    return qint64(items.capacity() * sizeof(T));
}

quint64 bitsOf(double seconds)
{
    quint64 bits = 0;
    std::memcpy(&bits, &seconds, sizeof bits);
    return bits;
}

double secondsOf(quint64 bits)
{
    double seconds = 0.0;
    std::memcpy(&seconds, &bits, sizeof seconds);
    return seconds;
}

// Puts the items in key order, equal keys in the order they came: one pass
// counts every byte of the keys, then one pass moves them for each byte in
// which they differ. Linear whatever the order; nothing moves when they are
// in order already. Answers the bytes it held beside the items.
template <typename T>
qint64 sortByKey(std::vector<T>& items, qint64& steps)
{
    const size_t count = items.size();
    steps += qint64(count);
    const auto before = [](const T& a, const T& b) { return keyOf(a) < keyOf(b); };
    if (std::is_sorted(items.begin(), items.end(), before))
        return 0;
    std::vector<std::array<size_t, kDigitValues>> counts(kKeyDigits);
    for (auto& digitCounts : counts)
        digitCounts.fill(0);
    for (const T& item : items) {
        const quint64 key = keyOf(item);
        for (int d = 0; d < kKeyDigits; ++d)
            ++counts[size_t(d)][(key >> (d * kDigitBits)) & (kDigitValues - 1)];
    }
    steps += qint64(count);
    std::vector<T> spare(count);
    for (int d = 0; d < kKeyDigits; ++d) {
        std::array<size_t, kDigitValues>& next = counts[size_t(d)];
        // Every key has the same byte here: nothing to order by.
        if (std::find(next.begin(), next.end(), count) != next.end())
            continue;
        size_t at = 0;
        for (size_t& slot : next) {
            const size_t here = slot;
            slot = at;
            at += here;
        }
        for (const T& item : items)
            spare[next[(keyOf(item) >> (d * kDigitBits)) & (kDigitValues - 1)]++] = item;
        steps += qint64(count);
        items.swap(spare);
    }
    return bytesOf(spare) + qint64(counts.size() * sizeof(counts[0]));
}

// Bounds-checked reads from the whole file: every read fails at its end.
class Cursor
{
public:
    explicit Cursor(const QByteArray& data)
        : m_data(reinterpret_cast<const unsigned char*>(data.constData()))
        , m_size(data.size())
    {
    }

    qint64 position() const { return m_pos; }
    void moveTo(qint64 position) { m_pos = position; }

    bool byte(unsigned char& value)
    {
        if (m_pos >= m_size)
            return false;
        value = m_data[m_pos++];
        return true;
    }
    bool bigEndian(int bytes, quint32& value)
    {
        if (m_size - m_pos < bytes)
            return false;
        value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | m_data[m_pos++];
        return true;
    }
    // Seven bits a byte, at most four bytes.
    bool varLen(quint32& value)
    {
        value = 0;
        for (int i = 0; i < smf::kMaxVarLenBytes; ++i) {
            unsigned char b = 0;
            if (!byte(b))
                return false;
            value = value << 7 | (b & smf::kSevenBits);
            if (!(b & smf::kMoreBit))
                return true;
        }
        return false;
    }
    bool skip(qint64 bytes)
    {
        if (bytes > m_size - m_pos)
            return false;
        m_pos += bytes;
        return true;
    }

private:
    const unsigned char* m_data;
    qint64 m_size;
    qint64 m_pos = 0;
};

// Seconds at ticks through tempo changes in tick order; the ticks asked
// for never go back, so one walk passes each change once.
class TempoMap
{
public:
    TempoMap(double startSecondsPerQuarter, const TempoChange* begin, const TempoChange* end, double division,
             qint64& steps)
        : m_next(begin)
        , m_end(end)
        , m_division(division)
        , m_secondsPerQuarter(startSecondsPerQuarter)
        , m_steps(steps)
    {
    }

    double secondsAt(quint64 tick)
    {
        while (m_next != m_end && m_next->tick <= tick) {
            m_seconds += span(m_next->tick);
            m_tick = m_next->tick;
            m_secondsPerQuarter = m_next->secondsPerQuarter;
            ++m_next;
            ++m_steps;
        }
        ++m_steps;
        return m_seconds + span(tick);
    }

private:
    double span(quint64 tick) const { return double(tick - m_tick) * m_secondsPerQuarter / m_division; }

    const TempoChange* m_next;
    const TempoChange* m_end;
    double m_division;
    double m_secondsPerQuarter;
    qint64& m_steps;
    quint64 m_tick = 0;
    double m_seconds = 0.0;
};

// Data bytes that follow a channel status.
int channelDataBytes(unsigned char status)
{
    const unsigned char kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// Data bytes that follow a system status other than the exclusive ones.
int systemDataBytes(unsigned char status)
{
    switch (status) {
    case 0xF1: // time-code quarter frame
    case 0xF3: // song select
        return 1;
    case 0xF2: // song position
        return 2;
    default:
        return 0;
    }
}

} // namespace

ZuMidiFileReader::~ZuMidiFileReader()
{
    clear();
    m_headerValid = false;
}

bool ZuMidiFileReader::read(const QString& path)
{
    m_length = 0.0;
    m_stats = Stats();
    QByteArray data;
    if (!readRegularFile(path, kMaxFileSize, &data)) {
        m_error = readerText("it is no regular file of at most 64 MiB that can be read");
        return false;
    }
    return readData(data);
}

bool ZuMidiFileReader::readData(const QByteArray& data)
{
    m_length = 0.0;
    m_error.clear();
    m_stats = Stats();
    const auto refuse = [this](const QString& why) {
        m_error = why;
        return false;
    };
    const qint64 headerAt = data.indexOf(QByteArray::fromRawData(smf::kHeaderId, smf::kIdSize));
    if (headerAt < 0)
        return refuse(readerText("it has no MIDI header"));
    Cursor cursor(data);
    cursor.moveTo(headerAt + smf::kIdSize);
    quint32 headerLength = 0;
    if (!cursor.bigEndian(4, headerLength) || headerLength != smf::kHeaderLength)
        return refuse(readerText("its MIDI header is malformed"));
    quint32 format = 0;
    quint32 trackCount = 0;
    quint32 division = 0;
    if (!cursor.bigEndian(2, format) || !cursor.bigEndian(2, trackCount) || !cursor.bigEndian(2, division)
        || format > kMaxFormat || trackCount < 1 || (format == 0 && trackCount != 1)
        || (division & kTimeCodeDivision) || division == 0) {
        clear();
        return refuse(readerText("its header names no format 0 to 2 with tracks and ticks per quarter note"));
    }
    m_headerValid = true;
    clear();
    m_tempo = kStartTempo;

    const auto fail = [this, &refuse](const QString& why) {
        clear();
        return refuse(why);
    };
    const auto malformed = [&fail] { return fail(readerText("a track breaks off or holds a malformed event")); };
    const auto abandoned = [&fail] { return fail(readerText("its read was abandoned")); };

    // Each track in ticks first, all tracks in shared arrays: in formats 0
    // and 1 a tempo change of one track times the others too. Events are
    // counted while scanning, so a file of too many is refused before any
    // event is made; End of Track is counted with its track.
    std::vector<TickEvent> events;
    std::vector<TempoChange> tempos;
    std::vector<TrackSpan> tracks;
    // Most channel events take three bytes or more.
    events.reserve(size_t(std::min<qint64>((data.size() - cursor.position()) / kTypicalEventBytes, kMaxEvents)));
    qint64 budgeted = 0;
    double secondsPerQuarter = smf::kSecondsPerMinute / kStartTempo;
    for (;;) {
        const qint64 found =
            data.indexOf(QByteArray::fromRawData(smf::kTrackId, smf::kIdSize), int(cursor.position()));
        if (found < 0)
            break;
        cursor.moveTo(found + smf::kIdSize);
        quint32 chunkLength = 0;
        if (!cursor.bigEndian(4, chunkLength) || qint32(chunkLength) <= 0)
            break;
        if (++m_stats.tracks > kMaxTracks)
            return fail(readerText("it holds more than %1 tracks").arg(kMaxTracks));
        const qint64 trackEnd = cursor.position() + qint32(chunkLength);
        tracks.push_back({events.size(), tempos.size(), secondsPerQuarter, 0, false});
        TrackSpan& track = tracks.back();
        quint64 tick = 0;
        unsigned char running = 0;
        while (cursor.position() < trackEnd) {
            quint32 delta = 0;
            unsigned char status = 0;
            if (!cursor.varLen(delta) || !cursor.byte(status))
                return malformed();
            if ((++m_stats.events & kCancelCheckMask) == 0 && isCancelled())
                return abandoned();
            tick += delta;
            if (!(status & kStatusByteBit)) {
                if (!running)
                    return malformed();
                status = running;
                cursor.moveTo(cursor.position() - 1);
            }
            unsigned char type = 0;
            quint32 length = 0;
            if (status == smf::kMeta) {
                if (!cursor.byte(type) || !cursor.varLen(length))
                    return malformed();
                if (type == smf::kMetaEndOfTrack) {
                    track.ended = true;
                    track.endTick = tick;
                    break;
                }
            }
            if (++budgeted > kMaxEvents)
                return fail(readerText("it holds more than %1 events").arg(kMaxEvents));
            if (status == smf::kMeta) {
                if (type == smf::kMetaTempo) {
                    quint32 micros = 0;
                    if (length != smf::kTempoLength || !cursor.bigEndian(smf::kTempoLength, micros))
                        return malformed();
                    // A tempo of no length would stop time.
                    if (micros > 0) {
                        secondsPerQuarter = micros / kMicrosPerSecond;
                        m_tempo = kMicrosPerSecond / micros * smf::kSecondsPerMinute;
                        tempos.push_back({tick, secondsPerQuarter});
                    }
                    continue;
                }
                if (type == smf::kMetaTimeSignature && length >= smf::kTimeSignatureLength) {
                    unsigned char bytes[smf::kTimeSignatureLength] = {};
                    for (unsigned char& b : bytes) {
                        if (!cursor.byte(b))
                            return malformed();
                    }
                    m_numerator = bytes[0];
                    m_denominator = bytes[1];
                    m_clocksPerClick = bytes[2];
                    m_thirtySecondsPerQuarter = bytes[3];
                    length -= smf::kTimeSignatureLength;
                }
                if (!cursor.skip(length))
                    return malformed();
                continue;
            }
            if (status == kSysEx || status == kSysExEscape) {
                if (!cursor.varLen(length) || !cursor.skip(length))
                    return malformed();
                continue;
            }
            if (status >= kFirstSystemStatus) {
                if (!cursor.skip(systemDataBytes(status)))
                    return malformed();
                continue;
            }
            running = status;
            TickEvent event{tick, status, 0, 0};
            if (!cursor.byte(event.data1) || (event.data1 & kStatusByteBit))
                return malformed();
            if (channelDataBytes(status) == 2 && !cursor.byte(event.data2))
                return malformed();
            events.push_back(event);
        }
    }
    m_stats.channelEvents = qint64(events.size());
    m_stats.tempoChanges = qint64(tempos.size());
    qint64 held = bytesOf(events) + bytesOf(tempos) + bytesOf(tracks);
    const auto holding = [this](qint64 bytes) { m_stats.peakBytes = std::max(m_stats.peakBytes, bytes); };
    holding(held);
    if (isCancelled())
        return abandoned();

    // Times in seconds, then the events in time order. Formats 0 and 1: all
    // events by tick, and one walk through the tempo map of all tracks.
    // Format 2: each track through its own tempo changes, then all by time.
    const double start = smf::kSecondsPerMinute / kStartTempo;
    const bool shared = format <= kLastSharedTempoFormat;
    if (shared) {
        holding(held + sortByKey(tempos, m_stats.sortSteps));
        quint64 lastEnd = 0;
        bool ended = false;
        for (const TrackSpan& track : tracks) {
            if (track.ended) {
                lastEnd = std::max(lastEnd, track.endTick);
                ended = true;
            }
        }
        if (ended) {
            TempoMap end(start, tempos.data(), tempos.data() + tempos.size(), division, m_stats.tempoSteps);
            m_length = end.secondsAt(lastEnd);
        }
    } else {
        for (size_t t = 0; t < tracks.size(); ++t) {
            const TrackSpan& track = tracks[t];
            const size_t eventsEnd = t + 1 < tracks.size() ? tracks[t + 1].firstEvent : events.size();
            const size_t temposEnd = t + 1 < tracks.size() ? tracks[t + 1].firstTempo : tempos.size();
            TempoMap map(track.startSecondsPerQuarter, tempos.data() + track.firstTempo, tempos.data() + temposEnd,
                         division, m_stats.tempoSteps);
            for (size_t e = track.firstEvent; e < eventsEnd; ++e)
                events[e].key = bitsOf(map.secondsAt(events[e].key));
            if (track.ended)
                m_length = std::max(m_length, map.secondsAt(track.endTick));
        }
    }
    held -= bytesOf(tracks);
    std::vector<TrackSpan>().swap(tracks);
    holding(held + sortByKey(events, m_stats.sortSteps));
    if (isCancelled())
        return abandoned();

    TempoMap map(start, tempos.data(), tempos.data() + tempos.size(), division, m_stats.tempoSteps);
    m_events.reserve(int(events.size()));
    for (const TickEvent& e : events) {
        if ((m_events.size() & kCancelCheckMask) == 0 && isCancelled())
            return abandoned();
        const double time = shared ? map.secondsAt(e.key) : secondsOf(e.key);
        auto* event = new ZuMidiEvent(e.status, e.data1, e.data2, time, 0);
        event->setMarked(true);
        m_events.append(event);
    }
    holding(held + qint64(m_events.size()) * qint64(sizeof(ZuMidiEvent) + sizeof(ZuMidiEvent*)));
    if (m_events.isEmpty())
        return refuse(readerText("it holds no notes or other channel events"));
    return true;
}

QList<ZuMidiEvent*>& ZuMidiFileReader::events()
{
    return m_events;
}

void ZuMidiFileReader::insertEvent(ZuMidiEvent* event)
{
    if (!event)
        return;
    const auto at = std::upper_bound(m_events.begin(), m_events.end(), event, smf::earlier);
    m_events.insert(at, event);
}

void ZuMidiFileReader::clear()
{
    qDeleteAll(m_events);
    m_events.clear();
}

void ZuMidiFileReader::takeFrom(ZuMidiFileReader& other)
{
    if (&other == this)
        return;
    clear();
    m_events.swap(other.m_events);
    m_tempo = other.m_tempo;
    m_length = other.m_length;
    m_numerator = other.m_numerator;
    m_denominator = other.m_denominator;
    m_clocksPerClick = other.m_clocksPerClick;
    m_thirtySecondsPerQuarter = other.m_thirtySecondsPerQuarter;
    m_headerValid = other.m_headerValid;
    m_error = other.m_error;
}

double ZuMidiFileReader::tempo() const
{
    return m_tempo;
}
