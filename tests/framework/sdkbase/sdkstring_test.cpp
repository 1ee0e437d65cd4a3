// The SDK string: modes, conversions, comparisons and copies.
#include "framework/sdkbase/string.h"
#include "platform/zucodepage.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>

using Tarvik::ConstString;
using Tarvik::String;

namespace {

// A page with one byte per character, where the byte 0xE9 alone is é. The same byte alone is not
// valid UTF-8, which lets the tests tell the two pages apart.
constexpr std::uint32_t kWindows1252 = 1252;

// Makes a copy so that EXPECT_EQ compares text, not addresses. Null becomes a visible marker,
// because building a std::u16string from a null pointer is undefined.
std::u16string units(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string(u"<null>");
}

} // namespace

// A String holds its text in one mode at a time, and a read in the other mode converts the string
// itself. Even reading a single character switches it, which is why isWide() is checked after each
// read.
TEST(SdkString, ModeFollowsTheReadAskedFor)
{
    String string(u"Track");
    EXPECT_TRUE(string.isWide());

    EXPECT_STREQ(string.text8(), "Track");
    EXPECT_FALSE(string.isWide());
    EXPECT_EQ(string.length(), 5);

    EXPECT_EQ(units(string.text16()), u"Track");
    EXPECT_TRUE(string.isWide());
    EXPECT_EQ(string.length(), 5);

    EXPECT_EQ(string.charAt8(1), 'r');
    EXPECT_FALSE(string.isWide());
    EXPECT_EQ(string.charAt16(4), u'k');
    EXPECT_TRUE(string.isWide());
    // Index 5 is the length and -1 lies before the start; both answer 0 instead of reading outside
    // the text.
    EXPECT_EQ(string.charAt16(5), 0);
    EXPECT_EQ(string.charAt16(-1), 0);
}

// Unlike String, a ConstString doesn't convert. Asking for the other mode gives a readable empty
// text, not null, and character reads give 0.
TEST(SdkString, ReadOnlyViewAnswersEmptyForTheOtherMode)
{
    const ConstString narrow("abc");
    EXPECT_STREQ(narrow.text8(), "abc");
    // ASSERT ends the test here on null, since the next line reads through the pointer.
    ASSERT_NE(narrow.text16(), nullptr);
    EXPECT_EQ(narrow.text16()[0], 0);
    EXPECT_EQ(narrow.charAt16(0), 0);
    EXPECT_EQ(narrow.charAt8(2), 'c');
    EXPECT_EQ(narrow.charAt8(3), 0);

    const ConstString wide(u"abc");
    EXPECT_STREQ(wide.text8(), "");
    EXPECT_EQ(units(wide.text()), u"abc");
    EXPECT_EQ(wide.charAt8(0), 0);

    const ConstString none;
    EXPECT_STREQ(none.text8(), "");
    EXPECT_EQ(none.buffer(), nullptr);
}

// An empty string needs no buffer, yet it remembers whether it was made from 8-bit or 16-bit text,
// and its reads still return a terminated empty text.
TEST(SdkString, EmptyStringsHoldNoBufferButKeepTheirMode)
{
    String narrow("");
    EXPECT_EQ(narrow.buffer(), nullptr);
    EXPECT_FALSE(narrow.isWide());

    String wide(u"");
    EXPECT_EQ(wide.buffer(), nullptr);
    EXPECT_TRUE(wide.isWide());
    EXPECT_EQ(units(wide.text16()), u"");

    String fromNull(static_cast<const char*>(nullptr));
    EXPECT_EQ(fromNull.length(), 0);
    EXPECT_STREQ(fromNull.text8(), "");
}

