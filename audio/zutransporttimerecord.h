#pragma once

#include <cstdint>

class ZuAudioSys;
class ZuTransport;

// The transport state a hosted plug-in reads every block.
struct ZuTransportTimeRecord
{
    // Flags: the base, playing, running state changed since the last fill,
    // cycle on, recording.
    static constexpr std::int32_t kBaseFlags = 0x7700;
    static constexpr std::int32_t kRunningFlag = 0x2;
    static constexpr std::int32_t kRunningChangedFlag = 0x1;
    static constexpr std::int32_t kCycleFlag = 0x4;
    static constexpr std::int32_t kRecordingFlag = 0x8;
    static constexpr std::int32_t kSmpteFrameRateCode = 2;

    double samplePosition = 0.0;
    double sampleRate = 0.0;
    // Seconds.
    double systemTime = 0.0;
    double quarterPosition = 0.0;
    double tempo = 0.0;
    double barStart = 0.0;
    double cycleStart = 0.0;
    double cycleEnd = 0.0;
    std::int32_t timeSignatureNumerator = 0;
    std::int32_t timeSignatureDenominator = 0;
    std::int32_t smpteOffset = 0;
    std::int32_t smpteFrameRate = kSmpteFrameRateCode;
    std::int32_t samplesToNextClock = 0;
    std::int32_t flags = 0;
};

// Audio thread: fills the caller's record from the audio system and the
// transport and answers it; null when either is missing. The running state
// seen by the previous fill is process-wide: the first fill after a change,
// from any caller, reports the change.
ZuTransportTimeRecord* fillTransportTimeRecord(ZuAudioSys* audioSys, ZuTransport* transport,
                                               ZuTransportTimeRecord* record);
