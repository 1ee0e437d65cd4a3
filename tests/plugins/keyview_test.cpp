// Keys forwarded from the host's window: the virtual-key table, the close
// shortcuts, delivery to the views that forward, and how long the keyboard
// hook lives. Keys enter through the hook's chain as the window system's
// filter would feed them.
#include "platform/zukeyboardhook.h"
#include "plugins/zukeyview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The virtual-key codes of the letters are their upper-case ASCII codes.
constexpr quint32 kVirtualA = 'A';
constexpr quint32 kVirtualQ = 'Q';

// Records the keys it gets and answers as told.
class FakeKeyView : public ZuKeyView
{
public:
    bool wantsKeys() override { return wants; }
    bool sendKeyEvent(QKeyEvent* event) override
    {
        // The values are copied, since the event belongs to the sender and the tests look at them
        // after the delivery.
        keys.push_back({event->type(), event->key(), event->modifiers(), event->text()});
        // onKey may delete the view: read nothing of it afterwards.
        const bool accepted = accepts;
        // A copy, because deleting the view destroys onKey, and the function must not be destroyed
        // while it runs.
        const std::function<void()> action = onKey;
        if (action)
            action();
        return accepted;
    }
    // With hostKeys off, this view claims Ctrl+Q and Alt+F4 like other keys.
    bool isHostKey(QKeyEvent* event) override { return hostKeys && isCloseShortcut(event); }

    struct Seen
    {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    std::vector<Seen> keys;
    bool wants = true;
    bool accepts = true;
    bool hostKeys = false;
    std::function<void()> onKey;
};

ZuKeyboardHook::Key key(quint32 virtualKey, bool release = false, const QString& text = QString(),
                        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    ZuKeyboardHook::Key k;
    k.virtualKey = virtualKey;
    // Only the release flag is set in the key data; a press is 0.
    k.keyData = release ? ZuKeyboardHook::kKeyRelease : 0;
    k.text = text;
    k.modifiers = modifiers;
    return k;
}

// Whether the chain kept the key from the host.
bool kept(const ZuKeyboardHook::Key& k)
{
    // The chain answers non-zero for a key it keeps and 0 for one that goes on to the host.
    return ZuKeyboardHook::deliver(k) != 0;
}

// Every test leaves the hook as it found it: none.
class KeyViewTest : public ::testing::Test
{
protected:
    // The hook is shared by the whole process, so one left over from an earlier test would spoil
    // the counts. A failed assertion here skips the test's body. TearDown runs after the locals of
    // the body are destroyed, so by then the views of a test have gone too.
    void SetUp() override { ASSERT_EQ(ZuKeyboardHook::hookCount(), 0); }
    void TearDown() override { EXPECT_EQ(ZuKeyboardHook::hookCount(), 0); }
};

} // namespace

TEST(QtKeyForVirtualKey, MapsTheTable)
{
    struct Case
    {
        unsigned int virtualKey;
        bool extended;
        int qtKey;
    };
    // The runs are sampled at both ends and inside: 96 to 105 give '0' to '9' (101 - 96 = 5, so
    // '5') and 112 to 123 give F1 to F12 (117 - 112 = 5 steps after F1, so F6). The extended flag
    // turns 13 from Return into Enter, but leaves 34 as it is. 124 has no mapping here and comes
    // back unchanged.
    const Case cases[] = {
        {8, false, Qt::Key_Backspace},  {9, false, Qt::Key_Tab},      {12, false, Qt::Key_Clear},
        {13, false, Qt::Key_Return},    {13, true, Qt::Key_Enter},    {19, false, Qt::Key_Pause},
        {27, false, Qt::Key_Escape},    {32, false, Qt::Key_Space},   {33, false, Qt::Key_PageUp},
        {34, false, Qt::Key_PageDown},  {35, false, Qt::Key_End},     {36, false, Qt::Key_Home},
        {37, false, Qt::Key_Left},      {38, false, Qt::Key_Up},      {39, false, Qt::Key_Right},
        {40, false, Qt::Key_Down},      {42, false, Qt::Key_Print},   {45, false, Qt::Key_Insert},
        {46, false, Qt::Key_Delete},    {96, false, '0'},             {101, false, '5'},
        {105, false, '9'},              {106, false, '*'},            {107, false, '+'},
        {109, false, '-'},              {110, false, ','},            {111, false, '/'},
        {112, false, Qt::Key_F1},       {117, false, Qt::Key_F6},     {123, false, Qt::Key_F12},
        {124, false, 124},              {190, false, '.'},            {'A', false, Qt::Key_A},
        {'Z', false, Qt::Key_Z},        {'0', false, Qt::Key_0},      {'9', false, Qt::Key_9},
        {34, true, Qt::Key_PageDown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.virtualKey) + (c.extended ? " extended" : ""));
        EXPECT_EQ(qtKeyForVirtualKey(c.virtualKey, c.extended), c.qtKey);
    }
}

