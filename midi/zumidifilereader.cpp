#include "midi/zumidifilereader.h"

#include "framework/zuutilities.h"
#include "midi/midifileformat.h"
#include "midi/zumidievent.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace {

namespace smf = MidiFileFormat;

constexpr quint32 kMaxFormat = 2;
// Formats up to this one time all tracks with one tempo map; later tracks
// of format 2 are songs of their own that carry the tempo on.
constexpr quint32 kLastSharedTempoFormat = 1;
constexpr quint32 kTimeCodeDivision = 0x8000;
constexpr qint64 kTypicalEventBytes = 3;
constexpr double kMicrosPerSecond = 1000000.0;
constexpr double kStartTempo = 120.0;
constexpr unsigned char kStatusByteBit = smf::kMoreBit;
constexpr unsigned char kFirstSystemStatus = 0xF0;
constexpr unsigned char kSysEx = 0xF0;
constexpr unsigned char kSysExEscape = 0xF7;

QString readerText(const char* text)
{
    return QCoreApplication::translate("ZuMidiFileReader", text);
}

struct TickEvent
{
    quint64 tick;
    unsigned char status;
    unsigned char data1;
    unsigned char data2;
};

struct TempoChange
{
    quint64 tick;
    double secondsPerQuarter;
};

struct TrackTicks
{
    std::vector<TickEvent> events;
    // Changes of the track itself, in tick order.
    std::vector<TempoChange> tempos;
    // The tempo in force when the track starts, in file order.
    double startSecondsPerQuarter = 0.0;
    bool ended = false;
    quint64 endTick = 0;
};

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
// for never go back.
class TempoMap
{
public:
    TempoMap(double startSecondsPerQuarter, const std::vector<TempoChange>& changes, double division)
        : m_changes(changes)
        , m_division(division)
        , m_secondsPerQuarter(startSecondsPerQuarter)
    {
    }

    double secondsAt(quint64 tick)
    {
        while (m_next < m_changes.size() && m_changes[m_next].tick <= tick) {
            const TempoChange& change = m_changes[m_next++];
            m_seconds += span(change.tick);
            m_tick = change.tick;
            m_secondsPerQuarter = change.secondsPerQuarter;
        }
        return m_seconds + span(tick);
    }

private:
    double span(quint64 tick) const { return double(tick - m_tick) * m_secondsPerQuarter / m_division; }

