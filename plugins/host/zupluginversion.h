/*
 * Holds three version numbers, 1.0.0 by default, that compare equal only when all three match; no
 * ordering is defined.
 */
#pragma once

#include <cstdint>

// A plug-in's version, copied by value.
struct ZuPluginVersion
{
    std::int32_t major = 1;
    std::int32_t minor = 0;
    std::int32_t build = 0;

    bool operator==(const ZuPluginVersion& other) const
    {
        return major == other.major && minor == other.minor && build == other.build;
    }
    bool operator!=(const ZuPluginVersion& other) const { return !(*this == other); }
};