TEST(IsCloseShortcut, OnlyAltF4AndCtrlQWithNothingElse)
{
    struct Case
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool close;
    };
    // The modifiers must match exactly: an added Shift spoils both shortcuts, and neither key
    // works with the other one's modifier.
    const Case cases[] = {
        {Qt::Key_F4, Qt::AltModifier, true},
        {Qt::Key_Q, Qt::ControlModifier, true},
        {Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier, false},
        {Qt::Key_F4, Qt::AltModifier | Qt::ShiftModifier, false},
        {Qt::Key_F4, Qt::NoModifier, false},
        {Qt::Key_Q, Qt::AltModifier, false},
        {Qt::Key_W, Qt::ControlModifier, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | int(c.modifiers)).toString().toStdString());
        QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(isCloseShortcut(&event), c.close);
    }
    // A null event is answered with false.
    EXPECT_FALSE(isCloseShortcut(nullptr));
}

TEST_F(KeyViewTest, APressGoesToTheFirstViewThatTakesIt)
{
    FakeKeyView refuses;
    refuses.accepts = false;
    FakeKeyView idle;
    idle.wants = false;
    FakeKeyView first;
    FakeKeyView second;
    // The views are asked in the order they start forwarding, so this list is the order of
    // delivery. The casts give the braced list a single element type.
    for (ZuKeyView* view : {static_cast<ZuKeyView*>(&refuses), static_cast<ZuKeyView*>(&idle),
                            static_cast<ZuKeyView*>(&first), static_cast<ZuKeyView*>(&second)})
        view->startKeyForwarding();

    // The key goes to refuses, which records it and declines, passes over idle and is taken by
    // first. second is not asked.
    EXPECT_TRUE(kept(key(kVirtualA, false, QStringLiteral("A"), Qt::ShiftModifier)));
    ASSERT_EQ(refuses.keys.size(), 1u);
    EXPECT_TRUE(idle.keys.empty()) << "a view that does not want keys is skipped";
    ASSERT_EQ(first.keys.size(), 1u);
    EXPECT_TRUE(second.keys.empty()) << "the first taker ends the delivery";
    EXPECT_EQ(first.keys[0].type, QEvent::KeyPress);
    EXPECT_EQ(first.keys[0].key, Qt::Key_A);
    EXPECT_EQ(first.keys[0].modifiers, Qt::ShiftModifier);
    EXPECT_EQ(first.keys[0].text, QStringLiteral("A"));

    // Nobody takes it: the key goes on to the host.
    first.accepts = false;
    second.accepts = false;
    // Now first and second are both asked and both decline. It is the first key that second sees,
    // hence its count of 1 below.
    EXPECT_FALSE(kept(key(kVirtualA)));
    EXPECT_EQ(second.keys.size(), 1u);

    for (ZuKeyView* view : {static_cast<ZuKeyView*>(&refuses), static_cast<ZuKeyView*>(&idle),
                            static_cast<ZuKeyView*>(&first), static_cast<ZuKeyView*>(&second)})
        view->stopKeyForwarding();
}

