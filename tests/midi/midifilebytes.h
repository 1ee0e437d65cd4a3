#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace orvanta::test {

// A Standard MIDI File header chunk.
inline QByteArray smfHeader(int format, int tracks, int division = 480)
{
    QByteArray h = QByteArray::fromHex("4d54686400000006");
    for (int value : {format, tracks, division})
        h += char(value >> 8), h += char(value & 0xFF);
    return h;
}

// A track chunk around raw event bytes.
inline QByteArray smfTrackBytes(const QByteArray& body)
{
    QByteArray t = "MTrk";
    for (int shift = 24; shift >= 0; shift -= 8)
        t += char((body.size() >> shift) & 0xFF);
    return t + body;
}

// A track chunk around events given as hexadecimal text (spaces allowed).
inline QByteArray smfTrack(const QByteArray& hexEvents)
{
    return smfTrackBytes(QByteArray::fromHex(hexEvents));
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
    return smfHeader(0, 1) + smfTrackBytes(body);
}

// A variable-length quantity: seven bits a byte, the high bit on all but
// the last.
inline QByteArray smfVarLen(quint32 value)
{
    QByteArray groups;
    do {
        groups.prepend(char(value & 0x7F));
        value >>= 7;
    } while (value);
    for (int i = 0; i < groups.size() - 1; ++i)
        groups[i] = char(groups[i] | 0x80);
    return groups;
}

// Files whose cost lies in their shape rather than in their count of
// events, and a song of notes to weigh them against.
enum class SmfShape
{
    // A tempo track and eight tracks of notes.
    Song,
    // Tempo changes at tick 0, then tracks that end at tick 0.
    EmptyTracksAfterTempos,
    // Tempo changes a tick apart, then tracks of one note that end late.
    LateTracksAfterTempos,
    // Tracks that each change the tempo and end late.
    TracksEachWithTempo,
    // One track of tempo changes, a note between every two.
    TempoChanges,
    // One track of text meta events.
    MetaEvents,
    // One track of empty system-exclusive messages.
    SysExEvents,
    // Format 2: tracks that each change the tempo and hold a note.
    Format2Tracks,
};

// The hostile shapes, each with a name for reports.
struct NamedSmfShape
{
    const char* name;
    SmfShape shape;
};
inline constexpr NamedSmfShape kHostileSmfShapes[] = {
    {"empty tracks after tempo changes at tick 0", SmfShape::EmptyTracksAfterTempos},
    {"tracks ending late after many tempo changes", SmfShape::LateTracksAfterTempos},
    {"tracks that each change the tempo", SmfShape::TracksEachWithTempo},
    {"tempo changes between notes", SmfShape::TempoChanges},
    {"meta events", SmfShape::MetaEvents},
    {"system-exclusive events", SmfShape::SysExEvents},
    {"format 2 tracks that each change the tempo", SmfShape::Format2Tracks},
};

// A file of that shape, about that many bytes long.
inline QByteArray smfShaped(SmfShape shape, int bytes)
{
    const QByteArray endOfTrack = QByteArray::fromHex("00ff2f00");
    const QByteArray note = QByteArray::fromHex("00903c64");
    const QByteArray tempo = QByteArray::fromHex("ff510307a120");
    constexpr quint32 kLateTick = 0x0FFFFFF;
    constexpr int kSongTracks = 8;
    constexpr int kSongTempos = 32;
    QByteArray tracks;
    int trackCount = 0;
    const auto addTrack = [&](const QByteArray& body) {
        tracks += smfTrackBytes(body);
        ++trackCount;
    };
    // Events of a track until it takes that many bytes, then End of Track.
    const auto filled = [&](const QByteArray& first, const QByteArray& event, int size) {
        QByteArray body = first;
        body.reserve(size + event.size() + endOfTrack.size());
        while (body.size() + endOfTrack.size() < size)
            body += event;
        return body + endOfTrack;
    };
    int format = 1;
    switch (shape) {
    case SmfShape::Song: {
        QByteArray tempoTrack;
        for (int i = 0; i < kSongTempos; ++i)
            tempoTrack += smfVarLen(i ? 1920 : 0) + tempo;
        addTrack(tempoTrack + endOfTrack);
        for (int t = 0; t < kSongTracks; ++t) {
            QByteArray pair = smfVarLen(60 + t * 10) + char(0x90 | t) + char(0x30 + t) + char(100);
            pair += smfVarLen(60) + char(0x30 + t) + char(0);
            addTrack(filled(QByteArray(), pair, (bytes - tracks.size()) / (kSongTracks - t) - 8));
        }
        break;
    }
    case SmfShape::EmptyTracksAfterTempos:
    case SmfShape::LateTracksAfterTempos: {
        const bool late = shape == SmfShape::LateTracksAfterTempos;
        addTrack(filled(note, char(late ? 1 : 0) + tempo, bytes / 2));
        const QByteArray body = late ? note + smfVarLen(kLateTick) + QByteArray::fromHex("ff2f00") : endOfTrack;
        while (tracks.size() + 8 + body.size() < bytes)
            addTrack(body);
        break;
    }
    case SmfShape::TracksEachWithTempo:
    case SmfShape::Format2Tracks: {
        format = shape == SmfShape::Format2Tracks ? 2 : 1;
        const QByteArray body = QByteArray::fromHex("00") + tempo + smfVarLen(kLateTick)
                                + QByteArray::fromHex("903c64") + endOfTrack;
        while (tracks.size() + 8 + body.size() < bytes)
            addTrack(body);
        break;
    }
    case SmfShape::TempoChanges:
        addTrack(filled(QByteArray(), QByteArray::fromHex("01") + tempo + note, bytes));
        break;
    case SmfShape::MetaEvents:
        addTrack(filled(note, QByteArray::fromHex("01ff0100"), bytes));
        break;
    case SmfShape::SysExEvents:
        addTrack(filled(note, QByteArray::fromHex("01f000"), bytes));
        break;
    }
    return smfHeader(format, qMin(trackCount, 0xFFFF)) + tracks;
}

} // namespace orvanta::test
