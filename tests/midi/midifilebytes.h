#pragma once

#include <QByteArray>

namespace orvanta::test {

// A Standard MIDI File header chunk.
inline QByteArray smfHeader(int format, int tracks, int division = 480)
{
    QByteArray h = QByteArray::fromHex("4d54686400000006");
    for (int value : {format, tracks, division})
        h += char(value >> 8), h += char(value & 0xFF);
    return h;
}

// A track chunk around events given as hexadecimal text (spaces allowed).
inline QByteArray smfTrack(const QByteArray& hexEvents)
{
    const QByteArray body = QByteArray::fromHex(hexEvents);
    QByteArray t = "MTrk";
    for (int shift = 24; shift >= 0; shift -= 8)
        t += char((body.size() >> shift) & 0xFF);
    return t + body;
}

// A format-0 file of one track: notes on in running status, 3 bytes each
// (delta, key, velocity), each deltaTicks after the one before, and an End of
// Track.
inline QByteArray smfRunningNotes(int notes, int deltaTicks = 0)
{
    QByteArray body = QByteArray::fromHex("00903c64");
    const char delta = char(deltaTicks & 0x7F);
    body.reserve(4 + (notes - 1) * 3 + 4);
    for (int i = 1; i < notes; ++i) {
        body += delta;
        body += char(0x3c + i % 12);
        body += char(0x64);
    }
    body += QByteArray::fromHex("00ff2f00");
    QByteArray t = "MTrk";
    for (int shift = 24; shift >= 0; shift -= 8)
        t += char((body.size() >> shift) & 0xFF);
    return smfHeader(0, 1) + t + body;
}

} // namespace orvanta::test
