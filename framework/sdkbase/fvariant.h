/*
 * Holds one value as a 16-bit tag and a 64-bit word, so that integers, doubles and pointers share
 * the same store. The setters turn their argument into bits and pass it to set, which first
 * empties the variant and so ends whatever it owned. The readers compare the tag without its owner
 * flag and answer zero or null for another kind; nothing is converted between kinds. Ownership
 * lives in the tag alone and is settled in empty, which the destructor calls as well.
 */
#pragma once

#include "framework/sdkbase/funknown.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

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
    // A flag beside the kinds, not a kind itself: an owned 8-bit text has the type 0x04 | 0x10 =
    // 0x14, and kindOf turns 0x14 back into 0x04.
    static constexpr std::uint16_t kOwner = 0x10;
    static constexpr std::uint16_t kString16 = 0x20;

    FVariant() = default;
    ~FVariant() { empty(); }
    // A copy would carry the same pointer and owner flag, so both variants would free or release
    // it.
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


// Bit copies between a value and the variant's 64-bit store.
namespace FVariantDetail {

template <class T>
inline std::uint64_t bitsOf(T value)
{
    static_assert(sizeof(T) <= sizeof(std::uint64_t), "a value fits 64 bits");
    // Zeroed first, because a T narrower than 64 bits, such as a 32-bit pointer, fills only part
    // of the word.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof value);
    return bits;
}

template <class T>
inline T valueOf(std::uint64_t bits)
{
    T value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline std::uint16_t kindOf(std::uint16_t type)
{
    return type & static_cast<std::uint16_t>(~FVariant::kOwner);
}

} // namespace FVariantDetail

inline void FVariant::setInt(std::int64_t value)
{
    set(kInteger, static_cast<std::uint64_t>(value));
}

inline void FVariant::setFloat(double value)
{
    set(kFloat, FVariantDetail::bitsOf(value));
}

inline void FVariant::setString8(const char* text)
{
    set(kString8, FVariantDetail::bitsOf(text));
}

inline void FVariant::setString16(const char16_t* text)
{
    set(kString16, FVariantDetail::bitsOf(text));
}

inline void FVariant::setObject(FUnknown* object)
{
    set(kObject, FVariantDetail::bitsOf(object));
}

// The value is the pointer's bits, as bitsOf gives them. A text must come from malloc because
// empty hands it to free; an object's reference passes over without another being taken.
inline void FVariant::setOwned(std::uint16_t type, std::uint64_t value)
{
    set(static_cast<std::uint16_t>(type | kOwner), value);
}

inline void FVariant::empty()
{
    // Borrowed pointers and null are left alone; only the tag and value are reset for them.
    if (isOwner() && m_value) {
        switch (FVariantDetail::kindOf(m_type)) {
        case kString8:
        case kString16:
            std::free(FVariantDetail::valueOf<void*>(m_value));
            break;
        case kObject:
            FVariantDetail::valueOf<FUnknown*>(m_value)->release();
            break;
        default:
            break;
        }
    }
    m_type = kEmpty;
    m_value = 0;
}

inline std::int64_t FVariant::intValue() const
{
    // After setFloat(2.5) the kind is kFloat, so this answers 0 and not 2.
    return FVariantDetail::kindOf(m_type) == kInteger ? static_cast<std::int64_t>(m_value) : 0;
}

inline double FVariant::floatValue() const
{
    return FVariantDetail::kindOf(m_type) == kFloat ? FVariantDetail::valueOf<double>(m_value) : 0.0;
}

inline const char* FVariant::string8() const
{
    return FVariantDetail::kindOf(m_type) == kString8 ? FVariantDetail::valueOf<const char*>(m_value) : nullptr;
}

inline const char16_t* FVariant::string16() const
{
    return FVariantDetail::kindOf(m_type) == kString16 ? FVariantDetail::valueOf<const char16_t*>(m_value) : nullptr;
}

inline FUnknown* FVariant::object() const
{
    return FVariantDetail::kindOf(m_type) == kObject ? FVariantDetail::valueOf<FUnknown*>(m_value) : nullptr;
}

inline void FVariant::set(std::uint16_t type, std::uint64_t value)
{
    empty();
    m_type = type;
    m_value = value;
}

} // namespace Tarvik
