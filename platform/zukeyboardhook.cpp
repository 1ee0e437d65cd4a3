/*
 * Turns the X key events that Qt reads into virtual keys and runs them through a list of hook
 * procedures on the GUI thread. The native event filter rebuilds each xcb key event for Xlib,
 * translates it and starts the chain at the newest hook; a procedure continues it through passOn.
 * The key under way lives on the stack of the delivering call, and a shared pointer to it answers
 * the questions about modifiers and text. A key that reaches the end of the chain is sent to the
 * embedding host window if there is one, and otherwise left to Qt.
 */
#include "platform/zukeyboardhook.h"

#include "platform/nativewindowhandle.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QList>
#include <QThread>
#include <QVariant>
#include <QWindow>

#include <xcb/xcb.h>

// Xlib last: its macros must not meet Qt's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

struct HookEntry
{
    ZuKeyboardHook::Handle handle;
    ZuKeyboardHook::Procedure procedure;
};

// The key on its way through the chain.
struct Delivery
{
    ZuKeyboardHook::Key key;
    // Set while an X event is delivered: the event, as Xlib reads it, and
    // the host window around its window (0: not embedded).
    const XKeyEvent* event = nullptr;
    unsigned long hostWindow = 0;
    // Keeps a chain that reaches its end twice from sending the key twice, and tells the filter to
    // withhold the event from Qt.
    bool sentToHost = false;
};

// GUI thread only. Newest hook first.
QList<HookEntry> s_hooks;
// Counts up and is not wound back on removal, so the handle of a removed hook does not come to
// mean a newer one.
ZuKeyboardHook::Handle s_lastHandle = ZuKeyboardHook::kNoHook;
// Points into the stack frame of the running delivery and is null between keys.
Delivery* s_delivery = nullptr;

constexpr char kXcbEventType[] = "xcb_generic_event_t";
// The top bit of an X event's type marks one made by a client with SendEvent; it is masked off
// before types are compared.
constexpr quint8 kSentEventBit = 0x80;
// Room for what one key types.
constexpr int kTextBytes = 8;

// X keysyms and their virtual keys.
struct KeysymKey
{
    unsigned long keysym;
    quint32 virtualKey;
};

// Keypad navigation keysyms share the virtual key of their main-block twins. XK_ISO_Left_Tab is
// listed because Shift+Tab can arrive under that keysym.
constexpr KeysymKey kKeysymKeys[] = {
    {XK_BackSpace, 8},
    {XK_Tab, 9},
    {XK_ISO_Left_Tab, 9},
    {XK_Clear, 12},
    {XK_KP_Begin, 12},
    {XK_Return, 13},
    {XK_KP_Enter, 13},
    {XK_Shift_L, ZuKeyboardHook::kShiftKey},
    {XK_Shift_R, ZuKeyboardHook::kShiftKey},
    {XK_Control_L, ZuKeyboardHook::kControlKey},
    {XK_Control_R, ZuKeyboardHook::kControlKey},
    {XK_Alt_L, ZuKeyboardHook::kAltKey},
    {XK_Alt_R, ZuKeyboardHook::kAltKey},
    {XK_Pause, 19},
    {XK_Escape, 27},
    {XK_space, 32},
    {XK_KP_Space, 32},
    {XK_Prior, 33},
    {XK_KP_Prior, 33},
    {XK_Next, 34},
    {XK_KP_Next, 34},
    {XK_End, 35},
    {XK_KP_End, 35},
    {XK_Home, 36},
    {XK_KP_Home, 36},
    {XK_Left, 37},
    {XK_KP_Left, 37},
    {XK_Up, 38},
    {XK_KP_Up, 38},
    {XK_Right, 39},
    {XK_KP_Right, 39},
    {XK_Down, 40},
    {XK_KP_Down, 40},
    {XK_Print, 42},
    {XK_Insert, 45},
    {XK_KP_Insert, 45},
    {XK_Delete, 46},
    {XK_KP_Delete, 46},
    {XK_KP_Multiply, 106},
    {XK_KP_Add, 107},
    {XK_KP_Separator, 108},
    {XK_KP_Subtract, 109},
    {XK_KP_Decimal, 110},
    {XK_KP_Divide, 111},
    {XK_semicolon, 186},
    {XK_equal, 187},
    {XK_comma, 188},
    {XK_minus, 189},
    {XK_period, 190},
    {XK_slash, 191},
    {XK_grave, 192},
    {XK_bracketleft, 219},
    {XK_backslash, 220},
    {XK_bracketright, 221},
    {XK_apostrophe, 222},
};

constexpr quint32 kFirstDigitKey = '0';
constexpr quint32 kFirstLetterKey = 'A';
constexpr quint32 kFirstKeypadDigitKey = 96;
constexpr quint32 kFirstFunctionKey = 112;
constexpr int kFunctionKeys = 12;

