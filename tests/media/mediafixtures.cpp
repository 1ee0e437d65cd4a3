/*
 * Builds small WAV and MIDI files byte by byte for tests. le, be and varLen put numbers into the
 * byte forms the two formats use, and the public functions join these pieces into chunks. The wave
 * goes to disk through writeBytes, while the MIDI bytes are handed back to the caller.
 */
#include "mediafixtures.h"

#include <QFile>
#include <QList>

namespace orvanta::test {

namespace {

constexpr int kWaveRate = 1000;
constexpr int kTicksPerSecond = 960; // 480 per quarter at 120 bpm

QByteArray le(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
    return out;
}

QByteArray be(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
    return out;
}

// Seven bits per byte, high group first, with the top bit set on all but the last byte: 960 = 7 *
// 128 + 64 gives 87 40. Zero still gives one byte.
QByteArray varLen(quint32 value)
{
    QByteArray out(1, char(value & 0x7F));
    while (value >>= 7)
        out.prepend(char(0x80 | (value & 0x7F)));
    return out;
}

} // namespace

bool writeBytes(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

bool writeSilentWave(const QString& path, int seconds)
{
    const quint32 dataSize = quint32(seconds * kWaveRate * 2);
    QByteArray bytes = "RIFF" + le(36 + dataSize, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2)
                       + le(kWaveRate, 4) + le(kWaveRate * 2, 4) + le(2, 2) + le(16, 2) + "data"
                       + le(dataSize, 4);
    bytes.append(QByteArray(int(dataSize), '\0'));
    return writeBytes(path, bytes);
}

QByteArray midiFileBytes(const QList<double>& noteSeconds, double endSeconds)
{
    QByteArray track;
    quint32 tick = 0;
    for (double seconds : noteSeconds) {
        const quint32 at = quint32(seconds * kTicksPerSecond);
        // The delta is unsigned, so the seconds must not decrease.
        track += varLen(at - tick) + QByteArray::fromHex("903c64");
        tick = at;
    }
    track += varLen(quint32(endSeconds * kTicksPerSecond) - tick) + QByteArray::fromHex("ff2f00");
    return "MThd" + be(6, 4) + be(0, 2) + be(1, 2) + be(480, 2) + "MTrk" + be(quint32(track.size()), 4) + track;
}

} // namespace orvanta::test
