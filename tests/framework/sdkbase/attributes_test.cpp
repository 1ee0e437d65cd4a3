// Variants, attribute access, the literal cache and the atomic counter.
#include "framework/sdkbase/atomicadd.h"
#include "framework/sdkbase/attributeaccess.h"
#include "framework/sdkbase/fobject.h"
#include "framework/sdkbase/wideliteral.h"
#include "platform/zucodepage.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Tarvik;

namespace {

// Used from a static initialiser, before main runs.
const char16_t* const kStaticName = wideLiteral("ZuMox3HostAudioEvent");

// The copy comes from malloc and goes to a variant through setOwned, so the code that calls this
// does not free it.
char* heapText8(const char* text)
{
    // One byte more than strlen counts: strcpy also writes the closing zero.
    char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    std::strcpy(copy, text);
    return copy;
}

// The UTF-16 counterpart of heapText8, handed over in the same way.
char16_t* heapText16(const std::u16string& text)
{
    // The size is in code units, not bytes: u"Take" has 4 units, so 5 with the terminator and 10
    // bytes in all.
    auto* copy = static_cast<char16_t*>(std::malloc((text.size() + 1) * sizeof(char16_t)));
    std::copy(text.begin(), text.end(), copy);
    // std::copy moved just the size() units of the text, so the terminator has to be set by hand.
    copy[text.size()] = 0;
    return copy;
}

// An attribute list that keeps what it is given and hands out owned copies
// of texts, as a host may.
class AttributeList : public IHostAttributeList
{
public:
    // Copies everything out of the variant before returning, since the variant and the text it
    // points to belong to the writer. A text from an earlier set under the same id may stay in the
    // entry, but get() chooses by type and does not look at it.
    tresult set(AttrID id, const FVariant& value) override
    {
        // Refuses before anything is stored, so a test can see the writers pass a host's failure
        // on.
        if (refuseAll)
            return kResultFalse;
        // The map key is a std::string, so ids match by their text and not by their address; a new
        // id gets its entry here.
        Stored& stored = m_values[id];
        stored.type = value.type();
        stored.integer = value.intValue();
        stored.real = value.floatValue();
        if (value.string8())
            stored.text8 = value.string8();
        // A variant without text of this kind answers null, and assigning null to a string is
        // undefined.
        if (value.string16())
            stored.text16 = value.string16();
        lastOwned = value.isOwner();
        return kResultOk;
    }
    // Answers by the stored type; an id that was not set is refused and leaves the variant as it
    // came.
    tresult get(AttrID id, FVariant& value) override
    {
        // find and not operator[], which would add an empty entry and make a missing id look
        // present.
        auto found = m_values.find(id);
        if (found == m_values.end())
            return kResultFalse;
        const Stored& stored = found->second;
        if (stored.type == FVariant::kString8) {
            // A new heap copy for each answer: the variant frees what it owns, so it must not get
            // the list's own buffer.
            value.setOwned(FVariant::kString8,
                           reinterpret_cast<std::uintptr_t>(heapText8(stored.text8.c_str())));
        } else if (stored.type == FVariant::kString16) {
            value.setOwned(FVariant::kString16,
                           reinterpret_cast<std::uintptr_t>(heapText16(stored.text16)));
        } else if (stored.type == FVariant::kFloat) {
            value.setFloat(stored.real);
        } else {
            // Integers end here, and so does an entry with no other known type, whose integer is
            // 0.
            value.setInt(stored.integer);
        }
        return kResultOk;
    }
    tresult queryInterface(const TUID&, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    // The list lives on the test's stack, so references are not counted and no release may delete
    // it.
    std::int32_t addRef() override { return 1; }
    std::int32_t release() override { return 1; }

    // operator[] adds an absent id, which then reads as type 0 and integer 0.
    std::uint16_t typeOf(const std::string& id) { return m_values[id].type; }
    std::int64_t integerOf(const std::string& id) { return m_values[id].integer; }

    bool refuseAll = false;
    // Starts true, so the check for a non-owning variant can pass just when set() really ran and
    // recorded false.
    bool lastOwned = true;

private:
    struct Stored
    {
        std::uint16_t type = 0;
        std::int64_t integer = 0;
        double real = 0;
        std::string text8;
        std::u16string text16;
    };
    std::map<std::string, Stored> m_values;
};

} // namespace

// Each writer passes its value in a variant that does not own it. The table runs one writer per
// row and then asks the list which type and integer arrived.
TEST(Attributes, WriteWithNonOwningVariants)
{
    AttributeList list;
    struct Case
    {
        const char* id;
        // The lambdas capture nothing, so they convert to this plain function pointer; the list
        // comes in as an argument.
        bool (*write)(AttributeList&);
        std::uint16_t type;
        std::int64_t integer;
    };
    // 0xFFFFFFFF has to arrive as 4294967295: widened through a signed 32-bit value it would be
    // -1. The 64-bit row needs more than 32 bits, so a cut on the way shows. Float and text rows
    // expect integer 0, as intValue() gives for those types.
    const Case cases[] = {
        {"int32", [](AttributeList& l) { return attributeSetInt32(&l, "int32", -5); },
         FVariant::kInteger, -5},
        {"uint32", [](AttributeList& l) { return attributeSetUInt32(&l, "uint32", 0xFFFFFFFFu); },
         FVariant::kInteger, 0xFFFFFFFFll},
        {"int64", [](AttributeList& l) { return attributeSetInt64(&l, "int64", -(1ll << 40)); },
         FVariant::kInteger, -(1ll << 40)},
        {"float", [](AttributeList& l) { return attributeSetFloat(&l, "float", 0.25); },
         FVariant::kFloat, 0},
        {"text8", [](AttributeList& l) { return attributeSetString8(&l, "text8", "ProjectSession"); },
         FVariant::kString8, 0},
        {"text16", [](AttributeList& l) { return attributeSetString16(&l, "text16", u"Take"); },
         FVariant::kString16, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(c.write(list));
        // The texts are string literals here; a variant that owned them would try to free memory
        // that is not on the heap.
        EXPECT_FALSE(list.lastOwned);
        EXPECT_EQ(list.typeOf(c.id), c.type);
        EXPECT_EQ(list.integerOf(c.id), c.integer);
    }
    // A refusal by the list and a null list both come back as false.
    list.refuseAll = true;
    EXPECT_FALSE(attributeSetInt32(&list, "int32", 1));
    EXPECT_FALSE(attributeSetInt32(nullptr, "int32", 1));
}

TEST(Attributes, ReadBack)
{
    AttributeList list;
    // 2^33 + 7 is 8589934599: its low 32 bits are 7, which the narrow read below relies on.
    attributeSetInt64(&list, "big", (1ll << 33) + 7);
    attributeSetInt32(&list, "zero", 0);
    attributeSetFloat(&list, "float", 2.5);
    attributeSetString8(&list, "name", "RecordingSessionNumber");
    attributeSetString16(&list, "wide", u"caf\u00E9");

    std::int64_t big = 0;
    EXPECT_TRUE(attributeGetInt64(&list, "big", big));
    EXPECT_EQ(big, (1ll << 33) + 7);
    std::int32_t narrow = 0;
    // The 32-bit read succeeds and keeps the low half, so 8589934599 becomes 7; it is neither
    // refused nor clamped.
    EXPECT_TRUE(attributeGetInt32(&list, "big", narrow));
    EXPECT_EQ(narrow, 7);
    // Starts true, so the false below must have been written by the read.
    bool flag = true;
    EXPECT_TRUE(attributeGetBool(&list, "zero", flag));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(attributeGetBool(&list, "big", flag));
    EXPECT_TRUE(flag);
    // Another kind of value reads as 0, an absent one leaves the value alone.
    std::int64_t fromFloat = 9;
    EXPECT_TRUE(attributeGetInt64(&list, "float", fromFloat));
    EXPECT_EQ(fromFloat, 0);
    std::int32_t untouched = 42;
    EXPECT_FALSE(attributeGetInt32(&list, "missing", untouched));
    EXPECT_EQ(untouched, 42);
    EXPECT_FALSE(attributeGetInt32(nullptr, "big", untouched));

    // Owned texts are copied before the variant frees them.
    const std::optional<std::string> name = attributeGetString8(&list, "name");
    // Stops the test here, because dereferencing an empty optional is undefined.
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, "RecordingSessionNumber");
    const std::optional<std::u16string> wide = attributeGetString16(&list, "wide");
    ASSERT_TRUE(wide);
    EXPECT_EQ(*wide, u"caf\u00E9");
    // Text of the other kind, no text, or no answer: nothing.
    EXPECT_FALSE(attributeGetString8(&list, "wide"));
    EXPECT_FALSE(attributeGetString16(&list, "name"));
    EXPECT_FALSE(attributeGetString8(&list, "big"));
    EXPECT_FALSE(attributeGetString8(&list, "missing"));
    EXPECT_FALSE(attributeGetString16(nullptr, "wide"));
}

// Follows an object's reference count through an owning and a non-owning variant, then replaces an
// owned text.
TEST(Variant, EmptyReleasesWhatItOwns)
{
    auto* object = new FObject;
    // Count 2: one reference for the test, one for the variant to own. Without the second, the
    // variant's release would destroy the object and the count check after the block would read
    // freed memory.
    object->addRef();
    {
        FVariant variant;
        // The variant stores a bare number, so the pointer must be cast to FUnknown* first:
        // object() turns the number back into that type with no adjustment for other bases.
        variant.setOwned(FVariant::kObject, reinterpret_cast<std::uintptr_t>(
                                                static_cast<FUnknown*>(object)));
        EXPECT_EQ(variant.object(), static_cast<FUnknown*>(object));
    }
    EXPECT_EQ(object->referenceCount(), 1);

    FVariant variant;
    variant.setObject(object); // not owned: no release
    variant.empty();
    EXPECT_EQ(variant.type(), FVariant::kEmpty);
    EXPECT_EQ(variant.rawValue(), 0u);
    EXPECT_EQ(object->referenceCount(), 1);
    object->release();

    variant.setOwned(FVariant::kString8, reinterpret_cast<std::uintptr_t>(heapText8("x")));
    variant.setInt(3); // replacing frees the owned text
    EXPECT_EQ(variant.intValue(), 3);
    EXPECT_EQ(variant.string8(), nullptr);
}

// Text that is valid UTF-8 is decoded as such; otherwise the whole text is read as Latin-1, one
// code unit per byte.
TEST(WideStrings, MakeWideStringKeepsAccentedLetters)
{
    struct Case
    {
        const char* name;
        const char* text;
        std::u16string expected;
    };
    // C3 A9 decodes to U+00E9. The four-byte row becomes two units, the pair D83C DFB5. C0 AF
    // would be an overlong slash and ED A0 80 the lone surrogate D800; strict UTF-8 forbids both,
    // so their bytes come out one by one.
    const Case cases[] = {
        {"ASCII", "Volume", u"Volume"},
        {"Latin-1", "caf\xE9", u"caf\u00E9"},
        {"UTF-8", "caf\xC3\xA9", u"caf\u00E9"},
        {"UTF-8 beyond the BMP", "\xF0\x9F\x8E\xB5", u"\U0001F3B5"},
        {"truncated UTF-8 is Latin-1", "\xC3", u"\u00C3"},
        {"overlong UTF-8 is Latin-1", "\xC0\xAF", u"\u00C0\u00AF"},
        {"UTF-8 surrogate is Latin-1", "\xED\xA0\x80", u"\u00ED\u00A0\u0080"},
        {"empty", "", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The caller owns the result, and the array form of unique_ptr frees it with delete[].
        std::unique_ptr<char16_t[]> wide(makeWideString(c.text));
        ASSERT_TRUE(wide);
        EXPECT_EQ(std::u16string(wide.get()), c.expected);
    }
    EXPECT_EQ(makeWideString(nullptr), nullptr);
}

TEST(WideStrings, LiteralCacheIsKeyedByAddress)
{
    // Two named arrays have different addresses although their text is equal. Two equal literals
    // would not do, since a compiler may merge them.
    static const char first[] = "Mox3HostName";
    static const char second[] = "Mox3HostName";
    const char16_t* a = wideLiteral(first);
    EXPECT_EQ(std::u16string(a), u"Mox3HostName");
    EXPECT_EQ(wideLiteral(first), a);
    EXPECT_NE(wideLiteral(second), a);
    EXPECT_EQ(std::u16string(wideLiteral(second)), u"Mox3HostName");
    EXPECT_EQ(wideLiteral(nullptr), nullptr);

    // Must come before the string is built, which is undefined from a null pointer.
    ASSERT_NE(kStaticName, nullptr);
    EXPECT_EQ(std::u16string(kStaticName), u"ZuMox3HostAudioEvent");
}

// Six threads ask for the same 200 addresses; each must get the same pointer per text, whichever
// thread came first.
TEST(WideStrings, LiteralCacheFromSeveralThreads)
{
    constexpr int kThreads = 6;
    constexpr int kLiterals = 200;
    std::vector<std::string> texts;
    for (int i = 0; i < kLiterals; ++i)
        texts.push_back("literal" + std::to_string(i));
    // Sized before the threads start, and each thread appends to its own row, so the test itself
    // needs no lock.
    std::vector<std::vector<const char16_t*>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&texts, &seen, t] {
            for (const std::string& text : texts)
                seen[t].push_back(wideLiteral(text.c_str()));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < kLiterals; ++i) {
        for (int t = 1; t < kThreads; ++t)
            ASSERT_EQ(seen[t][i], seen[0][i]);
        const std::u16string expected = QString::fromStdString(texts[i]).toStdU16String();
        EXPECT_EQ(std::u16string(seen[0][i]), expected);
    }
}

TEST(WideStrings, FromCodePage)
{
    struct Case
    {
        const char* name;
        const char* text;
        std::int32_t capacity;
        std::uint32_t codePage;
        std::int32_t written;
        std::u16string expected;
    };
    // "abc" needs 4 units and fits exactly; "abcd" needs 5, and nothing is written in part. Empty
    // and null text also answer 0 but do write the terminator, so the target reads as empty,
    // unless the capacity is 0.
    const Case cases[] = {
        {"UTF-8", "caf\xC3\xA9", 16, ZuCodePage::kUtf8, 5, u"caf\u00E9"},
        {"windows-1252", "caf\xE9", 16, 1252, 5, u"caf\u00E9"},
        {"exactly fits", "abc", 4, ZuCodePage::kUtf8, 4, u"abc"},
        {"too small", "abcd", 4, ZuCodePage::kUtf8, 0, u"#"},
        {"invalid characters", "caf\xE9", 16, ZuCodePage::kUtf8, 0, u"#"},
        {"unknown code page", "abc", 16, 4242, 0, u"#"},
        {"empty text", "", 16, ZuCodePage::kUtf8, 0, u""},
        {"null text", nullptr, 16, ZuCodePage::kUtf8, 0, u""},
        {"no room at all", "", 0, ZuCodePage::kUtf8, 0, u"#"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mark shows whether the target was touched: "#" means left alone, an empty string
        // means a terminator was written.
        char16_t target[16] = {u'#', 0};
        EXPECT_EQ(wideStringFromCodePage(target, c.text, c.capacity, c.codePage), c.written);
        EXPECT_EQ(std::u16string(target), c.expected);
    }
    EXPECT_EQ(wideStringFromCodePage(nullptr, "abc", 16, ZuCodePage::kUtf8), 0);
}

TEST(AtomicAdd, AnswersTheNewValue)
{
    std::int32_t counter = 5;
    EXPECT_EQ(atomicAdd(&counter, 3), 8);
    EXPECT_EQ(atomicAdd(&counter, -10), -2);
    // Reset before any thread starts. Four threads of 10000 steps must give 40000; a lost update
    // would leave less.
    counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&counter] {
            for (int i = 0; i < 10000; ++i)
                atomicAdd(&counter, 1);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 40000);
}
