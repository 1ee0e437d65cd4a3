#pragma once

#include "framework/sdkbase/tuid.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "id halves are read as little-endian words");

namespace Tarvik {

// A class id: 16 bytes, held and compared as two 64-bit halves.
class FUID
{
public:
    // All zero.
    FUID() = default;
    // From 16 bytes; null gives all zero.
    explicit FUID(const std::uint8_t* bytes);
    // constexpr, so an id object at namespace scope exists before any code runs.
    constexpr explicit FUID(const TUID& id)
        : m_low(halfOf(id, 0)), m_high(halfOf(id, kHalfBytes))
    {
    }
    virtual ~FUID() = default;

    // Whether any byte is non-zero.
    bool isValid() const;
    // The id as 16 bytes.
    TUID toTUID() const;

    bool operator==(const FUID& other) const;
    bool operator!=(const FUID& other) const { return !(*this == other); }

private:
    static constexpr int kHalfBytes = 8;
    // The eight bytes from first, in memory order (little-endian, as memcpy
    // reads them on the platforms we build for).
    static constexpr std::uint64_t halfOf(const TUID& id, int first)
    {
        std::uint64_t half = 0;
        for (int i = kHalfBytes - 1; i >= 0; --i)
            half = (half << 8) | id.bytes[first + i];
        return half;
    }

    std::uint64_t m_low = 0;
    std::uint64_t m_high = 0;
};

} // namespace Tarvik
