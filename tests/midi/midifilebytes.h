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

} // namespace orvanta::test
