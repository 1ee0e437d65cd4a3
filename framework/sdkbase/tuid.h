#pragma once

#include <cstdint>
#include <cstring>

namespace Tarvik {

// A 16-byte interface or class id in the memory layout of a Windows GUID:
// the first three groups little-endian, the last eight bytes as written.
// Byte-aligned, so records shared with plug-in modules keep their sizes.
struct TUID
{
    std::uint8_t bytes[16];

    // The two 64-bit halves, as the id is compared.
    std::uint64_t low() const
    {
        std::uint64_t half;
        std::memcpy(&half, bytes, sizeof half);
        return half;
    }
    std::uint64_t high() const
    {
        std::uint64_t half;
        std::memcpy(&half, bytes + sizeof half, sizeof half);
        return half;
    }
};

static_assert(sizeof(TUID) == 16 && alignof(TUID) == 1, "an interface id is 16 loose bytes");

// Builds an id from its GUID notation
// ("l1-s1-s2-b0b1-b2b3b4b5b6b7": makeTuid(l1, s1, s2, b0, ..., b7)).
constexpr TUID makeTuid(std::uint32_t l1, std::uint16_t s1, std::uint16_t s2,
                        std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                        std::uint8_t b4, std::uint8_t b5, std::uint8_t b6, std::uint8_t b7)
{
    return TUID{{static_cast<std::uint8_t>(l1), static_cast<std::uint8_t>(l1 >> 8),
                 static_cast<std::uint8_t>(l1 >> 16), static_cast<std::uint8_t>(l1 >> 24),
                 static_cast<std::uint8_t>(s1), static_cast<std::uint8_t>(s1 >> 8),
                 static_cast<std::uint8_t>(s2), static_cast<std::uint8_t>(s2 >> 8),
                 b0, b1, b2, b3, b4, b5, b6, b7}};
}

// Builds an id from its four 32-bit words ("l1-l2-l3-l4"): l1 little-endian,
// the two halves of l2 little-endian each, l3 and l4 big-endian.
constexpr TUID makeIid(std::uint32_t l1, std::uint32_t l2, std::uint32_t l3, std::uint32_t l4)
{
    return makeTuid(l1, static_cast<std::uint16_t>(l2 >> 16), static_cast<std::uint16_t>(l2),
                    static_cast<std::uint8_t>(l3 >> 24), static_cast<std::uint8_t>(l3 >> 16),
                    static_cast<std::uint8_t>(l3 >> 8), static_cast<std::uint8_t>(l3),
                    static_cast<std::uint8_t>(l4 >> 24), static_cast<std::uint8_t>(l4 >> 16),
                    static_cast<std::uint8_t>(l4 >> 8), static_cast<std::uint8_t>(l4));
}

inline bool operator==(const TUID& a, const TUID& b)
{
    return a.low() == b.low() && a.high() == b.high();
}

inline bool operator!=(const TUID& a, const TUID& b)
{
    return !(a == b);
}

} // namespace Tarvik