TEST_F(KeyViewTest, AReleaseGoesToEveryWantingViewAndTheLastDecides)
{
    struct Case
    {
        bool firstAccepts;
        bool lastAccepts;
        bool kept;
    };
    // The first row rules out that one acceptance is enough, and the second that all must accept:
    // only the last wanting view counts.
    const Case cases[] = {{true, false, false}, {false, true, true}, {true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.firstAccepts) + " then " + std::to_string(c.lastAccepts));
        // The views are new for each row, so their lists start empty, and leaving the scope takes
        // them out of the forwarding again.
        FakeKeyView first;
        first.accepts = c.firstAccepts;
        FakeKeyView idle;
        idle.wants = false;
        FakeKeyView last;
        last.accepts = c.lastAccepts;
        first.startKeyForwarding();
        idle.startKeyForwarding();
        // last must start last, because its place in the order is what gives it the decision.
        last.startKeyForwarding();
        EXPECT_EQ(kept(key(kVirtualA, true)), c.kept);
        ASSERT_EQ(first.keys.size(), 1u);
        EXPECT_EQ(first.keys[0].type, QEvent::KeyRelease);
        EXPECT_TRUE(idle.keys.empty());
        EXPECT_EQ(last.keys.size(), 1u);
    }
}

TEST_F(KeyViewTest, AHostKeyGoesOnThoughAccepted)
{
    FakeKeyView view;
    view.hostKeys = true;
    FakeKeyView next;
    next.accepts = false;
    view.startKeyForwarding();
    next.startKeyForwarding();

    // The view accepts the key but calls it a host key, so its acceptance does not count and the
    // delivery goes on. next declines, and the key is left to the host.
    EXPECT_FALSE(kept(key(kVirtualQ, false, QString(QChar(0x11)), Qt::ControlModifier)));
    ASSERT_EQ(view.keys.size(), 1u) << "Qt gets it first";
    EXPECT_EQ(view.keys[0].key, Qt::Key_Q);
    EXPECT_EQ(view.keys[0].modifiers, Qt::ControlModifier);
    EXPECT_EQ(next.keys.size(), 1u) << "a host key does not end the delivery";
    EXPECT_EQ(next.keys[0].key, Qt::Key_Q);

    // next has hostKeys off, so for it Ctrl+Q is an ordinary key and its acceptance keeps it.
    next.accepts = true;
    EXPECT_TRUE(kept(key(kVirtualQ, false, QString(), Qt::ControlModifier))) << "a later view that takes it keeps it";
    next.wants = false;
    // With next out of the way, only the acceptance that does not count is left, so the same key
    // goes to the host.
    EXPECT_FALSE(kept(key(kVirtualQ, false, QString(), Qt::ControlModifier)));
    // The added Shift means it is no close shortcut, so isHostKey answers false and the view's
    // acceptance counts.
    EXPECT_TRUE(kept(key(kVirtualQ, false, QString(), Qt::ControlModifier | Qt::ShiftModifier)))
        << "Ctrl+Shift+Q is the view's alone";
}

TEST_F(KeyViewTest, AViewDeletedByItsKeyIsAskedNothingMore)
{
    auto* doomed = new FakeKeyView;
    FakeKeyView next;
    next.accepts = false;
    doomed->startKeyForwarding();
    next.startKeyForwarding();
    // The view is deleted inside its own sendKeyEvent, so the delivery must not go back to it, not
    // even to ask isHostKey.
    doomed->onKey = [&] { delete doomed; };
    // A release, because a press would end at the doomed view, which answers true. Here the
    // delivery has to go on past the deleted view, and the refusal of next decides.
    EXPECT_FALSE(kept(key(kVirtualA, true))) << "the release reached the next view, which left it";
    EXPECT_EQ(next.keys.size(), 1u);
    next.stopKeyForwarding();
}

