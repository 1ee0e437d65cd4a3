/*
 * Turns the keys caught by a keyboard hook into Qt key events and offers them to views before the
 * host's window sees them. A view is in s_liveViews from construction to destruction and in
 * s_forwarding while it forwards. Starting to forward installs the hook if there is none, and the
 * hook procedure then walks the forwarding views for each key. A key is kept only when the walk
 * ends with it handled; otherwise it travels on through passOn().
 */
#include "plugins/zukeyview.h"

#include "platform/zukeyboardhook.h"

#include <QApplication>
#include <QKeyEvent>
#include <QList>
#include <QSet>
#include <QWidget>

namespace {

// GUI thread only: the views that forward, in the order they started (a
// view that starts twice is in twice), every live key view, and the hook.
QList<ZuKeyView*> s_forwarding;
QSet<const ZuKeyView*> s_liveViews;
ZuKeyboardHook::Handle s_hook = ZuKeyboardHook::kNoHook;

// What the hook answers for a key it keeps from the host.
constexpr qintptr kKeyKept = 1;

struct VirtualKeyQtKey
{
    unsigned int virtualKey;
    int qtKey;
};

// Holds the keys whose Qt value can be computed neither from a range nor by taking the number
// over. Printable characters stand for themselves because Qt numbers those keys by character code.
constexpr VirtualKeyQtKey kNamedKeys[] = {
    {8, Qt::Key_Backspace},
    {9, Qt::Key_Tab},
    {12, Qt::Key_Clear},
    {19, Qt::Key_Pause},
    {27, Qt::Key_Escape},
    {32, Qt::Key_Space},
    {33, Qt::Key_PageUp},
    {34, Qt::Key_PageDown},
    {35, Qt::Key_End},
    {36, Qt::Key_Home},
    {37, Qt::Key_Left},
    {38, Qt::Key_Up},
    {39, Qt::Key_Right},
    {40, Qt::Key_Down},
    {42, Qt::Key_Print},
    {45, Qt::Key_Insert},
    {46, Qt::Key_Delete},
    {106, '*'},
    {107, '+'},
    {109, '-'},
    {110, ','},
    {111, '/'},
    {190, '.'},
};

constexpr unsigned int kReturnKey = 13;
constexpr unsigned int kFirstKeypadDigit = 96;
constexpr unsigned int kLastKeypadDigit = 105;
constexpr unsigned int kFirstFunctionKey = 112;
constexpr unsigned int kLastFunctionKey = 123;

// Compares the pointer without dereferencing it, so it may be asked about a view that is already
// deleted.
bool isAlive(const ZuKeyView* view)
{
    return s_liveViews.contains(view);
}

// The keys of the GUI thread, before the window that has them sees them.
qintptr keyHookProcedure(int code, quint32 virtualKey, quint32 keyData)
{
    if (code != ZuKeyboardHook::kAction)
        return ZuKeyboardHook::passOn(s_hook, code, virtualKey, keyData);

    const QString text = ZuKeyboardHook::keyText(virtualKey);
    const int key = qtKeyForVirtualKey(virtualKey, (keyData & ZuKeyboardHook::kExtendedKey) != 0);
    Qt::KeyboardModifiers modifiers;
    if (ZuKeyboardHook::isKeyDown(ZuKeyboardHook::kLeftShiftKey)
        || ZuKeyboardHook::isKeyDown(ZuKeyboardHook::kRightShiftKey))
        modifiers |= Qt::ShiftModifier;
    if (ZuKeyboardHook::isKeyDown(ZuKeyboardHook::kLeftControlKey)
        || ZuKeyboardHook::isKeyDown(ZuKeyboardHook::kRightControlKey))
        modifiers |= Qt::ControlModifier;
    if (ZuKeyboardHook::isKeyDown(ZuKeyboardHook::kLeftAltKey)
        || ZuKeyboardHook::isKeyDown(ZuKeyboardHook::kRightAltKey))
        modifiers |= Qt::AltModifier;
    const bool release = (keyData & ZuKeyboardHook::kKeyRelease) != 0;
    QKeyEvent event(release ? QEvent::KeyRelease : QEvent::KeyPress, key, modifiers, text, false, 1);
    // Qt creates events accepted. Starting from ignored means a widget has to accept the key
    // explicitly before it counts as handled.
    event.ignore();

    // A press ends at the first view that takes it; a release goes to every
    // view that wants keys and the last one decides. A view that a delivery
    // deleted is asked nothing more.
    bool handled = false;
    // Walks a copy, because a delivery can start, stop or delete views and so change s_forwarding
    // during the loop.
    const QList<ZuKeyView*> views = s_forwarding;
    for (ZuKeyView* view : views) {
        if (!release && handled)
            break;
        if (!isAlive(view) || !view->wantsKeys())
            continue;
        handled = view->sendKeyEvent(&event);
        // Checked again because sendKeyEvent() may have deleted the view. Clearing handled also
        // lets a press go on to the next view.
        if (isAlive(view) && view->isHostKey(&event))
            handled = false;
    }
    if (handled)
        return kKeyKept;
    return ZuKeyboardHook::passOn(s_hook, ZuKeyboardHook::kAction, virtualKey, keyData);
}

} // namespace

