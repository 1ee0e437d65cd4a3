#pragma once

#include <cstddef>

namespace Tarvik {

// A module's vendor record, filled by its class factory.
struct PlugFactoryInfo
{
    static constexpr int kVendorSize = 64;
    static constexpr int kReservedSize = 388;

    // Zero-terminated within the array when the module is well-behaved.
    char vendor[kVendorSize] = {};
    // Further texts and flags of the module, not read here.
    unsigned char reserved[kReservedSize] = {};
};

static_assert(sizeof(PlugFactoryInfo) == 452, "PlugFactoryInfo size");
static_assert(offsetof(PlugFactoryInfo, vendor) == 0, "PlugFactoryInfo vendor");
static_assert(offsetof(PlugFactoryInfo, reserved) == 64, "PlugFactoryInfo tail");

} // namespace Tarvik
