/*
 * Keeps a text in a C-heap buffer that is either 8-bit or UTF-16, with the length and the mode in
 * one length word. New text goes through assign, and a change of mode through adoptBuffer; both
 * end a non-empty buffer with a zero unit and leave the string as it was when they fail. Asking a
 * const string for the other mode converts it in place, so the buffer is replaced and pointers
 * handed out earlier no longer hold. Comparison of mixed modes and copyTo16 work on temporary
 * UTF-16 units and leave the strings unchanged.
 */
#include "framework/sdkbase/string.h"

#include "platform/zucodepage.h"

#include <QChar>
#include <QString>
#include <cstdlib>
#include <cstring>

namespace Tarvik {

namespace {

std::size_t unitSize(bool wide)
{
    return wide ? sizeof(char16_t) : sizeof(char);
}

template <class Char>
std::int64_t terminatedLength(const Char* text, std::int32_t limit)
{
    std::int64_t count = 0;
    // The limit is tested before the unit is read, so a text without a terminator is not read past
    // it. The count can reach kMaxLength + 1 and stops there, which is how assign sees that a text
    // is too long.
    while ((limit < 0 || count < limit) && count <= ConstString::kMaxLength && text[count])
        ++count;
    return count;
}

// The UTF-16 units of a string in either mode; an 8-bit text that is not
// valid in the ANSI page is widened byte by byte so that it still compares.
QString unitsOf(const ConstString& string)
{
    if (string.isEmpty())
        return QString();
    if (string.isWide()) {
        return QString::fromUtf16(static_cast<const char16_t*>(string.buffer()),
                                  string.length());
    }
    const char* text = static_cast<const char*>(string.buffer());
    QString units;
    if (!ZuCodePage::toUtf16(String::kAnsiCodePage, text, string.length(), units))
        units = QString::fromLatin1(text, string.length());
    return units;
}

int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

char16_t folded16(char16_t unit, bool ignoreCase)
{
    return ignoreCase ? QChar::toCaseFolded(unit) : unit;
}

unsigned char folded8(unsigned char byte, bool ignoreCase)
{
    // Only ASCII letters fold here, 'Q' to 'q' for instance; what a byte above 0x7F means depends
    // on the code page, so it is compared as it is.
    if (ignoreCase && byte >= 'A' && byte <= 'Z')
        return static_cast<unsigned char>(byte - 'A' + 'a');
    return byte;
}

// strncmp over units: a unit past either end reads as 0.
template <class Char, class Fold>
std::int32_t compareUnits(const Char* a, std::int32_t lengthA, const Char* b,
                          std::int32_t lengthB, std::int32_t count, Fold fold)
{
    // A negative count still ends: past both ends the units are 0 and equal. "ab" against "abc"
    // gives 0 against 'c' at i = 2, so -1; with a count of 2 the loop ends first and the answer is
    // 0.
    for (std::int32_t i = 0; count < 0 || i < count; ++i) {
        const auto unitA = i < lengthA ? fold(a[i]) : 0;
        const auto unitB = i < lengthB ? fold(b[i]) : 0;
        if (unitA != unitB)
            return unitA < unitB ? -1 : 1;
        if (unitA == 0)
            return 0;
    }
    return 0;
}

} // namespace

String::String()
{
}

String::String(const char* text, std::int32_t length, bool terminated)
{
    assign8(text, length, terminated);
}

String::String(const char16_t* text, std::int32_t length, bool terminated)
{
    setLengthWord(0, true);
    assign16(text, length, terminated);
}

String::String(const ConstString& other, std::int32_t length)
{
    setLengthWord(0, other.isWide());
    std::int32_t count = other.length();
    // A length beyond the source is cut: from 5 units a length of 3 takes 3, and 9 or -1 takes 5.
    if (length >= 0 && length < count)
        count = length;
    assign(other.buffer(), count, false, other.isWide());
}

String::String(const String& other)
    : String(other, -1)
{
}

String& String::operator=(const String& other)
{
    if (&other != this)
        assign(other.buffer(), other.length(), false, other.isWide());
    return *this;
}

String::~String()
{
    std::free(m_buffer);
}

const char* String::text8() const
{
    convertToMultiByte(kAnsiCodePage);
    return ConstString::text8();
}

const char16_t* String::text16() const
{
    convertToWide(kAnsiCodePage);
    return ConstString::text16();
}

char String::charAt8(std::int32_t index) const
{
    convertToMultiByte(kAnsiCodePage);
    return ConstString::charAt8(index);
}

char16_t String::charAt16(std::int32_t index) const
{
    convertToWide(kAnsiCodePage);
    return ConstString::charAt16(index);
}

bool String::assign8(const char* text, std::int32_t length, bool terminated)
{
    return assign(text, length, terminated, false);
}

bool String::assign16(const char16_t* text, std::int32_t length, bool terminated)
{
    return assign(text, length, terminated, true);
}

bool String::toWideString(std::uint32_t codePage)
{
    return convertToWide(codePage);
}

bool String::toMultiByte(std::uint32_t codePage)
{
    return convertToMultiByte(codePage);
}

void String::updateLength()
{
    std::int64_t count = 0;
    if (m_buffer) {
        count = isWide() ? terminatedLength(static_cast<const char16_t*>(m_buffer), length())
                         : terminatedLength(static_cast<const char*>(m_buffer), length());
    }
    // An empty string has no buffer, which is what the !m_buffer tests in the conversions rely on.
    if (count == 0) {
        std::free(m_buffer);
        m_buffer = nullptr;
    }
    setLengthWord(static_cast<std::uint32_t>(count), isWide());
}

std::int32_t String::compare(const ConstString& other, bool ignoreCase) const
{
    return compareAt(0, other, -1, ignoreCase);
}

std::int32_t String::compareAt(std::int32_t start, const ConstString& other,
                               std::int32_t count, bool ignoreCase) const
{
    if (count == 0)
        return 0;
    // Empty strings are settled before start is checked, so two empty strings are equal at any
    // start.
    if (other.isEmpty())
        return isEmpty() ? 0 : 1;
    if (isEmpty())
        return -1;
    if (start < 0 || start >= length())
        return -1;
    if (!isWide() && !other.isWide()) {
        const auto* a = static_cast<const unsigned char*>(m_buffer) + start;
        const auto* b = static_cast<const unsigned char*>(other.buffer());
        return compareUnits(a, length() - start, b, other.length(), count,
                            [ignoreCase](unsigned char c) { return folded8(c, ignoreCase); });
    }
    const QString mine = unitsOf(*this);
    const QString theirs = unitsOf(other);
    // An 8-bit text can give fewer UTF-16 units than it has bytes, so start is tested again before
    // it is added to the pointer.
    if (start >= mine.size())
        return -1;
    const auto* a = reinterpret_cast<const char16_t*>(mine.utf16()) + start;
    const auto* b = reinterpret_cast<const char16_t*>(theirs.utf16());
    return sign(compareUnits(a, mine.size() - start, b, theirs.size(), count,
                             [ignoreCase](char16_t c) { return folded16(c, ignoreCase); }));
}

std::int32_t String::copyTo16(char16_t* target, std::int32_t start, std::int32_t count) const
{
    if (!target)
        return 0;
    const QString units = unitsOf(*this);
    if (units.isEmpty() || start < 0 || start >= units.size()) {
        target[0] = 0;
        return 0;
    }
    // The target needs room for the copied units and the zero: 5 units from start 2 with count -1
    // copy 3 and put the zero at target[3]. The answer leaves the zero out.
    std::int32_t copied = units.size() - start;
    if (count >= 0 && count < copied)
        copied = count;
    std::memcpy(target, units.utf16() + start, sizeof(char16_t) * static_cast<std::size_t>(copied));
    target[copied] = 0;
    return copied;
}

bool String::assign(const void* text, std::int32_t length, bool terminated, bool wide)
{
    if (text && text == m_buffer)
        return true;
    std::int64_t count = 0;
    // With terminated set, length is only an upper limit: "abc" gives 2 for a length of 2 and 3
    // for 10 or -1. Otherwise it is the exact count and must not be negative. A null text counts
    // as empty.
    if (text && terminated) {
        count = wide ? terminatedLength(static_cast<const char16_t*>(text), length)
                     : terminatedLength(static_cast<const char*>(text), length);
    } else if (text) {
        if (length < 0)
            return false;
        count = length;
    }
    if (count > kMaxLength)
        return false;
    if (count == 0) {
        std::free(m_buffer);
        m_buffer = nullptr;
        setLengthWord(0, wide);
        return true;
    }
    const std::size_t unit = unitSize(wide);
    const std::size_t bytes = (static_cast<std::size_t>(count) + 1) * unit;
    const std::size_t oldBytes =
        m_buffer ? (static_cast<std::size_t>(this->length()) + 1) * unitSize(isWide()) : 0;
    // Sizes are compared in bytes, so a change of mode can keep the buffer: 3 wide units and 7
    // bytes both take 8 bytes with the zero.
    if (bytes == oldBytes) {
        // The text may lie inside the buffer itself.
        std::memmove(m_buffer, text, bytes - unit);
        std::memset(static_cast<char*>(m_buffer) + bytes - unit, 0, unit);
    } else {
        // The new block is filled before the old one is freed, because text may point into the old
        // one; a failed malloc changes nothing.
        void* fresh = std::malloc(bytes);
        if (!fresh)
            return false;
        std::memcpy(fresh, text, bytes - unit);
        std::memset(static_cast<char*>(fresh) + bytes - unit, 0, unit);
        std::free(m_buffer);
        m_buffer = fresh;
    }
    setLengthWord(static_cast<std::uint32_t>(count), wide);
    return true;
}

bool String::convertToWide(std::uint32_t codePage) const
{
    if (isWide())
        return true;
    if (!m_buffer) {
        setLengthWord(0, true);
        return true;
    }
    QString units;
    if (!ZuCodePage::toUtf16(codePage, static_cast<const char*>(m_buffer), length(), units))
        return false;
    return adoptBuffer(units.utf16(), static_cast<std::uint32_t>(units.size()), true);
}

bool String::convertToMultiByte(std::uint32_t codePage) const
{
    QByteArray bytes;
    if (!isWide()) {
        if (codePage == kAnsiCodePage || !m_buffer)
            return true;
        // Re-encode from the ANSI page into the page asked for.
        QString units;
        if (!ZuCodePage::toUtf16(kAnsiCodePage, static_cast<const char*>(m_buffer), length(),
                                 units))
            return false;
        if (!ZuCodePage::fromUtf16(codePage, reinterpret_cast<const char16_t*>(units.utf16()),
                                   units.size(), bytes))
            return false;
    } else if (!m_buffer) {
        setLengthWord(0, false);
        return true;
    } else if (!ZuCodePage::fromUtf16(codePage, static_cast<const char16_t*>(m_buffer), length(),
                                      bytes)) {
        return false;
    }
    return adoptBuffer(bytes.constData(), static_cast<std::uint32_t>(bytes.size()), false);
}

// Copies units in spite of the name, since the callers pass the data of local Qt objects that end
// with the call.
bool String::adoptBuffer(const void* units, std::uint32_t count, bool wide) const
{
    if (count > static_cast<std::uint32_t>(kMaxLength))
        return false;
    void* fresh = nullptr;
    if (count > 0) {
        const std::size_t unit = unitSize(wide);
        fresh = std::malloc((count + 1) * unit);
        if (!fresh)
            return false;
        std::memcpy(fresh, units, count * unit);
        std::memset(static_cast<char*>(fresh) + count * unit, 0, unit);
    }
    std::free(m_buffer);
    m_buffer = fresh;
    setLengthWord(count, wide);
    // Cuts the string at a zero unit inside the converted text: 5 units with a zero at index 2
    // become length 2, and a zero at index 0 frees the buffer.
    const_cast<String*>(this)->updateLength();
    return true;
}

} // namespace Tarvik
