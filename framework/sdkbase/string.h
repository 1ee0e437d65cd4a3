#pragma once

#include "framework/sdkbase/conststring.h"

namespace Tarvik {

// An SDK string that owns its buffer (C heap) and converts it in place
// between 8-bit and UTF-16 when asked for the other mode. Failed
// conversions and allocations leave the string as it was.
class String : public ConstString
{
public:
    // Code page of the conversions that pick none: the system's ANSI page.
    static constexpr std::uint32_t kAnsiCodePage = 0;

    // Empty, 8-bit.
    String();
    // From 8-bit or UTF-16 text; see assign8. UTF-16 mode also when empty.
    explicit String(const char* text, std::int32_t length = -1, bool terminated = true);
    explicit String(const char16_t* text, std::int32_t length = -1, bool terminated = true);
    // A copy in the source's mode, of at most length characters (-1: all).
    String(const ConstString& other, std::int32_t length);
    String(const String& other);
    String& operator=(const String& other);
    ~String() override;

    // Reads that first convert the string into the mode asked for.
    const char* text8() const override;
    const char16_t* text16() const override;
    char charAt8(std::int32_t index) const override;
    char16_t charAt16(std::int32_t index) const override;

    // Replace the contents and set the mode. With terminated the length is
    // the text's, limited to length when that is not negative; without it
    // length characters are taken and a negative length changes nothing.
    // False when nothing could be assigned.
    bool assign8(const char* text, std::int32_t length = -1, bool terminated = true);
    bool assign16(const char16_t* text, std::int32_t length = -1, bool terminated = true);

    // Mode conversions; false (string unchanged) when the text does not
    // convert.
    bool toWideString(std::uint32_t codePage = kAnsiCodePage);
    bool toMultiByte(std::uint32_t codePage = kAnsiCodePage);
    // Recomputes the length from the buffer's terminator.
    void updateLength();

    // Three-way comparisons (-1, 0, 1), case-insensitive when ignoreCase is
    // set; compareAt compares from start, at most count characters (-1: all).
    std::int32_t compare(const ConstString& other, bool ignoreCase = false) const;
    std::int32_t compareAt(std::int32_t start, const ConstString& other,
                           std::int32_t count = -1, bool ignoreCase = false) const;

    // Copies from start at most count characters (-1 or past the end: to the
    // end) as 0-terminated UTF-16 to target; answers the number copied.
    std::int32_t copyTo16(char16_t* target, std::int32_t start = 0, std::int32_t count = -1) const;

private:
    bool assign(const void* text, std::int32_t length, bool terminated, bool wide);
    bool convertToWide(std::uint32_t codePage) const;
    bool convertToMultiByte(std::uint32_t codePage) const;
    bool adoptBuffer(const void* units, std::uint32_t length, bool wide) const;
};

} // namespace Tarvik
