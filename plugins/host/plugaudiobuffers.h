#pragma once

#include <cstddef>
#include <cstdint>

namespace Tarvik {
namespace Mox {

// The channels of one audio bus for one block.
struct PlugAudioBuffers
{
    std::int32_t channelCount = 0;
    // One bit per channel: the channel holds silence.
    std::uint64_t silenceFlags = 0;
    // channelCount pointers to the block's samples.
    float** channelBuffers = nullptr;
};

static_assert(sizeof(PlugAudioBuffers) == 24, "PlugAudioBuffers size");
static_assert(offsetof(PlugAudioBuffers, channelCount) == 0, "PlugAudioBuffers channelCount");
static_assert(offsetof(PlugAudioBuffers, silenceFlags) == 8, "PlugAudioBuffers silenceFlags");
static_assert(offsetof(PlugAudioBuffers, channelBuffers) == 16, "PlugAudioBuffers channelBuffers");

} // namespace Mox
} // namespace Tarvik
