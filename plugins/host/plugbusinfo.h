#pragma once

#include <cstddef>
#include <cstdint>

namespace Tarvik {
namespace Mox {

// Media types and directions of a component's buses.
constexpr std::int32_t kMediaTypeAudio = 0;
constexpr std::int32_t kBusDirectionInput = 0;
constexpr std::int32_t kBusDirectionOutput = 1;

// One bus of a plug-in's component.
struct PlugBusInfo
{
    static constexpr int kNameSize = 128;

    std::int32_t mediaType = 0;
    std::int32_t direction = 0;
    std::int32_t channelCount = 0;
    // UTF-16, zero-terminated within the array when the module is well-behaved.
    char16_t name[kNameSize] = {};
    std::int32_t busType = 0;
    std::uint32_t flags = 0;
};

static_assert(sizeof(PlugBusInfo) == 276, "PlugBusInfo size");
static_assert(offsetof(PlugBusInfo, mediaType) == 0, "PlugBusInfo mediaType");
static_assert(offsetof(PlugBusInfo, direction) == 4, "PlugBusInfo direction");
static_assert(offsetof(PlugBusInfo, channelCount) == 8, "PlugBusInfo channelCount");
static_assert(offsetof(PlugBusInfo, name) == 12, "PlugBusInfo name");
static_assert(offsetof(PlugBusInfo, busType) == 268, "PlugBusInfo busType");
static_assert(offsetof(PlugBusInfo, flags) == 272, "PlugBusInfo flags");

} // namespace Mox
} // namespace Tarvik
