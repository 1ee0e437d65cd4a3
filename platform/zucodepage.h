#pragma once

#include <QByteArray>
#include <QString>

// Conversions between 8-bit code pages and UTF-16, in place of the Windows
// code-page functions. Code pages are Windows code-page numbers; the ANSI
// code page of a Linux system is UTF-8.
class ZuCodePage
{
public:
    static constexpr unsigned kAnsi = 0;
    static constexpr unsigned kUtf8 = 65001;

    // Decodes length bytes of text (-1: up to the terminator). False for an
    // unknown code page or text with characters invalid in it.
    static bool toUtf16(unsigned codePage, const char* text, int length, QString& result);
    // Encodes length units of text (-1: up to the terminator). False for an
    // unknown code page or text that cannot be encoded (lone surrogates).
    static bool fromUtf16(unsigned codePage, const char16_t* text, int length,
                          QByteArray& result);
    // Whether a code page number is known.
    static bool isKnown(unsigned codePage);
};
