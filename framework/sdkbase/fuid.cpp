/*
 * Converts ids between 16 bytes and two 64-bit halves. The constructor and toTUID use the same
 * order, bytes 0 to 7 low and 8 to 15 high, so a round trip changes nothing.
 */
#include "framework/sdkbase/fuid.h"

namespace Tarvik {

FUID::FUID(const std::uint8_t* bytes)
{
    if (bytes) {
        std::memcpy(&m_low, bytes, sizeof m_low);
        std::memcpy(&m_high, bytes + sizeof m_low, sizeof m_high);
    }
}

bool FUID::isValid() const
{
    return m_low != 0 || m_high != 0;
}

TUID FUID::toTUID() const
{
    TUID id{};
    std::memcpy(id.bytes, &m_low, sizeof m_low);
    std::memcpy(id.bytes + sizeof m_low, &m_high, sizeof m_high);
    return id;
}

bool FUID::operator==(const FUID& other) const
{
    return m_low == other.m_low && m_high == other.m_high;
}

} // namespace Tarvik