// The host window an X window of ours is embedded in, or 0.
unsigned long hostWindowOf(unsigned long xWindow)
{
    const QList<QWindow*> windows = QGuiApplication::allWindows();
    for (QWindow* window : windows) {
        // The handle is tested first because winId() would create a native window for a QWindow
        // that has none yet.
        if (!window->handle() || window->winId() != xWindow)
            continue;
        // The property is read from the topmost window, so a key in a nested child window finds
        // the same host. An unset property reads as 0, not embedded.
        while (window->parent())
            window = window->parent();
        return window->property(kEmbeddedParentProperty).value<WId>();
    }
    return 0;
}

// Calls just the one procedure at the index; the rest of the chain runs only if that procedure
// calls passOn. An index at or past the list's size is the end of the chain.
qintptr runChain(int index, int code, quint32 virtualKey, quint32 keyData)
{
    if (index < s_hooks.size())
        return s_hooks.at(index).procedure(code, virtualKey, keyData);
    // The end of the chain: the key goes to its window.
    if (s_delivery && s_delivery->event && s_delivery->hostWindow && !s_delivery->sentToHost) {
        XEvent copy{};
        copy.xkey = *s_delivery->event;
        copy.xkey.window = s_delivery->hostWindow;
        copy.xkey.subwindow = 0;
        // No mask: the event goes to the client that made the host window.
        XSendEvent(copy.xkey.display, s_delivery->hostWindow, False, NoEventMask, &copy);
        // Xlib buffers its requests; without the flush the host could get the key only when
        // something else empties the buffer.
        XFlush(copy.xkey.display);
        s_delivery->sentToHost = true;
    }
    return 0;
}

qintptr deliverKey(Delivery& delivery)
{
    // A procedure may itself deliver a key. Restoring the outer delivery afterwards lets isKeyDown
    // and keyText answer for the first key again.
    Delivery* outer = s_delivery;
    s_delivery = &delivery;
    const qintptr result = runChain(0, ZuKeyboardHook::kAction, delivery.key.virtualKey, delivery.key.keyData);
    s_delivery = outer;
    return result;
}

bool isKeypadKeysym(KeySym keysym)
{
    return keysym >= XK_KP_Space && keysym <= XK_KP_Equal;
}

// Feeds the chain with the key events of our X windows.
class KeyFilter : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, long*) override
    {
        if (s_hooks.isEmpty() || eventType != kXcbEventType)
            return false;
        const auto* generic = static_cast<const xcb_generic_event_t*>(message);
        const int type = generic->response_type & ~kSentEventBit;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            return false;
        auto* display = static_cast<Display*>(nativeDisplay());
        if (!display)
            return false;
        // Press and release events have the same layout in xcb, so one cast serves both.
        const auto* native = static_cast<const xcb_key_press_event_t*>(message);
        // XLookupString and XSendEvent take Xlib's event structure, so the xcb event is copied
        // into one field by field.
        XKeyEvent event{};
        event.type = type == XCB_KEY_PRESS ? KeyPress : KeyRelease;
        event.send_event = (generic->response_type & kSentEventBit) != 0;
        event.display = display;
        event.window = native->event;
        event.root = native->root;
        event.subwindow = native->child;
        event.time = native->time;
        event.x = native->event_x;
        event.y = native->event_y;
        event.x_root = native->root_x;
        event.y_root = native->root_y;
        event.state = native->state;
        event.keycode = native->detail;
        event.same_screen = native->same_screen;

        char bytes[kTextBytes] = {};
        KeySym typed = NoSymbol;
        const int length = XLookupString(&event, bytes, kTextBytes, &typed, nullptr);
        // Virtual keys name the key, not the character Shift makes of it;
        // keypad keys follow Num Lock.
        const KeySym keysym = isKeypadKeysym(typed) ? typed : XLookupKeysym(&event, 0);

        Delivery delivery;
        bool extended = false;
        // On a US layout Shift+1 types an exclamation mark, but the unshifted keysym XK_1 gives
        // virtual key 49, the digit.
        delivery.key.virtualKey = ZuKeyboardHook::virtualKeyForKeysym(keysym, &extended);
        // Releasing the keypad's Enter gives 0x01000000 | 0x80000000 = 0x81000000 with virtual key
        // 13.
        delivery.key.keyData = (extended ? ZuKeyboardHook::kExtendedKey : 0)
                               | (type == XCB_KEY_RELEASE ? ZuKeyboardHook::kKeyRelease : 0);
        // XLookupString writes Latin-1, whose codes are also the Unicode ones; going through uchar
        // keeps 0xE9 from turning negative. Any other length leaves the text empty.
        if (length == 1)
            delivery.key.text = QString(QChar(static_cast<uchar>(bytes[0])));
        // X reports the modifiers as they were just before the event, so the press of Shift itself
        // does not yet count Shift as down.
        if (event.state & ShiftMask)
            delivery.key.modifiers |= Qt::ShiftModifier;
        if (event.state & ControlMask)
            delivery.key.modifiers |= Qt::ControlModifier;
        if (event.state & Mod1Mask)
            delivery.key.modifiers |= Qt::AltModifier;
        // The delivery borrows the local event; both live until deliverKey has returned.
        delivery.event = &event;
        delivery.hostWindow = hostWindowOf(native->event);
        const qintptr kept = deliverKey(delivery);
        // A key kept by a hook, or handed to the host, is not Qt's again.
        return kept != 0 || delivery.sentToHost;
    }
};

