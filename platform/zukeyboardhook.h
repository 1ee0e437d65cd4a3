#pragma once

#include <QString>
#include <QtGlobal>

// Key capture of the GUI thread: a chain of hook procedures, the newest
// first, that sees every key of our X windows before Qt does. A procedure
// answers non-zero to keep the key; one that passes it on to the end of the
// chain sends it where it was going: an embedded window's key to the host
// window around it, any other key to Qt as usual.
class ZuKeyboardHook
{
public:
    // A hook procedure: code kAction for a key; keyData carries kExtendedKey
    // and kKeyRelease.
    using Procedure = qintptr (*)(int code, quint32 virtualKey, quint32 keyData);
    // A hook handle; kNoHook when none.
    using Handle = quintptr;

    static constexpr Handle kNoHook = 0;
    static constexpr int kAction = 0;
    static constexpr quint32 kExtendedKey = 1u << 24;
    static constexpr quint32 kKeyRelease = 1u << 31;

    // Virtual keys of the modifiers, as isKeyDown answers them.
    static constexpr quint32 kShiftKey = 0x10;
    static constexpr quint32 kControlKey = 0x11;
    static constexpr quint32 kAltKey = 0x12;
    static constexpr quint32 kLeftShiftKey = 0xA0;
    static constexpr quint32 kRightShiftKey = 0xA1;
    static constexpr quint32 kLeftControlKey = 0xA2;
    static constexpr quint32 kRightControlKey = 0xA3;
    static constexpr quint32 kLeftAltKey = 0xA4;
    static constexpr quint32 kRightAltKey = 0xA5;

    // The chain, on the GUI thread only: install answers kNoHook from any
    // other thread or without an application.
    static Handle install(Procedure procedure);
    // False when the hook is not installed.
    static bool remove(Handle hook);
    // Hands the key to the procedure after the hook, at the end of the
    // chain to its window; answers what the rest of the chain answered.
    static qintptr passOn(Handle hook, int code, quint32 virtualKey, quint32 keyData);
    static int hookCount();

    // While a key is delivered: whether a modifier key is down, and the one
    // character the key types (empty when it types none or several).
    static bool isKeyDown(quint32 virtualKey);
    static QString keyText(quint32 virtualKey);

    // A key as the window system reports it.
    struct Key
    {
        quint32 virtualKey = 0;
        quint32 keyData = 0;
        QString text;
        Qt::KeyboardModifiers modifiers;
    };
    // Runs the chain for a key that no window holds (the X filter runs it
    // for theirs); answers non-zero when a procedure kept it.
    static qintptr deliver(const Key& key);

    // The virtual key of an X keysym (0 when it has none); extended is set
    // for the keypad's Enter.
    static quint32 virtualKeyForKeysym(unsigned long keysym, bool* extended);
};
