#pragma once

#include "moxvariant.h"

#include <cstddef>

// Texts into the records a module fills: zero-terminated, or, in the
// unterminated variant, filling the whole array without a terminator. The
// hostile variant puts control characters into each text and ends it with
// broken UTF-8 (a lone surrogate and a non-character in UTF-16).
void moxFillText(char* array, std::size_t size, const char* text);
void moxFillText16(char16_t* array, std::size_t size, const char* text);
// Whether this module is the instrument (all others are gains).
bool moxIsInstrument();
// Whether its controller makes an editor view: the gain's and the
// instrument's do.
bool moxHasEditor();
