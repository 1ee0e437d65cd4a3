/*
 * Fills the fixed-size text arrays of a test module's records, where moxVariant() decides between
 * the plain text, a hostile one and one without an end.
 */
#include "moxtexts.h"

#include <cstring>
#include <string>

namespace {

constexpr char kFiller = 'X';
// A control character after the first letter, more at the end, then a byte
// no UTF-8 text holds and a sequence cut short.
constexpr char kControl[] = "\x01";
constexpr char kHostileEnd[] = "\x1b\x7f\xff\xe2\x82";
constexpr char16_t kHostileEnd16[] = {0x0001, 0xD800, 0xFFFF};

bool hostile()
{
    return moxVariant() == MoxVariant::HostileTexts;
}

std::string hostileText(const char* text)
{
    std::string result(text);
    // An empty text takes the control character at 0, since inserting at position 1 would throw;
    // "Gain" becomes "G\x01ain".
    result.insert(result.empty() ? 0 : 1, kControl);
    return result + kHostileEnd;
}

} // namespace

void moxFillText(char* array, std::size_t size, const char* text)
{
    if (moxVariant() == MoxVariant::Unterminated) {
        std::memset(array, kFiller, size);
        return;
    }
    const std::string filled = hostile() ? hostileText(text) : std::string(text);
    // strncpy leaves out the terminator when the text has size - 1 or more characters, so the last
    // element is set separately. A size of 0 would wrap around here.
    std::strncpy(array, filled.c_str(), size - 1);
    array[size - 1] = 0;
}

void moxFillText16(char16_t* array, std::size_t size, const char* text)
{
    const bool unterminated = moxVariant() == MoxVariant::Unterminated;
    std::size_t i = 0;
    // Stops one element early to keep room for the terminator: with size 4, "Gain" stores G, a, i
    // and leaves i at 3.
    for (; i + 1 < size && text[i]; ++i)
        array[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
    if (hostile()) {
        for (std::size_t k = 0; i + 1 < size && k < sizeof kHostileEnd16 / sizeof(char16_t); ++k)
            array[i++] = kHostileEnd16[k];
    }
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

bool moxHasEditor()
{
    return moxVariant() == MoxVariant::Gain || moxIsInstrument();
}
