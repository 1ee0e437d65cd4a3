#pragma once

#include <QString>

#include <cstdint>

// A 16-byte class id in the registry's text form
// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}": the first three groups are stored
// as little-endian numbers, the last two as bytes.
struct ZuClassId
{
    std::uint8_t bytes[16] = {};

    // Parses the text form; false (and a null id) for anything else.
    static bool fromString(const QString& text, ZuClassId* id);
    // The text form, upper-case hexadecimal.
    QString toString() const;
    bool isNull() const;

    bool operator==(const ZuClassId& other) const;
    bool operator!=(const ZuClassId& other) const { return !(*this == other); }
};

static_assert(sizeof(ZuClassId) == 16, "class id");
