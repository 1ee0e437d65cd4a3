#pragma once

#include <cstddef>
#include <cstdint>

namespace Tarvik {
namespace Mox {

// The symbolic sample size of 32-bit float samples.
constexpr std::int32_t kSampleSize32 = 0;

// What a processor is prepared with before it is switched on.
struct PlugProcessSetup
{
    std::int32_t processMode = 0;
    std::int32_t symbolicSampleSize = kSampleSize32;
    std::int32_t maxBlockSize = 0;
    double sampleRate = 0.0;
};

static_assert(sizeof(PlugProcessSetup) == 24, "PlugProcessSetup size");
static_assert(offsetof(PlugProcessSetup, processMode) == 0, "PlugProcessSetup processMode");
static_assert(offsetof(PlugProcessSetup, symbolicSampleSize) == 4, "PlugProcessSetup symbolicSampleSize");
static_assert(offsetof(PlugProcessSetup, maxBlockSize) == 8, "PlugProcessSetup maxBlockSize");
static_assert(offsetof(PlugProcessSetup, sampleRate) == 16, "PlugProcessSetup sampleRate");

} // namespace Mox
} // namespace Tarvik
