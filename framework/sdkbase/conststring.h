#pragma once

#include <cstdint>

namespace Tarvik {

// Read-only view of an SDK string: a 0-terminated buffer of 8-bit
// characters or of UTF-16 units (null while empty) and a length word that
// also tells the mode. The read operations answer an empty text, never
// null, when the mode does not match, and 0 for a character out of range or
// of the other mode.
class ConstString
{
public:
    // A view of 8-bit or UTF-16 text, not owned (length -1: up to the terminator).
    explicit ConstString(const char* text = nullptr, std::int32_t length = -1);
    explicit ConstString(const char16_t* text, std::int32_t length = -1);
    virtual ~ConstString() = default;

    // Length in characters, terminator excluded.
    virtual std::int32_t length() const;
    // The text in one mode.
    virtual const char* text8() const;
    virtual const char16_t* text16() const;
    // The UTF-16 text.
    virtual const char16_t* text() const;
    // The buffer as it is, or null.
    virtual const void* buffer() const;
    // One character in one mode.
    virtual char charAt8(std::int32_t index) const;
    virtual char16_t charAt16(std::int32_t index) const;

    // Whether the buffer holds UTF-16.
    bool isWide() const { return (m_lengthWord & kWideBit) != 0; }
    bool isEmpty() const { return length() == 0; }

    static constexpr std::uint32_t kLengthMask = 0x3FFFFFFFu;
    static constexpr std::uint32_t kWideBit = 0x40000000u;
    static constexpr std::uint32_t kKeptBit = 0x80000000u;
    static constexpr std::int32_t kMaxLength = static_cast<std::int32_t>(kLengthMask);

protected:
    ConstString(const ConstString&) = default;
    ConstString& operator=(const ConstString&) = default;

    // Sets length and mode; the kept bit stays as it is.
    void setLengthWord(std::uint32_t length, bool wide) const;

    // A String converts its buffer in place from const reads, hence mutable.
    mutable void* m_buffer = nullptr;
    mutable std::uint32_t m_lengthWord = 0;
};

} // namespace Tarvik
