#include "midi/zumidifile.h"

#include "midi/zumidievent.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kChunkHeaderSize = 8;
constexpr quint32 kMinHeaderLength = 6;
constexpr int kMaxFormat = 2;
constexpr int kMaxVarLenBytes = 4;
constexpr quint16 kSmpteDivision = 0x8000;
constexpr double kDefaultMicrosPerQuarter = 500000.0;
constexpr double kMicrosPerSecond = 1000000.0;
constexpr unsigned char kMetaEvent = 0xFF;
constexpr unsigned char kSysEx = 0xF0;
constexpr unsigned char kSysExContinue = 0xF7;
constexpr unsigned char kMetaTempo = 0x51;
constexpr unsigned char kMetaEndOfTrack = 0x2F;
constexpr int kTempoLength = 3;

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
    double microsPerQuarter;
};

// Bounds-checked reading of one byte range.
class Reader
{
public:
    Reader(const unsigned char* data, qint64 size) : m_data(data), m_size(size) {}

    bool atEnd() const { return m_pos >= m_size; }
    qint64 remaining() const { return m_size - m_pos; }
    qint64 position() const { return m_pos; }
    const unsigned char* here() const { return m_data + m_pos; }

    bool byte(unsigned char& value)
    {
        if (atEnd())
            return false;
        value = m_data[m_pos++];
        return true;
    }
    bool peek(unsigned char& value) const
    {
        if (atEnd())
            return false;
        value = m_data[m_pos];
        return true;
    }
    bool bigEndian(int bytes, quint32& value)
    {
        if (remaining() < bytes)
            return false;
        value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | m_data[m_pos++];
        return true;
    }
    bool varLen(quint32& value)
    {
        value = 0;
        for (int i = 0; i < kMaxVarLenBytes; ++i) {
            unsigned char b = 0;
            if (!byte(b))
                return false;
            value = value << 7 | (b & 0x7F);
            if (!(b & 0x80))
                return true;
        }
        return false;
    }
    bool skip(qint64 bytes)
    {
        if (bytes < 0 || bytes > remaining())
            return false;
        m_pos += bytes;
        return true;
    }

private:
    const unsigned char* m_data;
    qint64 m_size;
    qint64 m_pos = 0;
};

// Data bytes that follow a channel status.
int dataBytes(unsigned char status)
{
    const unsigned char kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// One "MTrk" chunk; false for a track that breaks off or holds a status the
// file format does not allow.
bool parseTrack(Reader track, std::vector<TickEvent>& events, std::vector<TempoChange>& tempos,
                quint64& endTick)
{
    quint64 tick = 0;
    unsigned char running = 0;
    while (!track.atEnd()) {
        quint32 delta = 0;
        if (!track.varLen(delta))
            return false;
        tick += delta;
        endTick = std::max(endTick, tick);
        unsigned char status = 0;
        if (!track.peek(status))
            return false;
        if (status & 0x80)
            track.skip(1);
        else if (running)
            status = running;
        else
            return false;

        if (status == kMetaEvent) {
            unsigned char type = 0;
            quint32 length = 0;
            if (!track.byte(type) || !track.varLen(length) || length > track.remaining())
                return false;
            if (type == kMetaTempo && length == kTempoLength) {
                const unsigned char* p = track.here();
                const quint32 micros = quint32(p[0]) << 16 | quint32(p[1]) << 8 | p[2];
                if (micros > 0)
                    tempos.push_back({tick, double(micros)});
            }
            track.skip(length);
            if (type == kMetaEndOfTrack)
                return true;
            continue;
        }
        if (status == kSysEx || status == kSysExContinue) {
            quint32 length = 0;
            if (!track.varLen(length) || !track.skip(length))
                return false;
            running = 0;
            continue;
        }
        if (status >= kSysEx)
            return false;
        running = status;
        TickEvent event{tick, status, 0, 0};
        if (!track.byte(event.data1))
            return false;
        if (dataBytes(status) == 2 && !track.byte(event.data2))
            return false;
        event.data1 &= 0x7F;
        event.data2 &= 0x7F;
        events.push_back(event);
    }
    return true;
}

} // namespace

ZuMidiFile::ZuMidiFile(const QString& path, ZuObject* owner)
    : ZuMediaFile(path, kMidi, owner)
{
}

ZuMidiFile::~ZuMidiFile()
{
    clearEvents();
}

bool ZuMidiFile::load()
{
    if (m_loaded)
        return m_valid;
    m_loaded = true;
    m_valid = false;
    if (size() > kMaxFileSize || !open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = readAll();
    close();
    m_valid = parse(data);
    return m_valid;
}

bool ZuMidiFile::isValid()
{
    return m_valid;
}

double ZuMidiFile::length() const
{
    return m_length;
}

bool ZuMidiFile::parse(const QByteArray& data)
{
    clearEvents();
    m_length = 0.0;
    Reader file(reinterpret_cast<const unsigned char*>(data.constData()), data.size());
    quint32 id = 0;
    quint32 headerLength = 0;
    quint32 format = 0;
    quint32 trackCount = 0;
    quint32 division = 0;
    if (!file.bigEndian(4, id) || id != 0x4D546864 /* MThd */ || !file.bigEndian(4, headerLength)
        || headerLength < kMinHeaderLength || !file.bigEndian(2, format) || !file.bigEndian(2, trackCount)
        || !file.bigEndian(2, division) || !file.skip(qint64(headerLength) - kMinHeaderLength))
        return false;
    if (format > kMaxFormat || division == 0 || (division & kSmpteDivision))
        return false;

    std::vector<TickEvent> events;
    std::vector<TempoChange> tempos;
    quint64 endTick = 0;
    quint32 tracksRead = 0;
    while (tracksRead < trackCount && file.remaining() >= kChunkHeaderSize) {
        quint32 length = 0;
        file.bigEndian(4, id);
        file.bigEndian(4, length);
        if (length > file.remaining())
            return false;
        if (id == 0x4D54726B /* MTrk */) {
            if (!parseTrack(Reader(file.here(), length), events, tempos, endTick))
                return false;
            ++tracksRead;
        }
        file.skip(length);
    }
    if (tracksRead < trackCount)
        return false;

    // Tracks merged by time; events of one tick keep their track order.
    std::stable_sort(events.begin(), events.end(),
                     [](const TickEvent& a, const TickEvent& b) { return a.tick < b.tick; });
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });

    // Seconds at a tick through the tempo map, walked forward once.
    size_t tempoIndex = 0;
    quint64 mapTick = 0;
    double mapSeconds = 0.0;
    double secondsPerTick = kDefaultMicrosPerQuarter / kMicrosPerSecond / division;
    auto secondsAt = [&](quint64 tick) {
        while (tempoIndex < tempos.size() && tempos[tempoIndex].tick <= tick) {
            mapSeconds += double(tempos[tempoIndex].tick - mapTick) * secondsPerTick;
            mapTick = tempos[tempoIndex].tick;
            secondsPerTick = tempos[tempoIndex].microsPerQuarter / kMicrosPerSecond / division;
            ++tempoIndex;
        }
        return mapSeconds + double(tick - mapTick) * secondsPerTick;
    };
    m_events.reserve(int(events.size()));
    for (const TickEvent& e : events)
        m_events.append(new ZuMidiEvent(e.status, e.data1, e.data2, secondsAt(e.tick), 0));
    m_length = secondsAt(endTick);
    return true;
}

void ZuMidiFile::clearEvents()
{
    qDeleteAll(m_events);
    m_events.clear();
}
