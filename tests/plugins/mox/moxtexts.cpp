#include "moxtexts.h"

#include <cstring>

namespace {
constexpr char kFiller = 'X';
}

void moxFillText(char* array, std::size_t size, const char* text)
{
    if (moxVariant() == MoxVariant::Unterminated) {
        std::memset(array, kFiller, size);
        return;
    }
    std::strncpy(array, text, size - 1);
    array[size - 1] = 0;
}

void moxFillText16(char16_t* array, std::size_t size, const char* text)
{
    const bool unterminated = moxVariant() == MoxVariant::Unterminated;
    std::size_t i = 0;
    for (; i + 1 < size && text[i]; ++i)
        array[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
    if (unterminated) {
        for (; i < size; ++i)
            array[i] = kFiller;
        return;
    }
    array[i] = 0;
}

bool moxIsInstrument()
{
    return moxVariant() == MoxVariant::Instrument;
}
