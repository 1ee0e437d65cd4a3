/*
 * Looks up a Qt text codec for a Windows code-page number and uses it to convert both ways between
 * 8-bit text and UTF-16. Both conversions work on a codec state of their own, so that bad or
 * cut-off characters are noticed and the caller's result is written only on success.
 */
#include "platform/zucodepage.h"

#include <QTextCodec>
#include <cstring>

namespace {

constexpr unsigned kUsAscii = 20127;
constexpr unsigned kIsoLatinFirst = 28591;
constexpr unsigned kIsoLatinLast = 28605;
constexpr unsigned kIsoLatinBase = 28590;

QTextCodec* codecFor(unsigned codePage)
{
    if (codePage == ZuCodePage::kAnsi || codePage == ZuCodePage::kUtf8)
        return QTextCodec::codecForMib(106); // UTF-8
    if (codePage == kUsAscii)
        return QTextCodec::codecForName("US-ASCII");
    // The page number minus the base is the part number: 28605 - 28590 = 15 gives ISO-8859-15.
    if (codePage >= kIsoLatinFirst && codePage <= kIsoLatinLast)
        return QTextCodec::codecForName("ISO-8859-" + QByteArray::number(codePage - kIsoLatinBase));
    // Other pages are tried under three name families in turn: 850 as windows-850, CP850, then
    // IBM850.
    const QByteArray number = QByteArray::number(codePage);
    if (QTextCodec* codec = QTextCodec::codecForName("windows-" + number))
        return codec;
    if (QTextCodec* codec = QTextCodec::codecForName("CP" + number))
        return codec;
    return QTextCodec::codecForName("IBM" + number);
}

int unitLength(const char16_t* text)
{
    int length = 0;
    while (text[length])
        ++length;
    return length;
}

} // namespace

bool ZuCodePage::toUtf16(unsigned codePage, const char* text, int length, QString& result)
{
    QTextCodec* codec = codecFor(codePage);
    if (!codec || !text)
        return false;
    if (length < 0)
        length = static_cast<int>(std::strlen(text));
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QString decoded = codec->toUnicode(text, length, &state);
    // Remaining characters mean a sequence cut off at the end, such as a lone UTF-8 lead byte
    // 0xC3.
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return false;
    result = decoded;
    return true;
}

bool ZuCodePage::fromUtf16(unsigned codePage, const char16_t* text, int length,
                           QByteArray& result)
{
    QTextCodec* codec = codecFor(codePage);
    if (!codec || !text)
        return false;
    if (length < 0)
        length = unitLength(text);
    // IgnoreHeader keeps the codec from putting a byte order mark before the text.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QByteArray encoded = codec->fromUnicode(reinterpret_cast<const QChar*>(text), length, &state);
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return false;
    result = encoded;
    return true;
}

bool ZuCodePage::isKnown(unsigned codePage)
{
    return codecFor(codePage) != nullptr;
}
