/*
 * Keeps copies of the added events in time order and turns them into file bytes in memory before
 * anything reaches the disk. Each track is built first as a plain run of bytes, because its chunk
 * states a length that is known only at the end. All times pass through toTicks, and one that does
 * not fit makes the whole result empty, which write takes as a refusal. The end time closes both
 * tracks, so it has to be set before write.
 */
#include "midi/zumidifilewriter.h"

#include "framework/zuutilities.h"
#include "midi/midifileformat.h"
#include "midi/zumidievent.h"

#include <QDataStream>

#include <algorithm>
#include <cmath>

namespace {

namespace smf = MidiFileFormat;

constexpr quint32 kMicrosPerMinute = 60000000;
constexpr quint16 kTrackCount = 2;

// Most significant group first, the high bit on every byte but the last.
void appendVarLen(QByteArray& bytes, quint32 value)
{
    // The groups come out lowest first and are then written in reverse. For 480 they are 0x60 and
    // 0x03, which gives the bytes 0x83 0x60. The loop body runs at least once, so 0 still gives
    // one byte.
    char groups[smf::kMaxVarLenBytes];
    int count = 0;
    do {
        groups[count++] = char(value & smf::kSevenBits);
        value >>= 7;
    } while (value && count < smf::kMaxVarLenBytes);
    while (count > 1)
        bytes += char(groups[--count] | smf::kMoreBit);
    bytes += groups[0];
}

void appendEndOfTrack(QByteArray& bytes, quint32 delta)
{
    appendVarLen(bytes, delta);
    bytes += char(smf::kMeta);
    bytes += char(smf::kMetaEndOfTrack);
    bytes += char(0);
}

} // namespace

ZuMidiFileWriter::ZuMidiFileWriter(const QString& path)
    : ZuFile(path, nullptr)
{
    ZuObject::setName(QStringLiteral("ZuMidiFileWriter"));
}

ZuMidiFileWriter::~ZuMidiFileWriter()
{
    qDeleteAll(m_events);
}

void ZuMidiFileWriter::addEvent(const ZuMidiEvent& event)
{
    auto* copy = new ZuMidiEvent(event);
    // fileBytes relies on this order: an event placed before an earlier one would give a negative
    // delta.
    m_events.insert(std::upper_bound(m_events.begin(), m_events.end(), copy, smf::earlier), copy);
}

void ZuMidiFileWriter::setEndTime(double seconds)
{
    m_endTime = seconds;
}

bool ZuMidiFileWriter::toTicks(double seconds, quint32& ticks) const
{
    // At 120 beats per minute and 480 ticks per quarter, one second is 1 / 0.5 * 480 = 960 ticks.
    // A fraction of a tick is dropped.
    const double count = std::trunc(seconds / (smf::kSecondsPerMinute / m_tempo) * m_division);
    // Also false for a count that is not a number.
    if (!(count >= 0.0 && count <= smf::kMaxVarLen))
        return false;
    ticks = quint32(count);
    return true;
}

QByteArray ZuMidiFileWriter::fileBytes() const
{
    QByteArray tempoTrack;
    {
        // The inner block ends the stream before appendEndOfTrack appends to the same array
        // directly.
        QDataStream out(&tempoTrack, QIODevice::WriteOnly);
        // 60000000 / 120 = 500000 microseconds per quarter, written in three bytes as 07 A1 20.
        const quint32 micros = kMicrosPerMinute / m_tempo;
        out << quint8(0) << quint8(smf::kMeta) << quint8(smf::kMetaTempo) << quint8(smf::kTempoLength) << quint8(micros >> 16)
            << quint8(micros >> 8) << quint8(micros);
        out << quint8(0) << quint8(smf::kMeta) << quint8(smf::kMetaTimeSignature) << quint8(smf::kTimeSignatureLength) << m_numerator
            << m_denominatorPower << m_clocksPerClick << m_thirtySecondsPerQuarter;
    }
    quint32 endTicks = 0;
    if (!toTicks(std::max(0.0, m_endTime), endTicks))
        return QByteArray();
    appendEndOfTrack(tempoTrack, endTicks);

    QByteArray noteTrack;
    double previous = 0.0;
    for (const ZuMidiEvent* event : m_events) {
        if (!event->isNote())
            continue;
        quint32 delta = 0;
        // Skipped events leave the previous time alone, so a delta always counts from the last
        // note written.
        if (!toTicks(event->time() - previous, delta))
            return QByteArray();
        previous = event->time();
        appendVarLen(noteTrack, delta);
        // The status byte is written for every note, even when it repeats the one before.
        noteTrack += char(event->status());
        noteTrack += char(event->key() & smf::kSevenBits);
        noteTrack += char(event->velocity());
    }
    quint32 endDelta = 0;
    if (!toTicks(std::max(0.0, m_endTime - previous), endDelta))
        return QByteArray();
    appendEndOfTrack(noteTrack, endDelta);

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    // Raw writes put down only the bytes; streaming a QByteArray would add a length of its own.
    out.writeRawData(smf::kHeaderId, smf::kIdSize);
    out << smf::kHeaderLength << quint16(m_format) << kTrackCount << m_division;
    for (const QByteArray* track : {&tempoTrack, &noteTrack}) {
        out.writeRawData(smf::kTrackId, smf::kIdSize);
        out << quint32(track->size());
        out.writeRawData(track->constData(), track->size());
    }
    return bytes;
}

bool ZuMidiFileWriter::write()
{
    const QByteArray bytes = fileBytes();
    return !bytes.isEmpty() && writeFileAtomically(fileName(), bytes);
}