KeyFilter s_filter;

} // namespace

ZuKeyboardHook::Handle ZuKeyboardHook::install(Procedure procedure)
{
    // The hook list has no lock, so a hook is accepted only on the thread that also runs the
    // filter.
    QCoreApplication* application = QCoreApplication::instance();
    if (!procedure || !application || QThread::currentThread() != application->thread())
        return kNoHook;
    // Once per application, also one made after an earlier hook.
    application->removeNativeEventFilter(&s_filter);
    application->installNativeEventFilter(&s_filter);
    const Handle handle = ++s_lastHandle;
    s_hooks.prepend({handle, procedure});
    return handle;
}

bool ZuKeyboardHook::remove(Handle hook)
{
    for (int i = 0; i < s_hooks.size(); ++i) {
        if (s_hooks.at(i).handle != hook)
            continue;
        s_hooks.removeAt(i);
        // With no hook left the filter is taken out. The application may already be gone by then,
        // hence the test.
        if (s_hooks.isEmpty() && QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(&s_filter);
        return true;
    }
    return false;
}

qintptr ZuKeyboardHook::passOn(Handle hook, int code, quint32 virtualKey, quint32 keyData)
{
    // With hooks 30, 20, 10 in the list, passing on from 20 runs index 2, hook 10. A handle not in
    // the list leaves next at 0, the newest hook.
    int next = 0;
    for (int i = 0; i < s_hooks.size(); ++i) {
        if (s_hooks.at(i).handle == hook) {
            next = i + 1;
            break;
        }
    }
    return runChain(next, code, virtualKey, keyData);
}

int ZuKeyboardHook::hookCount()
{
    return s_hooks.size();
}

bool ZuKeyboardHook::isKeyDown(quint32 virtualKey)
{
    if (!s_delivery)
        return false;
    // The modifier flags do not tell left from right, so the three virtual keys of a modifier get
    // the same answer.
    const Qt::KeyboardModifiers modifiers = s_delivery->key.modifiers;
    switch (virtualKey) {
    case kShiftKey:
    case kLeftShiftKey:
    case kRightShiftKey:
        return modifiers.testFlag(Qt::ShiftModifier);
    case kControlKey:
    case kLeftControlKey:
    case kRightControlKey:
        return modifiers.testFlag(Qt::ControlModifier);
    case kAltKey:
    case kLeftAltKey:
    case kRightAltKey:
        return modifiers.testFlag(Qt::AltModifier);
    default:
        return false;
    }
}

QString ZuKeyboardHook::keyText(quint32 virtualKey)
{
    if (!s_delivery || s_delivery->key.virtualKey != virtualKey)
        return QString();
    return s_delivery->key.text;
}

qintptr ZuKeyboardHook::deliver(const Key& key)
{
    // Without an X event the end of the chain has nothing to send and just answers 0.
    Delivery delivery;
    delivery.key = key;
    return deliverKey(delivery);
}

quint32 ZuKeyboardHook::virtualKeyForKeysym(unsigned long keysym, bool* extended)
{
    if (extended)
        *extended = keysym == XK_KP_Enter;
    if (keysym >= XK_0 && keysym <= XK_9)
        return kFirstDigitKey + quint32(keysym - XK_0);
    // Upper and lower case letters share one virtual key: XK_a and XK_A both give 65.
    if (keysym >= XK_A && keysym <= XK_Z)
        return kFirstLetterKey + quint32(keysym - XK_A);
    if (keysym >= XK_a && keysym <= XK_z)
        return kFirstLetterKey + quint32(keysym - XK_a);
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return kFirstKeypadDigitKey + quint32(keysym - XK_KP_0);
    // XK_F5 gives 112 + 4 = 116; the range ends at F12 with 123, and later function keys go on to
    // the table and end at 0.
    if (keysym >= XK_F1 && keysym < XK_F1 + kFunctionKeys)
        return kFirstFunctionKey + quint32(keysym - XK_F1);
    for (const KeysymKey& entry : kKeysymKeys) {
        if (entry.keysym == keysym)
            return entry.virtualKey;
    }
    return 0;
}
