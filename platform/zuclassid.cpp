/*
 * Converts class ids between 16 stored bytes and the braced text form. Both directions walk the
 * digit pairs in text order and place them through the same byte table, so a parsed text is
 * written back unchanged except that its letters become upper case.
 */
#include "platform/zuclassid.h"

#include <cstring>

namespace {

constexpr int kTextLength = 38; // braces, 32 digits, 4 dashes
// Digit pairs of the text form, in text order, and the byte each one fills.
constexpr int kGroupEnds[] = {9, 14, 19, 24}; // positions of the dashes
// The first three groups are stored with their bytes reversed: a text starting {00112233-4455-
// gives the bytes 33 22 11 00 55 44.
constexpr int kByteOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};

int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

bool isDashAt(int pos)
{
    for (int end : kGroupEnds) {
        if (pos == end)
            return true;
    }
    return false;
}

} // namespace

bool ZuClassId::fromString(const QString& text, ZuClassId* id)
{
    if (!id)
        return false;
    *id = ZuClassId();
    if (text.size() != kTextLength || text.at(0) != QLatin1Char('{')
        || text.at(kTextLength - 1) != QLatin1Char('}'))
        return false;
    // Filled apart from *id, so a text that fails midway leaves *id null and not half set.
    ZuClassId parsed;
    int digit = 0;
    for (int pos = 1; pos < kTextLength - 1; ++pos) {
        if (isDashAt(pos)) {
            if (text.at(pos) != QLatin1Char('-'))
                return false;
            continue;
        }
        const int v = hexValue(text.at(pos));
        if (v < 0)
            return false;
        std::uint8_t& b = parsed.bytes[kByteOrder[digit / 2]];
        // The first digit of a pair sets the high four bits and the second joins the low four: A
        // then 7 gives 0xA0, then 0xA7.
        b = std::uint8_t(digit % 2 == 0 ? v << 4 : b | v);
        ++digit;
    }
    *id = parsed;
    return true;
}

QString ZuClassId::toString() const
{
    QString text(QLatin1Char('{'));
    for (int i = 0; i < 16; ++i) {
        // The length so far is the position of the next character: after the brace and four pairs
        // it is 9, where the first dash belongs.
        if (text.size() == kGroupEnds[0] || text.size() == kGroupEnds[1]
            || text.size() == kGroupEnds[2] || text.size() == kGroupEnds[3])
            text += QLatin1Char('-');
        text += QStringLiteral("%1").arg(bytes[kByteOrder[i]], 2, 16, QLatin1Char('0')).toUpper();
    }
    text += QLatin1Char('}');
    return text;
}

bool ZuClassId::isNull() const
{
    return *this == ZuClassId();
}

bool ZuClassId::operator==(const ZuClassId& other) const
{
    return std::memcmp(bytes, other.bytes, sizeof(bytes)) == 0;
}
