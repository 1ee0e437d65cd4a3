/*
 * Turns 8-bit text into UTF-16 by two routes. makeWideString tries a strict UTF-8 decoder and
 * falls back to Latin-1 for the whole text, giving the caller a fresh array; wideLiteral hands out
 * such arrays from a mutex-guarded cache keyed by pointer, which frees them at exit.
 * wideStringFromCodePage stands apart: it converts through ZuCodePage into a buffer the caller
 * supplies and uses no cache.
 */
#include "framework/sdkbase/wideliteral.h"

#include "platform/zucodepage.h"

#include <QString>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace Tarvik {

namespace {

constexpr char32_t kMaxCodePoint = 0x10FFFF;
constexpr char32_t kSurrogateFirst = 0xD800;
constexpr char32_t kSurrogateLast = 0xDFFF;
constexpr char32_t kFirstSupplementary = 0x10000;

// Strict UTF-8 decoding without Qt, as static initialisers call it before
// any Qt object exists. False for text that is not UTF-8.
bool decodeUtf8(const unsigned char* text, std::vector<char16_t>& units)
{
    while (*text) {
        const unsigned char lead = *text++;
        char32_t point = lead;
        int following = 0;
        char32_t least = 0;
        if (lead >= 0xF0 && lead <= 0xF4) {
            point = lead & 0x07u;
            following = 3;
            least = kFirstSupplementary;
        } else if (lead >= 0xE0) {
            point = lead & 0x0Fu;
            following = 2;
            least = 0x800;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            point = lead & 0x1Fu;
            following = 1;
            least = 0x80;
        } else if (lead >= 0x80) {
            return false;
        }
        // Leads 0xF5 to 0xFF pass the 0xE0 test above and are turned away here.
        if (lead > 0xF4)
            return false;
        // Each following byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and then 0x20AC.
        // The terminator fails the continuation test, so a sequence cut short is never read past
        // its end.
        for (int i = 0; i < following; ++i) {
            const unsigned char next = *text;
            if ((next & 0xC0u) != 0x80u)
                return false;
            point = (point << 6) | (next & 0x3Fu);
            ++text;
        }
        // An overlong form such as E0 80 80 decodes to 0, below its least value 0x800, and is
        // refused.
        if (point < least || point > kMaxCodePoint
            || (point >= kSurrogateFirst && point <= kSurrogateLast))
            return false;
        // U+1F600 leaves 0xF600, which splits into 0x3D and 0x200 and gives the pair D83D DE00.
        if (point >= kFirstSupplementary) {
            point -= kFirstSupplementary;
            units.push_back(static_cast<char16_t>(kSurrogateFirst + (point >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FFu)));
        } else {
            units.push_back(static_cast<char16_t>(point));
        }
    }
    return true;
}

// Set once the cache has been destroyed at exit; literals asked for later
// (by other exit-time destructors) get copies that are no longer freed.
std::atomic<bool> cacheDestroyed{false};

class WideLiteralCache
{
public:
    ~WideLiteralCache()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& entry : m_copies)
            delete[] entry.second;
        m_copies.clear();
        cacheDestroyed = true;
    }

    const char16_t* copyOf(const char* literal)
    {
        // Held through the conversion, so two threads asking for the same literal share one copy.
        std::lock_guard<std::mutex> lock(m_mutex);
        // The key is the address, so a reused buffer would get the copy of its earlier text.
        auto found = m_copies.find(literal);
        if (found != m_copies.end())
            return found->second;
        char16_t* copy = makeWideString(literal);
        if (copy)
            m_copies.emplace(literal, copy);
        return copy;
    }

private:
    std::mutex m_mutex;
    std::map<const char*, char16_t*> m_copies;
};

// Created on first use, so static initialisers of any unit may use it.
WideLiteralCache& wideLiteralCache()
{
    static WideLiteralCache cache;
    return cache;
}

} // namespace

char16_t* makeWideString(const char* text)
{
    if (!text)
        return nullptr;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::vector<char16_t> units;
    if (!decodeUtf8(bytes, units)) {
        // Latin-1: each byte is its own code point, widened without sign.
        units.clear();
        // bytes still points at the start, as the decoder moved only its own copy; a lone E9
        // becomes 0x00E9.
        for (; *bytes; ++bytes)
            units.push_back(static_cast<char16_t>(*bytes));
    }
    auto* copy = new char16_t[units.size() + 1];
    std::copy(units.begin(), units.end(), copy);
    copy[units.size()] = 0;
    return copy;
}

const char16_t* wideLiteral(const char* literal)
{
    if (!literal)
        return nullptr;
    // Tested before the cache is touched, since using a function-local static after its
    // destruction is undefined.
    if (cacheDestroyed)
        return makeWideString(literal);
    return wideLiteralCache().copyOf(literal);
}

std::int32_t wideStringFromCodePage(char16_t* target, const char* text, std::int32_t capacity,
                                    std::uint32_t codePage)
{
    if (!target || capacity <= 0)
        return 0;
    if (!text || !*text) {
        target[0] = 0;
        return 0;
    }
    QString units;
    if (!ZuCodePage::toUtf16(codePage, text, -1, units))
        return 0;
    // Nothing is truncated: "abc" needs a capacity of 4, and a smaller target is left unwritten.
    if (units.size() + 1 > capacity)
        return 0;
    std::memcpy(target, units.utf16(), sizeof(char16_t) * static_cast<std::size_t>(units.size()));
    target[units.size()] = 0;
    return units.size() + 1;
}

} // namespace Tarvik