// With a terminator, the length is only an upper limit and -1 means none: 3 cuts "Mixer" to "Mix",
// 50 still gives 5 characters. Without one, the length is taken as exact, so a negative value is
// refused.
TEST(SdkString, AssignRules)
{
    struct Case
    {
        const char* name;
        const char* text;
        std::int32_t length;
        bool terminated;
        bool assigned;
        std::string expected;
    };
    const Case cases[] = {
        {"terminated, whole text", "Mixer", -1, true, true, "Mixer"},
        {"terminated, limited", "Mixer", 3, true, true, "Mix"},
        {"terminated, limit past the end", "Mixer", 50, true, true, "Mixer"},
        {"counted", "Mixer", 2, false, true, "Mi"},
        {"counted, negative length changes nothing", "Mixer", -1, false, false, "old"},
        {"length 0 empties", "Mixer", 0, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Begins with other text, so a refused assignment can be seen to leave it alone.
        String string("old");
        EXPECT_EQ(string.assign8(c.text, c.length, c.terminated), c.assigned);
        EXPECT_EQ(std::string(string.text8()), c.expected);
        EXPECT_EQ(string.length(), static_cast<std::int32_t>(c.expected.size()));
        if (c.expected.empty()) {
            EXPECT_EQ(string.buffer(), nullptr);
        }
    }
}

// Here the source lies inside the buffer that is being replaced. The text has to be read before
// that buffer is freed, and moved with care for overlap when the buffer is kept.
TEST(SdkString, AssignFromItsOwnBuffer)
{
    String string("Volume");
    const char* own = static_cast<const char*>(string.buffer());
    EXPECT_TRUE(string.assign8(own));
    EXPECT_STREQ(string.text8(), "Volume");
    EXPECT_EQ(string.buffer(), own);

    // A tail of the own buffer: the text moves inside or into a new buffer.
    EXPECT_TRUE(string.assign8(own + 3));
    EXPECT_STREQ(string.text8(), "ume");

    String same("abcdef");
    const char* buffer = static_cast<const char*>(same.buffer());
    // Six characters from position 1 are b to f plus the old terminator, so the length is 6
    // although only five are letters.
    EXPECT_TRUE(same.assign8(buffer + 1, 6, false)); // same byte size: moved in place
    EXPECT_EQ(same.length(), 6);
    EXPECT_EQ(same.buffer(), buffer);
    // Compares those five letters and leaves out the zero copied along with them.
    EXPECT_EQ(std::string(same.text8(), 5), "bcdef");
}

// A copy takes over the mode of its source and gets a buffer of its own. The assignment below
// therefore turns an 8-bit string wide.
TEST(SdkString, CopiesKeepTheSourceMode)
{
    String wide(u"Marker1");
    String copy(wide);
    EXPECT_TRUE(copy.isWide());
    EXPECT_EQ(units(copy.text16()), u"Marker1");
    EXPECT_NE(copy.buffer(), wide.buffer());

    // The second argument limits the copy: 6 of the 7 characters, which drops the "1".
    String part(wide, 6);
    EXPECT_EQ(units(part.text16()), u"Marker");

    String narrow("Solo");
    narrow = wide;
    EXPECT_TRUE(narrow.isWide());
    EXPECT_EQ(units(narrow.text16()), u"Marker1");
    // Assigning an object to itself, through a second name.
    const String& same = narrow;
    // Source and target share one buffer here, so freeing the old text before copying would lose
    // it.
    narrow = same;
    EXPECT_EQ(units(narrow.text16()), u"Marker1");
}

// Length counts units of the current mode. The UTF-8 text has 5 bytes, and C3 A9 together become
// the single unit 00E9, so the wide string has length 4.
TEST(SdkString, Conversions)
{
    String accented("caf\xC3\xA9"); // UTF-8, the ANSI page here
    EXPECT_TRUE(accented.toWideString());
    EXPECT_EQ(accented.length(), 4);
    EXPECT_EQ(units(accented.text16()), u"caf\u00E9");
    EXPECT_TRUE(accented.toWideString()); // already wide

    EXPECT_TRUE(accented.toMultiByte(kWindows1252));
    EXPECT_FALSE(accented.isWide());
    EXPECT_EQ(accented.length(), 4);
    // Where char is signed, 0xE9 would read as -23 and the comparison would fail without this
    // cast.
    EXPECT_EQ(static_cast<unsigned char>(accented.charAt8(3)), 0xE9);

    String latin("caf\xE9");
    EXPECT_TRUE(latin.toWideString(kWindows1252));
    EXPECT_EQ(units(latin.text16()), u"caf\u00E9");

    // Invalid in UTF-8: the conversion fails and the string stays as it was.
    String invalid("caf\xE9");
    EXPECT_FALSE(invalid.toWideString(ZuCodePage::kUtf8));
    EXPECT_FALSE(invalid.isWide());
    EXPECT_EQ(invalid.length(), 4);
    // A read in the other mode then answers an empty text.
    EXPECT_EQ(units(invalid.text16()), u"");
    // The failed read must not switch the mode either, or the original bytes would be lost.
    EXPECT_FALSE(invalid.isWide());

    // Code page 0 leaves an 8-bit string alone.
    String narrow("abc");
    const void* buffer = narrow.buffer();
    EXPECT_TRUE(narrow.toMultiByte(0));
    EXPECT_EQ(narrow.buffer(), buffer);

    // A lone surrogate cannot be written as UTF-8.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    String broken(lone);
    EXPECT_FALSE(broken.toMultiByte(ZuCodePage::kUtf8));
    EXPECT_TRUE(broken.isWide());

    EXPECT_FALSE(String("x").toWideString(4242)); // unknown code page
}

// The result is exactly -1, 0 or 1, so the cases compare it directly. Bytes count as unsigned: C3
// is 195 and sorts after z at 122, while as a signed value it would come first. Strings of
// different modes are compared by their text, so five UTF-8 bytes can equal four UTF-16 units.
TEST(SdkString, Compare)
{
    struct Case
    {
        const char* name;
        String a;
        String b;
        bool ignoreCase;
        int expected;
    };
    const Case cases[] = {
        {"equal 8-bit", String("abc"), String("abc"), false, 0},
        {"case differs, case-sensitive", String("abc"), String("ABC"), false, 1},
        {"case differs, ignoring case", String("abc"), String("ABC"), true, 0},
        {"shorter first", String("ab"), String("abc"), false, -1},
        {"longer first", String("abcd"), String("abc"), false, 1},
        {"bytes compare unsigned", String("\xC3\xA9"), String("z"), false, 1},
        {"empty other", String("abc"), String(""), false, 1},
        {"both empty", String(""), String(u""), false, 0},
        {"empty against non-empty", String(""), String("a"), false, -1},
        {"equal UTF-16", String(u"Mute"), String(u"Mute"), false, 0},
        {"UTF-16 ignoring case", String(u"M\u00C9TER"), String(u"m\u00E9ter"), true, 0},
        {"UTF-16 case-sensitive", String(u"Mute"), String(u"mute"), false, -1},
        {"mixed modes equal", String("caf\xC3\xA9"), String(u"caf\u00E9"), false, 0},
        {"mixed modes ordered", String(u"abd"), String("abc"), false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.compare(c.b, c.ignoreCase), c.expected);
    }
}

// Compares the text from a start position with the other string, optionally over a limited count.
// "Marker12" and "Marker99" agree for 6 characters; the seventh sets 1 against 9 and gives -1.
TEST(SdkString, CompareAt)
{
    const String text("Marker12");
    EXPECT_EQ(text.compareAt(6, String("12")), 0);
    EXPECT_EQ(text.compareAt(0, String("Marker99"), 6), 0);
    EXPECT_EQ(text.compareAt(0, String("Marker99"), 7), -1);
    EXPECT_EQ(text.compareAt(3, String("x"), 0), 0);    // count 0
    // Nothing is left from position 8, and an empty rest sorts before "x". A start of -1 gives the
    // same answer.
    EXPECT_EQ(text.compareAt(8, String("x")), -1);      // start at the end
    EXPECT_EQ(text.compareAt(-1, String("x")), -1);     // start before the start
    EXPECT_EQ(String(u"Marker12").compareAt(6, String("12")), 0);
    // The mode of a compared string stays as it was.
    const String wide(u"abc");
    EXPECT_EQ(String("abc").compare(wide), 0);
    EXPECT_TRUE(wide.isWide());
}

// The return value counts the units copied without the terminator. From "abcde", start 2 leaves 3
// units, so a count of 100 is cut to 3; a negative count means everything up to the end.
TEST(SdkString, CopyTo16)
{
    struct Case
    {
        const char* name;
        String source;
        std::int32_t start;
        std::int32_t count;
        std::int32_t copied;
        std::u16string expected;
    };
    const Case cases[] = {
        {"start 2, count past the end", String("abcde"), 2, 100, 3, u"cde"},
        {"start 2, count past the end, wide", String(u"abcde"), 2, 100, 3, u"cde"},
        {"negative count: to the end", String("abcde"), 1, -1, 4, u"bcde"},
        {"exact count", String("abcde"), 1, 2, 2, u"bc"},
        {"start at the end", String("abcde"), 5, 2, 0, u""},
        {"start beyond the end", String("abcde"), 9, 2, 0, u""},
        {"empty string", String(""), 0, -1, 0, u""},
        {"8-bit text is converted", String("caf\xC3\xA9"), 0, -1, 4, u"caf\u00E9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char16_t target[16];
        // Fills the target so that a missing terminator shows up as trailing # characters. This
        // matters most when 0 units are copied, as the target must then still become an empty
        // text.
        std::fill(std::begin(target), std::end(target), u'#');
        EXPECT_EQ(c.source.copyTo16(target, c.start, c.count), c.copied);
        EXPECT_EQ(std::u16string(target), c.expected);
    }
    EXPECT_EQ(String("abc").copyTo16(nullptr, 0, -1), 0);
    // The source keeps its mode.
    String narrow("abc");
    char16_t target[8];
    narrow.copyTo16(target);
    EXPECT_FALSE(narrow.isWide());
}

// A counted assignment keeps the zero inside the text, so the length is 4. updateLength() then
// counts up to the first zero and gets 2. The text assigned afterwards has 3 characters, more than
// that shortened length.
TEST(SdkString, UpdateLengthFollowsTheTerminator)
{
    const char text[] = {'a', 'b', 0, 'c'};
    String string;
    EXPECT_TRUE(string.assign8(text, 4, false));
    EXPECT_EQ(string.length(), 4);
    string.updateLength();
    EXPECT_EQ(string.length(), 2);
    // A later assignment of the old size must stay inside the buffer.
    EXPECT_TRUE(string.assign8("xyz"));
    EXPECT_STREQ(string.text8(), "xyz");
}
