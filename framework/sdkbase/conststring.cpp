/*
 * Gives mode-checked reads over a text buffer that the constructors point at without copying.
 * Length and mode share one word, written by setLengthWord; the readers test the mode before they
 * cast the buffer and fall back to a static empty text or 0.
 */
#include "framework/sdkbase/conststring.h"

#include <cstring>

namespace Tarvik {

namespace {

const char kEmpty8[] = "";
const char16_t kEmpty16[] = u"";

template <class Char>
std::uint32_t boundedLength(const Char* text, std::int32_t length)
{
    std::uint32_t count = 0;
    // Stops at the terminator, the given length or the largest length the word can hold, whichever
    // comes first: "hello" with length 3 counts 3, "ab" with length 10 counts 2.
    while ((length < 0 || count < static_cast<std::uint32_t>(length))
           && count < ConstString::kLengthMask && text[count])
        ++count;
    return count;
}

} // namespace

ConstString::ConstString(const char* text, std::int32_t length)
{
    if (text) {
        m_buffer = const_cast<char*>(text);
        setLengthWord(boundedLength(text, length), false);
    }
}

ConstString::ConstString(const char16_t* text, std::int32_t length)
{
    // Sets the wide bit even for null text, so an empty UTF-16 view still answers true to isWide.
    setLengthWord(0, true);
    if (text) {
        m_buffer = const_cast<char16_t*>(text);
        setLengthWord(boundedLength(text, length), true);
    }
}

std::int32_t ConstString::length() const
{
    return static_cast<std::int32_t>(m_lengthWord & kLengthMask);
}

const char* ConstString::text8() const
{
    if (isWide() || !m_buffer)
        return kEmpty8;
    // Not cut at length(): a view of "hello" with length 3 still points at all of "hello".
    return static_cast<const char*>(m_buffer);
}

const char16_t* ConstString::text16() const
{
    if (!isWide() || !m_buffer)
        return kEmpty16;
    return static_cast<const char16_t*>(m_buffer);
}

const char16_t* ConstString::text() const
{
    return text16();
}

const void* ConstString::buffer() const
{
    return m_buffer;
}

char ConstString::charAt8(std::int32_t index) const
{
    if (isWide() || !m_buffer || index < 0 || index >= length())
        return 0;
    return static_cast<const char*>(m_buffer)[index];
}

char16_t ConstString::charAt16(std::int32_t index) const
{
    if (!isWide() || !m_buffer || index < 0 || index >= length())
        return 0;
    return static_cast<const char16_t*>(m_buffer)[index];
}

void ConstString::setLengthWord(std::uint32_t length, bool wide) const
{
    // With the kept bit clear, length 5 in wide mode gives 0x40000005.
    m_lengthWord = (m_lengthWord & kKeptBit) | (length & kLengthMask) | (wide ? kWideBit : 0);
}

} // namespace Tarvik
