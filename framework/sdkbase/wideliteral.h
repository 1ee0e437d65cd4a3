#pragma once

#include <cstdint>

namespace Tarvik {

// A new UTF-16 copy of 8-bit text (array new, owned by the caller), or null
// for null. UTF-8 text is decoded; any other text is taken as Latin-1, so
// that neither form of an accented letter turns into another character.
char16_t* makeWideString(const char* text);

// The UTF-16 copy of a literal, made on the first request for that literal
// and kept for the life of the process. Literals are told apart by address,
// not by contents. Safe from any thread and from static initialisers.
const char16_t* wideLiteral(const char* literal);

// Converts non-empty text in the code page into target (capacity in units);
// answers the units written with the terminator, 0 on failure (invalid
// text, unknown page, too small a target). Null or empty text writes an
// empty string when there is room and answers 0.
std::int32_t wideStringFromCodePage(char16_t* target, const char* text, std::int32_t capacity,
                                    std::uint32_t codePage);

} // namespace Tarvik
