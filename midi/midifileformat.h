#pragma once

#include "midi/zumidievent.h"

#include <QtGlobal>

// Numbers of the Standard MIDI File format that its reader and writer share.
namespace MidiFileFormat {

constexpr char kHeaderId[] = "MThd";
constexpr char kTrackId[] = "MTrk";
constexpr int kIdSize = 4;
constexpr quint32 kHeaderLength = 6;
// Four bytes of seven bits.
constexpr int kMaxVarLenBytes = 4;
constexpr quint32 kMaxVarLen = (1u << 28) - 1;
constexpr int kSevenBits = 0x7F;
constexpr unsigned char kMoreBit = 0x80;
constexpr double kSecondsPerMinute = 60.0;
constexpr unsigned char kMeta = 0xFF;
constexpr unsigned char kMetaEndOfTrack = 0x2F;
constexpr unsigned char kMetaTempo = 0x51;
constexpr unsigned char kMetaTimeSignature = 0x58;
constexpr unsigned char kTempoLength = 3;
constexpr unsigned char kTimeSignatureLength = 4;

// Time order that keeps events of equal time as they came.
inline bool earlier(const ZuMidiEvent* a, const ZuMidiEvent* b)
{
    return a->time() < b->time();
}

} // namespace MidiFileFormat
