#include "midi/zumidifilereader.h"

#include "framework/zuutilities.h"
#include "midi/midifileformat.h"
#include "midi/zumidievent.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <vector>

#include <sys/mman.h>

namespace {

namespace smf = MidiFileFormat;

constexpr quint32 kMaxFormat = 2;
// Formats up to this one time all tracks with one tempo map; later tracks
// of format 2 are songs of their own that carry the tempo on.
constexpr quint32 kLastSharedTempoFormat = 1;
constexpr quint32 kTimeCodeDivision = 0x8000;
// The most tracks a header can count.
constexpr qint64 kMaxTracks = 0xFFFF;
constexpr double kMicrosPerSecond = 1000000.0;
constexpr double kStartTempo = 120.0;
constexpr unsigned char kStatusByteBit = smf::kMoreBit;
constexpr unsigned char kFirstSystemStatus = 0xF0;
constexpr unsigned char kSysEx = 0xF0;
constexpr unsigned char kSysExEscape = 0xF7;
// Events between two looks at the cancel flag.
constexpr qint64 kCancelCheckMask = (1 << 14) - 1;
// The tempo changes' sort takes a key a byte at a time.
constexpr int kDigitBits = 8;
constexpr int kDigitValues = 1 << kDigitBits;
constexpr int kKeyDigits = 64 / kDigitBits;
// Event blocks from this size on are asked for in huge pages: a large read
// then takes a page fault per 2 MiB instead of per 4 KiB, which is most of
// the cost of putting its events in fresh memory.
constexpr size_t kHugePageBytes = size_t(2) << 20;
// The key of a track whose events are all made: after every other.
constexpr quint64 kNoMoreEvents = std::numeric_limits<quint64>::max();

QString readerText(const char* text)
{
    return QCoreApplication::translate("ZuMidiFileReader", text);
}

struct TempoChange
{
    quint64 tick;
    double secondsPerQuarter;
};

// One track chunk: what the first pass found in it, then, in the second,
// where its next event starts and what it was.
struct Track
{
    qint64 position;
    // Channel events not yet made.
    qint64 channelEvents;
    // Its tempo changes in the array of all tracks.
    size_t firstTempo;
    // The tempo in force when the track starts, in file order.
    double startSecondsPerQuarter;
    quint64 endTick;
    quint64 tick;
    bool ended;
    unsigned char running;
    unsigned char status;
    unsigned char data1;
    unsigned char data2;
};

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
    Cursor(const QByteArray& data, qint64 position)
        : m_begin(reinterpret_cast<const unsigned char*>(data.constData()))
        , m_at(m_begin + position)
        , m_end(m_begin + data.size())
    {
    }

    qint64 position() const { return m_at - m_begin; }
    void moveTo(qint64 position) { m_at = m_begin + position; }
    // The byte just read is read again.
    void stepBack() { --m_at; }

    bool byte(unsigned char& value)
    {
        if (m_at >= m_end)
            return false;
        value = *m_at++;
        return true;
    }
    bool bigEndian(int bytes, quint32& value)
    {
        if (m_end - m_at < bytes)
            return false;
        value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | *m_at++;
        return true;
    }
    // Seven bits a byte, at most four bytes; most take one.
    Q_ALWAYS_INLINE bool varLen(quint32& value)
    {
        if (m_at < m_end && !(*m_at & smf::kMoreBit)) {
            value = *m_at++;
            return true;
        }
        return longVarLen(value);
    }
    bool skip(qint64 bytes)
    {
        if (bytes > m_end - m_at)
            return false;
        m_at += bytes;
        return true;
    }

private:
    bool longVarLen(quint32& value)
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

    const unsigned char* m_begin;
    const unsigned char* m_at;
    const unsigned char* m_end;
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