    const std::vector<TempoChange>& m_changes;
    double m_division;
    double m_secondsPerQuarter;
    size_t m_next = 0;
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

// The events of the tracks, each run already in time order, merged pairwise
// into a second array and back; at equal times the earlier track's events
// come first.
void mergeRuns(std::vector<ZuMidiEvent*>& events, std::vector<size_t> bounds)
{
    std::vector<ZuMidiEvent*> merged(events.size());
    while (bounds.size() > 2) {
        std::vector<size_t> next;
        size_t j = 0;
        for (; j + 2 < bounds.size(); j += 2) {
            std::merge(events.begin() + qint64(bounds[j]), events.begin() + qint64(bounds[j + 1]),
                       events.begin() + qint64(bounds[j + 1]), events.begin() + qint64(bounds[j + 2]),
                       merged.begin() + qint64(bounds[j]), smf::earlier);
            next.push_back(bounds[j]);
        }
        if (j + 1 < bounds.size()) {
            std::copy(events.begin() + qint64(bounds[j]), events.end(), merged.begin() + qint64(bounds[j]));
            next.push_back(bounds[j]);
        }
        next.push_back(bounds.back());
        bounds.swap(next);
        events.swap(merged);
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
    const auto refuse = [this](const char* why) {
        m_error = readerText(why);
        return false;
    };
    const qint64 headerAt = data.indexOf(QByteArray::fromRawData(smf::kHeaderId, smf::kIdSize));
    if (headerAt < 0)
        return refuse("it has no MIDI header");
    Cursor cursor(data);
    cursor.moveTo(headerAt + smf::kIdSize);
    quint32 headerLength = 0;
    if (!cursor.bigEndian(4, headerLength) || headerLength != smf::kHeaderLength)
        return refuse("its MIDI header is malformed");
    quint32 format = 0;
    quint32 trackCount = 0;
    quint32 division = 0;
    if (!cursor.bigEndian(2, format) || !cursor.bigEndian(2, trackCount) || !cursor.bigEndian(2, division)
        || format > kMaxFormat || trackCount < 1 || (format == 0 && trackCount != 1)
        || (division & kTimeCodeDivision) || division == 0) {
        clear();
        return refuse("its header names no format 0 to 2 with tracks and ticks per quarter note");
    }
    m_headerValid = true;
    clear();
    m_tempo = kStartTempo;

    // Each track in ticks first: in formats 0 and 1 a tempo change of one
    // track times the others too.
    const auto fail = [this, &refuse] {
        clear();
        return refuse("a track breaks off or holds a malformed event");
    };
    // Counted while scanning: a file of more events is refused before any
    // event is made.
    size_t scanned = 0;
    std::vector<TrackTicks> tracks;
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
        const qint64 trackEnd = cursor.position() + qint32(chunkLength);
        tracks.emplace_back();
        TrackTicks& track = tracks.back();
        track.startSecondsPerQuarter = secondsPerQuarter;
        // Most channel events take three bytes or more; never room for
        // more than the file may hold.
        track.events.reserve(std::min<size_t>(size_t(std::min<qint64>(qint32(chunkLength), data.size()) / kTypicalEventBytes),
                                              size_t(kMaxEvents) - scanned + 1));
        quint64 tick = 0;
        unsigned char running = 0;
        while (cursor.position() < trackEnd) {
            quint32 delta = 0;
            unsigned char status = 0;
            if (!cursor.varLen(delta) || !cursor.byte(status))
                return fail();
            tick += delta;
            if (!(status & kStatusByteBit)) {
                if (!running)
                    return fail();
                status = running;
                cursor.moveTo(cursor.position() - 1);
            }
            if (status == smf::kMeta) {
                unsigned char type = 0;
                quint32 length = 0;
                if (!cursor.byte(type) || !cursor.varLen(length))
                    return fail();
                if (type == smf::kMetaEndOfTrack) {
                    track.ended = true;
                    track.endTick = tick;
                    break;
                }
                if (type == smf::kMetaTempo) {
                    quint32 micros = 0;
                    if (length != smf::kTempoLength || !cursor.bigEndian(smf::kTempoLength, micros))
                        return fail();
                    // A tempo of no length would stop time.
                    if (micros > 0) {
                        secondsPerQuarter = micros / kMicrosPerSecond;
                        m_tempo = kMicrosPerSecond / micros * smf::kSecondsPerMinute;
                        track.tempos.push_back({tick, secondsPerQuarter});
                    }
                    continue;
                }
                if (type == smf::kMetaTimeSignature && length >= smf::kTimeSignatureLength) {
                    unsigned char bytes[smf::kTimeSignatureLength] = {};
                    for (unsigned char& b : bytes) {
                        if (!cursor.byte(b))
                            return fail();
                    }
                    m_numerator = bytes[0];
                    m_denominator = bytes[1];
                    m_clocksPerClick = bytes[2];
                    m_thirtySecondsPerQuarter = bytes[3];
                    length -= smf::kTimeSignatureLength;
                }
                if (!cursor.skip(length))
                    return fail();
                continue;
            }
            if (status == kSysEx || status == kSysExEscape) {
                quint32 length = 0;
                if (!cursor.varLen(length) || !cursor.skip(length))
                    return fail();
                continue;
            }
            if (status >= kFirstSystemStatus) {
                if (!cursor.skip(systemDataBytes(status)))
                    return fail();
                continue;
            }
            running = status;
            TickEvent event{tick, status, 0, 0};
            if (!cursor.byte(event.data1) || (event.data1 & kStatusByteBit))
                return fail();
            if (channelDataBytes(status) == 2 && !cursor.byte(event.data2))
                return fail();
            if (++scanned > size_t(kMaxEvents)) {
                clear();
                m_error = readerText("it holds more than %1 events").arg(kMaxEvents);
                return false;
            }
            track.events.push_back(event);
        }
    }

    std::vector<TempoChange> shared;
    if (format <= kLastSharedTempoFormat) {
        for (const TrackTicks& track : tracks)
            shared.insert(shared.end(), track.tempos.begin(), track.tempos.end());
        std::stable_sort(shared.begin(), shared.end(),
                         [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    }
    size_t total = 0;
    for (const TrackTicks& track : tracks)
        total += track.events.size();
    std::vector<ZuMidiEvent*> events;
    events.reserve(total);
    std::vector<size_t> bounds{0};
    const double startSecondsPerQuarter = smf::kSecondsPerMinute / kStartTempo;
    for (const TrackTicks& track : tracks) {
        TempoMap map = format <= kLastSharedTempoFormat
                           ? TempoMap(startSecondsPerQuarter, shared, division)
                           : TempoMap(track.startSecondsPerQuarter, track.tempos, division);
        for (const TickEvent& e : track.events) {
            auto* event = new ZuMidiEvent(e.status, e.data1, e.data2, map.secondsAt(e.tick), 0);
            event->setMarked(true);
            events.push_back(event);
        }
        if (track.ended)
            m_length = std::max(m_length, map.secondsAt(track.endTick));
        if (events.size() > bounds.back())
            bounds.push_back(events.size());
    }
    mergeRuns(events, bounds);
    m_events.reserve(int(events.size()));
    for (ZuMidiEvent* event : events)
        m_events.append(event);
    if (m_events.isEmpty())
        return refuse("it holds no notes or other channel events");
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
