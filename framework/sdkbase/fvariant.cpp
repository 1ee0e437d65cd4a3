/*
 * Holds one value of several kinds as a type word and 64 raw bits. The setters all pass through
 * set, which empties the old value first; the getters compare the kind and answer 0 or null on a
 * mismatch. An owner flag in the type word decides whether empty frees the content.
 */
#include "framework/sdkbase/fvariant.h"

#include <cstdlib>
#include <cstring>

namespace Tarvik {

namespace {

template <class T>
std::uint64_t bitsOf(T value)
{
    static_assert(sizeof(T) <= sizeof(std::uint64_t), "a value fits 64 bits");
    // Cleared first because a value narrower than 64 bits, such as a 4-byte pointer, leaves the
    // remaining bytes unwritten.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof value);
    return bits;
}

template <class T>
T valueOf(std::uint64_t bits)
{
    T value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Drops the owner flag, so owned and borrowed text compare as the same kind.
std::uint16_t kindOf(std::uint16_t type)
{
    return type & static_cast<std::uint16_t>(~FVariant::kOwner);
}

} // namespace

void FVariant::setInt(std::int64_t value)
{
    set(kInteger, static_cast<std::uint64_t>(value));
}

void FVariant::setFloat(double value)
{
    set(kFloat, bitsOf(value));
}

void FVariant::setString8(const char* text)
{
    set(kString8, bitsOf(text));
}

void FVariant::setString16(const char16_t* text)
{
    set(kString16, bitsOf(text));
}

void FVariant::setObject(FUnknown* object)
{
    set(kObject, bitsOf(object));
}

// Hands the content over to the variant: text must come from malloc, as empty passes it to
// std::free, and an object must bring a reference, which empty releases.
void FVariant::setOwned(std::uint16_t type, std::uint64_t value)
{
    set(static_cast<std::uint16_t>(type | kOwner), value);
}

void FVariant::empty()
{
    if (isOwner() && m_value) {
        switch (kindOf(m_type)) {
        case kString8:
        case kString16:
            std::free(valueOf<void*>(m_value));
            break;
        case kObject:
            valueOf<FUnknown*>(m_value)->release();
            break;
        default:
            break;
        }
    }
    // Resetting both fields makes a second empty harmless, since the owner flag is gone.
    m_type = kEmpty;
    m_value = 0;
}

std::int64_t FVariant::intValue() const
{
    return kindOf(m_type) == kInteger ? static_cast<std::int64_t>(m_value) : 0;
}

double FVariant::floatValue() const
{
    return kindOf(m_type) == kFloat ? valueOf<double>(m_value) : 0.0;
}

const char* FVariant::string8() const
{
    return kindOf(m_type) == kString8 ? valueOf<const char*>(m_value) : nullptr;
}

const char16_t* FVariant::string16() const
{
    return kindOf(m_type) == kString16 ? valueOf<const char16_t*>(m_value) : nullptr;
}

FUnknown* FVariant::object() const
{
    return kindOf(m_type) == kObject ? valueOf<FUnknown*>(m_value) : nullptr;
}

void FVariant::set(std::uint16_t type, std::uint64_t value)
{
    // Must come before the new type is stored, as it needs the old type to know how to free the
    // old value.
    empty();
    m_type = type;
    m_value = value;
}

} // namespace Tarvik
