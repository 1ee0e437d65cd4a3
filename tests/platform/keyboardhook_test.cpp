// The keyboard hook stand-in: X keysyms as virtual keys, the chain of
// procedures with pass-on, and the key state while a key is delivered.
#include "platform/zukeyboardhook.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <vector>

TEST(KeyboardHook, KeysymsBecomeVirtualKeys)
{
    // Return and keypad Enter both give 13, and only the extended flag tells them apart. A keysym
    // with no virtual key, such as XK_F13, gives 0.
    struct Case
    {
        unsigned long keysym;
        quint32 virtualKey;
        bool extended;
    };
    const Case cases[] = {
        {XK_a, 'A', false},          {XK_Z, 'Z', false},          {XK_0, '0', false},
        {XK_9, '9', false},          {XK_Return, 13, false},      {XK_KP_Enter, 13, true},
        {XK_Next, 34, false},        {XK_KP_Next, 34, false},     {XK_Prior, 33, false},
        {XK_KP_0, 96, false},        {XK_KP_9, 105, false},       {XK_KP_Decimal, 110, false},
        {XK_KP_Multiply, 106, false}, {XK_F1, 112, false},        {XK_F12, 123, false},
        {XK_period, 190, false},     {XK_BackSpace, 8, false},    {XK_Escape, 27, false},
        {XK_Delete, 46, false},      {XK_Shift_R, ZuKeyboardHook::kShiftKey, false},
        {XK_adiaeresis, 0, false},   {XK_F13, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.keysym));
        // Starts as the opposite of the expected value, so the check fails if the call leaves the
        // flag unwritten.
        bool extended = !c.extended;
        EXPECT_EQ(ZuKeyboardHook::virtualKeyForKeysym(c.keysym, &extended), c.virtualKey);
        EXPECT_EQ(extended, c.extended);
    }
}

namespace {

// The hooks are plain functions without a context argument, so their handles, switches and
// findings live in these file-level variables. Each hook appends its number, which makes the
// vector a record of the running order.
std::vector<int> s_calls;
ZuKeyboardHook::Handle s_older = ZuKeyboardHook::kNoHook;
ZuKeyboardHook::Handle s_newer = ZuKeyboardHook::kNoHook;
bool s_newerKeeps = false;

// What the older hook saw while a key was being delivered. It is copied here because the key state
// and text are gone once the delivery ends.
struct Observed
{
    bool shift = false;
    bool control = false;
    bool alt = false;
    QString text;
};
Observed s_observed;

// Reads the state of one left or right key for each modifier, though the delivered key carries
// only side-neutral Qt modifiers. It then passes on with its own handle, which tells the chain
// where to continue.
qintptr olderHook(int code, quint32 virtualKey, quint32 keyData)
{
    s_calls.push_back(1);
    s_observed.shift = ZuKeyboardHook::isKeyDown(ZuKeyboardHook::kLeftShiftKey);
    s_observed.control = ZuKeyboardHook::isKeyDown(ZuKeyboardHook::kRightControlKey);
    s_observed.alt = ZuKeyboardHook::isKeyDown(ZuKeyboardHook::kLeftAltKey);
    s_observed.text = ZuKeyboardHook::keyText(virtualKey);
    return ZuKeyboardHook::passOn(s_older, code, virtualKey, keyData);
}

// Returning 1 without calling passOn ends the chain here, and that 1 becomes the result of
// deliver.
qintptr newerHook(int code, quint32 virtualKey, quint32 keyData)
{
    s_calls.push_back(2);
    if (s_newerKeeps)
        return 1;
    return ZuKeyboardHook::passOn(s_newer, code, virtualKey, keyData);
}

} // namespace

TEST(KeyboardHook, TheNewestHookRunsFirstAndPassesOn)
{
    // A null procedure is refused with kNoHook and adds nothing to the chain, as the count of 2
    // below confirms.
    EXPECT_EQ(ZuKeyboardHook::install(nullptr), ZuKeyboardHook::kNoHook);
    s_older = ZuKeyboardHook::install(&olderHook);
    s_newer = ZuKeyboardHook::install(&newerHook);
    ASSERT_NE(s_older, ZuKeyboardHook::kNoHook);
    ASSERT_NE(s_newer, s_older);
    EXPECT_EQ(ZuKeyboardHook::hookCount(), 2);

    ZuKeyboardHook::Key key;
    key.virtualKey = 'Q';
    key.text = QStringLiteral("q");
    // Control is left out on purpose, so the older hook must find shift and alt down and control
    // up.
    key.modifiers = Qt::ShiftModifier | Qt::AltModifier;
    EXPECT_EQ(ZuKeyboardHook::deliver(key), 0) << "passed on to the end";
    EXPECT_EQ(s_calls, (std::vector<int>{2, 1}));
    EXPECT_TRUE(s_observed.shift);
    EXPECT_FALSE(s_observed.control);
    EXPECT_TRUE(s_observed.alt);
    EXPECT_EQ(s_observed.text, QStringLiteral("q"));
    // Outside a delivery nothing is down and nothing is typed.
    EXPECT_FALSE(ZuKeyboardHook::isKeyDown(ZuKeyboardHook::kLeftShiftKey));
    EXPECT_TRUE(ZuKeyboardHook::keyText('Q').isEmpty());

    s_calls.clear();
    s_newerKeeps = true;
    EXPECT_EQ(ZuKeyboardHook::deliver(key), 1);
    EXPECT_EQ(s_calls, (std::vector<int>{2})) << "a kept key goes no further";

    // Removing a handle a second time reports false and leaves the older hook in place, so the
    // next delivery reaches it alone.
    EXPECT_TRUE(ZuKeyboardHook::remove(s_newer));
    EXPECT_FALSE(ZuKeyboardHook::remove(s_newer));
    s_calls.clear();
    EXPECT_EQ(ZuKeyboardHook::deliver(key), 0);
    EXPECT_EQ(s_calls, (std::vector<int>{1}));
    EXPECT_TRUE(ZuKeyboardHook::remove(s_older));
    EXPECT_EQ(ZuKeyboardHook::hookCount(), 0);
    s_calls.clear();
    // With no hook installed a delivery still succeeds and gives 0, the same result as a key
    // passed on to the end.
    EXPECT_EQ(ZuKeyboardHook::deliver(key), 0);
    EXPECT_TRUE(s_calls.empty());
}
