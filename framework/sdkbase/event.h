#pragma once

#include <cstdint>

namespace Tarvik {
namespace Mox {

// One event of the plug-in standard: a 48-byte record that event lists copy
// whole. Its fields belong to the plug-in layer, which reads them.
struct alignas(8) Event
{
    std::uint8_t bytes[48];
};

static_assert(sizeof(Event) == 48, "an event record is 48 bytes");

} // namespace Mox
} // namespace Tarvik