    Q_ALWAYS_INLINE double secondsAt(quint64 tick)
    {
        if (m_next != m_end && m_next->tick <= tick)
            passChangesUpTo(tick);
        ++m_steps;
        return m_seconds + span(tick);
    }

private:
    void passChangesUpTo(quint64 tick)
    {
        while (m_next != m_end && m_next->tick <= tick) {
            m_seconds += span(m_next->tick);
            m_tick = m_next->tick;
            m_secondsPerQuarter = m_next->secondsPerQuarter;
            ++m_next;
            ++m_steps;
        }
    }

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

// Memory for a read's events; null when there is none. Large blocks are
// mapped on their own, in huge pages where the system has them, and go back
// to the system when released: every read pays for the memory it uses, and
// none keeps it after.
void* allocateEvents(size_t bytes, size_t* mapped)
{
    *mapped = 0;
#ifdef MADV_HUGEPAGE
    if (bytes >= kHugePageBytes) {
        const size_t rounded = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
        // One huge page more, to start on a huge page's boundary.
        const size_t span = rounded + kHugePageBytes;
        void* area = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (area == MAP_FAILED)
            return nullptr;
        auto* const start = static_cast<char*>(area);
        const size_t head = (kHugePageBytes - reinterpret_cast<quintptr>(start) % kHugePageBytes) % kHugePageBytes;
        if (head > 0)
            munmap(start, head);
        if (span - head > rounded)
            munmap(start + head + rounded, span - head - rounded);
        // Only a hint: without huge pages the block is as good.
        madvise(start + head, rounded, MADV_HUGEPAGE);
        *mapped = rounded;
        return start + head;
    }
#endif
    return std::malloc(bytes);
}

void releaseEvents(void* block, size_t mapped)
{
    if (mapped > 0)
        munmap(block, mapped);
    else
        std::free(block);
}

// Decodes the track's next channel event, stepping over the others; false
// where the bytes hold none (never after a first pass that read them).
bool decodeNext(const QByteArray& data, Track& track, qint64& steps)
{
    Cursor in(data, track.position);
    quint64 tick = track.tick;
    unsigned char running = track.running;
    for (;;) {
        quint32 delta = 0;
        unsigned char status = 0;
        if (!in.varLen(delta) || !in.byte(status))
            return false;
        ++steps;
        tick += delta;
        if (!(status & kStatusByteBit)) {
            if (!running)
                return false;
            status = running;
            in.stepBack();
        }
        quint32 length = 0;
        if (status == smf::kMeta) {
            unsigned char type = 0;
            if (!in.byte(type) || type == smf::kMetaEndOfTrack || !in.varLen(length) || !in.skip(length))
                return false;
            continue;
        }
        if (status == kSysEx || status == kSysExEscape) {
            if (!in.varLen(length) || !in.skip(length))
                return false;
            continue;
        }
        if (status >= kFirstSystemStatus) {
            if (!in.skip(systemDataBytes(status)))
                return false;
            continue;
        }
        unsigned char data1 = 0;
        unsigned char data2 = 0;
        if (!in.byte(data1) || (data1 & kStatusByteBit))
            return false;
        if (channelDataBytes(status) == 2 && !in.byte(data2))
            return false;
        track.position = in.position();
        track.tick = tick;
        track.running = status;
        track.status = status;
        track.data1 = data1;
        track.data2 = data2;
        return true;
    }
}

// Tracks by their next events, the least key first, equal keys in track
// order: a tournament whose inner nodes hold the loser of each match and
// whose top holds the winner. When the winner's key changes it plays one
// match a level on its way up again; each is a step.
class TrackQueue
{
public:
    // Keys of the tracks in their order.
    TrackQueue(std::vector<quint64> keys, qint64& steps)
        : m_keys(std::move(keys))
        , m_tree(std::max<size_t>(m_keys.size(), 1))
        , m_steps(steps)
    {
        const size_t count = m_keys.size();
        if (count == 0)
            return;
        // Winners of the subtrees, the leaves after the inner nodes.
        std::vector<quint32> winners(2 * count);
        for (size_t i = 0; i < count; ++i)
            winners[count + i] = quint32(i);
        for (size_t node = count - 1; node > 0; --node) {
            const quint32 a = winners[2 * node];
            const quint32 b = winners[2 * node + 1];
            const bool aWins = before(a, b);
            winners[node] = aWins ? a : b;
            m_tree[node] = aWins ? b : a;
            ++m_steps;
        }
        m_tree[0] = winners[1];
    }