TEST_F(KeyViewTest, TheHookStaysAfterForwardingStopsUntilAKeyViewGoes)
{
    auto first = std::make_unique<FakeKeyView>();
    auto second = std::make_unique<FakeKeyView>();
    first->startKeyForwarding();
    // Started twice, so first stands in the list twice and one stop has to remove both entries.
    first->startKeyForwarding();
    second->startKeyForwarding();
    EXPECT_EQ(ZuKeyboardHook::hookCount(), 1) << "one hook for every view";
    EXPECT_TRUE(first->isRegistered());

    first->stopKeyForwarding();
    EXPECT_FALSE(first->isRegistered());
    EXPECT_TRUE(kept(key(kVirtualA)));
    EXPECT_TRUE(first->keys.empty()) << "stopping takes out every start";
    EXPECT_EQ(second->keys.size(), 1u);

    second->stopKeyForwarding();
    EXPECT_EQ(ZuKeyboardHook::hookCount(), 1) << "the hook stays while no view forwards";
    // The hook is still there, but no view is left to take the key.
    EXPECT_FALSE(kept(key(kVirtualA)));

    // A view that still forwards keeps the hook when another goes.
    auto third = std::make_unique<FakeKeyView>();
    third->startKeyForwarding();
    // second goes while third still forwards, so the hook stays. When third goes next, the
    // remaining first has long stopped, so nobody forwards and the hook is removed.
    second.reset();
    EXPECT_EQ(ZuKeyboardHook::hookCount(), 1);
    third.reset();
    EXPECT_EQ(ZuKeyboardHook::hookCount(), 0) << "a key view going with none forwarding removes it";
    first.reset();
}

TEST_F(KeyViewTest, AHookThatCouldNotBeInstalledIsTriedAgain)
{
    // Off the GUI thread the window system gives no hook.
    FakeKeyView view;
    // Joined at once, so the view is not used by two threads at the same time. The view gets into
    // the list even though the hook fails.
    std::thread([&] { view.startKeyForwarding(); }).join();
    EXPECT_TRUE(view.isRegistered());
    EXPECT_EQ(ZuKeyboardHook::hookCount(), 0);
    // The second start tries the hook again, now on the GUI thread, and adds a second entry for
    // the view.
    view.startKeyForwarding();
    EXPECT_EQ(ZuKeyboardHook::hookCount(), 1);
    EXPECT_TRUE(kept(key(kVirtualA)));
    EXPECT_EQ(view.keys.size(), 1u) << "once in the list for each start, taken by the first";
}

TEST_F(KeyViewTest, TheBaseViewSendsToTheFocusWidgetOrLetsTheKeyGo)
{
    // The base view never wants keys on its own.
    ZuKeyView plain;
    EXPECT_FALSE(plain.wantsKeys());
    EXPECT_EQ(plain.keyViewQuery(), 0);

    QKeyEvent press(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    // With a focus widget around, the event would have a target and the next check would not test
    // the empty case.
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_FALSE(plain.sendKeyEvent(&press)) << "no target widget";

    QLineEdit edit;
    edit.show();
    // The window has to be active before setFocus() can make the line edit the application's focus
    // widget.
    QApplication::setActiveWindow(&edit);
    edit.setFocus();
    ASSERT_EQ(QApplication::focusWidget(), &edit);
    // Key events start out accepted, so the flag is cleared first: a true result then comes from
    // the line edit.
    press.ignore();
    EXPECT_TRUE(plain.sendKeyEvent(&press));
    EXPECT_EQ(edit.text(), QStringLiteral("b"));
    // The event arrives as one sent by the program, not as one from the window system.
    EXPECT_FALSE(press.spontaneous());

    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    f5.ignore();
    EXPECT_FALSE(plain.sendKeyEvent(&f5)) << "the line edit leaves F5";
}
