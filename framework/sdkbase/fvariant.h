#pragma once

#include "framework/sdkbase/funknown.h"

#include <cstdint>

namespace Tarvik {

// A tagged value: an integer, a double, an 8-bit or UTF-16 text or an
// object, either owned (kOwner) or only referred to.
class FVariant
{
public:
    static constexpr std::uint16_t kEmpty = 0x00;
    static constexpr std::uint16_t kInteger = 0x01;
    static constexpr std::uint16_t kFloat = 0x02;
    static constexpr std::uint16_t kString8 = 0x04;
    static constexpr std::uint16_t kObject = 0x08;
    static constexpr std::uint16_t kOwner = 0x10;
    static constexpr std::uint16_t kString16 = 0x20;

    FVariant() = default;
    ~FVariant() { empty(); }
    FVariant(const FVariant&) = delete;
    FVariant& operator=(const FVariant&) = delete;

    // Not owning setters.
    void setInt(std::int64_t value);
    void setFloat(double value);
    void setString8(const char* text);
    void setString16(const char16_t* text);
    void setObject(FUnknown* object);
    // Hands over a text (C heap) or an object reference to the variant.
    void setOwned(std::uint16_t type, std::uint64_t value);

    // Frees an owned text or releases an owned object; then type 0, value 0.
    void empty();

    // Type flags and the value.
    std::uint16_t type() const { return m_type; }
    bool isOwner() const { return (m_type & kOwner) != 0; }
    std::int64_t intValue() const;
    double floatValue() const;
    const char* string8() const;
    const char16_t* string16() const;
    FUnknown* object() const;
    std::uint64_t rawValue() const { return m_value; }

private:
    void set(std::uint16_t type, std::uint64_t value);

    std::uint16_t m_type = kEmpty;
    std::uint64_t m_value = 0;
};

} // namespace Tarvik
