/*
 * Fixed-layout record that carries time, tempo and cycle positions for one block. The state field
 * holds the flag bits that go with the other fields, so a reader tests state before it relies on a
 * value. A default record has state 0: not playing and nothing marked valid. The compile-time
 * checks keep the layout at 112 bytes.
 */
#pragma once

#include <cstddef>
#include <cstdint>

namespace Tarvik {
namespace Mox {

// The transport state of one block.
struct PlugProcessContext
{
    // Bits of state.
    static constexpr std::uint32_t kPlaying = 0x2;
    // Flags are single bits joined with OR: kPlaying | kTempoValid is 0x2 | 0x400 = 0x402. Test
    // one with AND, not by comparing state as a whole.
    static constexpr std::uint32_t kSystemTimeValid = 0x100;
    static constexpr std::uint32_t kProjectTimeMusicValid = 0x200;
    static constexpr std::uint32_t kTempoValid = 0x400;
    // Not the next bit after kTempoValid: 0x800 and 0x1000 have no name here, so don't take them
    // as free for new flags.
    static constexpr std::uint32_t kTimeSignatureValid = 0x2000;
    static constexpr std::uint32_t kSmpteValid = 0x4000;
    static constexpr std::uint32_t kClockValid = 0x8000;

    std::uint32_t state = 0;
    // A double needs 8-byte alignment, so four padding bytes follow the 32-bit state.
    double sampleRate = 0.0;
    std::int64_t projectTimeSamples = 0;
    // Nanoseconds.
    std::int64_t systemTime = 0;
    std::int64_t continuousTimeSamples = 0;
    // Positions in quarter notes.
    double projectTimeMusic = 0.0;
    double barPositionMusic = 0.0;
    double cycleStartMusic = 0.0;
    double cycleEndMusic = 0.0;
    double tempo = 0.0;
    std::int32_t timeSigNumerator = 0;
    // Starts at 0 like the numerator and tempo; code that divides by one of them must first know
    // that it was set.
    std::int32_t timeSigDenominator = 0;
    std::uint8_t chord[4] = {};
    std::int32_t smpteOffsetSubframes = 0;
    std::uint32_t frameRate[2] = {};
    // Ends at 104 + 4 = 108; four tail bytes round the record up to 112, a multiple of its 8-byte
    // alignment.
    std::int32_t samplesToNextClock = 0;
};

static_assert(sizeof(PlugProcessContext) == 112, "PlugProcessContext size");
static_assert(offsetof(PlugProcessContext, state) == 0, "PlugProcessContext state");
static_assert(offsetof(PlugProcessContext, sampleRate) == 8, "PlugProcessContext sampleRate");
static_assert(offsetof(PlugProcessContext, projectTimeSamples) == 16, "PlugProcessContext projectTimeSamples");
static_assert(offsetof(PlugProcessContext, systemTime) == 24, "PlugProcessContext systemTime");
static_assert(offsetof(PlugProcessContext, continuousTimeSamples) == 32, "PlugProcessContext continuousTimeSamples");
static_assert(offsetof(PlugProcessContext, projectTimeMusic) == 40, "PlugProcessContext projectTimeMusic");
static_assert(offsetof(PlugProcessContext, barPositionMusic) == 48, "PlugProcessContext barPositionMusic");
static_assert(offsetof(PlugProcessContext, cycleStartMusic) == 56, "PlugProcessContext cycleStartMusic");
static_assert(offsetof(PlugProcessContext, cycleEndMusic) == 64, "PlugProcessContext cycleEndMusic");
static_assert(offsetof(PlugProcessContext, tempo) == 72, "PlugProcessContext tempo");
static_assert(offsetof(PlugProcessContext, timeSigNumerator) == 80, "PlugProcessContext timeSigNumerator");
static_assert(offsetof(PlugProcessContext, timeSigDenominator) == 84, "PlugProcessContext timeSigDenominator");
static_assert(offsetof(PlugProcessContext, chord) == 88, "PlugProcessContext chord");
static_assert(offsetof(PlugProcessContext, smpteOffsetSubframes) == 92, "PlugProcessContext smpteOffsetSubframes");
static_assert(offsetof(PlugProcessContext, frameRate) == 96, "PlugProcessContext frameRate");
static_assert(offsetof(PlugProcessContext, samplesToNextClock) == 104, "PlugProcessContext samplesToNextClock");

} // namespace Mox
} // namespace Tarvik
