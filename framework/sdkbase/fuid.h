#pragma once

#include "framework/sdkbase/tuid.h"

namespace Tarvik {

// A class id: 16 bytes, held and compared as two 64-bit halves.
class FUID
{
public:
    // All zero.
    FUID() = default;
    // From 16 bytes; null gives all zero.
    explicit FUID(const std::uint8_t* bytes);
    explicit FUID(const TUID& id);
    virtual ~FUID() = default;

    // Whether any byte is non-zero.
    bool isValid() const;
    // The id as 16 bytes.
    TUID toTUID() const;

    bool operator==(const FUID& other) const;
    bool operator!=(const FUID& other) const { return !(*this == other); }

private:
    std::uint64_t m_low = 0;
    std::uint64_t m_high = 0;
};

} // namespace Tarvik