    qint64 bytes() const { return bytesOf(m_keys) + bytesOf(m_tree); }
    // The track with the least key; its key is kNoMoreEvents once all are made.
    size_t front() const { return m_tree[0]; }
    quint64 frontKey() const { return m_keys[m_tree[0]]; }
    // The front track's next key.
    void replaceFront(quint64 key)
    {
        quint32 winner = m_tree[0];
        m_keys[winner] = key;
        for (size_t node = (m_keys.size() + winner) / 2; node > 0; node /= 2) {
            ++m_steps;
            if (before(m_tree[node], winner))
                std::swap(m_tree[node], winner);
        }
        m_tree[0] = winner;
    }

private:
    bool before(quint32 a, quint32 b) const
    {
        return m_keys[a] < m_keys[b] || (m_keys[a] == m_keys[b] && a < b);
    }

    std::vector<quint64> m_keys;
    std::vector<quint32> m_tree;
    qint64& m_steps;
};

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
    Cursor cursor(data, headerAt + smf::kIdSize);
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

    // First pass: each track is checked and its events counted, so a file
    // of too many is refused before any event is made; End of Track is
    // counted with its track. Only the tracks and the tempo changes are
    // kept: in formats 0 and 1 a tempo change of one track times the others
    // too.
    std::vector<Track> tracks;
    std::vector<TempoChange> tempos;
    qint64 budgeted = 0;
    qint64 total = 0;
    double secondsPerQuarter = smf::kSecondsPerMinute / kStartTempo;
    const bool shared = format <= kLastSharedTempoFormat;
    // Format 2: the latest end of a track on its own tempo changes.
    double ownLength = 0.0;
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
        tracks.push_back({cursor.position(), 0, tempos.size(), secondsPerQuarter, 0, 0, false, 0, 0, 0, 0});
        Track& track = tracks.back();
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
                cursor.stepBack();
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
            unsigned char data1 = 0;
            if (!cursor.byte(data1) || (data1 & kStatusByteBit))
                return malformed();
            if (channelDataBytes(status) == 2 && !cursor.skip(1))
                return malformed();
            ++track.channelEvents;
        }
        total += track.channelEvents;
        if (!shared && track.ended) {
            TempoMap end(track.startSecondsPerQuarter, tempos.data() + track.firstTempo, tempos.data() + tempos.size(),
                         division, m_stats.tempoSteps);
            ownLength = std::max(ownLength, end.secondsAt(track.endTick));
        }
    }
    m_length = ownLength;
    m_stats.channelEvents = total;
    m_stats.tempoChanges = qint64(tempos.size());
    qint64 held = bytesOf(tempos) + bytesOf(tracks);
    const auto holding = [this](qint64 bytes) { m_stats.peakBytes = std::max(m_stats.peakBytes, bytes); };
    holding(held);
    if (isCancelled())
        return abandoned();

    // Formats 0 and 1: one tempo map of all tracks, by tick, and the tracks
    // merged by tick. Format 2: each track through its own tempo changes,
    // the tracks merged by time.
    const double start = smf::kSecondsPerMinute / kStartTempo;
    if (shared)
        holding(held + sortByKey(tempos, m_stats.sortSteps));
    const TempoChange* const temposEnd = tempos.data() + tempos.size();
    if (shared) {
        quint64 lastEnd = 0;
        bool ended = false;
        for (const Track& track : tracks) {
            if (track.ended) {
                lastEnd = std::max(lastEnd, track.endTick);
                ended = true;
            }
        }
        if (ended) {
            TempoMap end(start, tempos.data(), temposEnd, division, m_stats.tempoSteps);
            m_length = end.secondsAt(lastEnd);
        }
    }
    if (total == 0)
        return refuse(readerText("it holds no notes or other channel events"));

    // Second pass: the tracks that hold channel events, each with its next
    // one decoded again, merged in time order into one block of events.
    std::vector<Track> live;
    std::vector<TempoMap> liveMaps;
    for (size_t t = 0; t < tracks.size(); ++t) {
        if (tracks[t].channelEvents == 0)
            continue;
        live.push_back(tracks[t]);
        if (!shared) {
            const TempoChange* const ownEnd =
                t + 1 < tracks.size() ? tempos.data() + tracks[t + 1].firstTempo : temposEnd;
            liveMaps.emplace_back(tracks[t].startSecondsPerQuarter, tempos.data() + tracks[t].firstTempo, ownEnd,
                                  division, m_stats.tempoSteps);
        }
    }
    held += bytesOf(live) + bytesOf(liveMaps);
    holding(held);
    held -= bytesOf(tracks);
    std::vector<Track>().swap(tracks);
    // The key of a track's next event: its tick, or in format 2 the bits of
    // its time in seconds, which order as the times do (never negative).
    bool broken = false;
    const auto decodedKey = [&](size_t t) {
        Track& track = live[t];
        if (track.channelEvents == 0)
            return kNoMoreEvents;
        if (!decodeNext(data, track, m_stats.events)) {
            broken = true;
            return kNoMoreEvents;
        }
        --track.channelEvents;
        return shared ? track.tick : bitsOf(liveMaps[t].secondsAt(track.tick));
    };
    std::vector<quint64> keys(live.size());
    for (size_t t = 0; t < live.size(); ++t)
        keys[t] = decodedKey(t);
    TrackQueue queue(std::move(keys), m_stats.sortSteps);
    m_block = static_cast<ZuMidiEvent*>(allocateEvents(size_t(total) * sizeof(ZuMidiEvent), &m_blockMapped));
    if (!m_block)
        return fail(readerText("there is not enough memory for its events"));
    m_events.reserve(int(total));
    holding(held + queue.bytes() + total * qint64(sizeof(ZuMidiEvent) + sizeof(ZuMidiEvent*)));
    TempoMap map(start, tempos.data(), temposEnd, division, m_stats.tempoSteps);
    while (queue.frontKey() != kNoMoreEvents) {
        if ((m_blockCount & kCancelCheckMask) == 0 && isCancelled())
            return abandoned();
        const size_t t = queue.front();
        const Track& track = live[t];
        const double time = shared ? map.secondsAt(track.tick) : secondsOf(queue.frontKey());
        auto* event = new (m_block + m_blockCount) ZuMidiEvent(track.status, track.data1, track.data2, time, 0);
        ++m_blockCount;
        event->setMarked(true);
        m_events.append(event);
        queue.replaceFront(decodedKey(t));
    }
    // The second pass found what the first did.
    if (broken || m_blockCount != total)
        return malformed();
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
    // Events inserted one by one are deleted one by one; those of a read
    // share its block.
    const std::less<const ZuMidiEvent*> below;
    for (ZuMidiEvent* event : qAsConst(m_events)) {
        if (below(event, m_block) || !below(event, m_block + m_blockCount))
            delete event;
    }
    m_events.clear();
    for (qint64 i = 0; i < m_blockCount; ++i)
        m_block[i].ZuMidiEvent::~ZuMidiEvent();
    releaseEvents(m_block, m_blockMapped);
    m_block = nullptr;
    m_blockCount = 0;
    m_blockMapped = 0;
}

void ZuMidiFileReader::takeFrom(ZuMidiFileReader& other)
{
    if (&other == this)
        return;
    clear();
    m_events.swap(other.m_events);
    std::swap(m_block, other.m_block);
    std::swap(m_blockCount, other.m_blockCount);
    std::swap(m_blockMapped, other.m_blockMapped);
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