ZuKeyView::ZuKeyView()
{
    s_liveViews.insert(this);
}

ZuKeyView::~ZuKeyView()
{
    if (m_registered)
        ZuKeyView::stopKeyForwarding();
    s_liveViews.remove(this);
    // The handle is forgotten only after a successful removal; otherwise it stays, so that a later
    // start installs no second hook.
    if (s_hook != ZuKeyboardHook::kNoHook && s_forwarding.isEmpty() && ZuKeyboardHook::remove(s_hook))
        s_hook = ZuKeyboardHook::kNoHook;
}

bool ZuKeyView::isHostKey(QKeyEvent*)
{
    return false;
}

// Looks for the target in the order popup, keyboard grabber, focus widget. Inside a popup the key
// goes to the popup's own focus widget if it has one.
bool ZuKeyView::sendKeyEvent(QKeyEvent* event)
{
    QWidget* target = QApplication::activePopupWidget();
    if (target) {
        if (QWidget* focus = target->focusWidget())
            target = focus;
    } else {
        target = QWidget::keyboardGrabber();
        if (!target)
            target = QApplication::focusWidget();
    }
    if (!target)
        return false;
    // sendEvent delivers it as not spontaneous.
    QCoreApplication::sendEvent(target, event);
    return event->isAccepted();
}

bool ZuKeyView::wantsKeys()
{
    return false;
}

void ZuKeyView::stopKeyForwarding()
{
    if (!m_registered)
        return;
    // One stop undoes any number of starts, since every occurrence of the view is removed.
    s_forwarding.removeAll(this);
    m_registered = false;
}

void ZuKeyView::startKeyForwarding()
{
    s_forwarding.append(this);
    if (s_hook == ZuKeyboardHook::kNoHook)
        s_hook = ZuKeyboardHook::install(&keyHookProcedure);
    m_registered = true;
}

int ZuKeyView::keyViewQuery()
{
    return 0;
}

// Tries the computed ranges before the table. For example, 97 gives '0' + 1, the key '1', and 114
// gives Key_F1 + 2, which is Key_F3. Anything unlisted keeps its number: 65 is both the virtual
// key and the Qt key of 'A'.
int qtKeyForVirtualKey(unsigned int virtualKey, bool extended)
{
    if (virtualKey == kReturnKey)
        return extended ? Qt::Key_Enter : Qt::Key_Return;
    if (virtualKey >= kFirstKeypadDigit && virtualKey <= kLastKeypadDigit)
        return int('0' + (virtualKey - kFirstKeypadDigit));
    if (virtualKey >= kFirstFunctionKey && virtualKey <= kLastFunctionKey)
        return int(Qt::Key_F1 + (virtualKey - kFirstFunctionKey));
    for (const VirtualKeyQtKey& entry : kNamedKeys) {
        if (entry.virtualKey == virtualKey)
            return entry.qtKey;
    }
    return int(virtualKey);
}

bool isCloseShortcut(QKeyEvent* event)
{
    if (!event)
        return false;
    // Compares the whole modifier set, so Ctrl+Shift+Q does not match.
    return (event->modifiers() == Qt::AltModifier && event->key() == Qt::Key_F4)
           || (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_Q);
}
