#pragma once

class QKeyEvent;

// A view that takes keys the host's window would otherwise get: while views
// forward, a keyboard hook of the GUI thread turns each key into a Qt key
// event and offers it to them; a key they handle is kept from the host.
class ZuKeyView
{
public:
    ZuKeyView();
    // Stops forwarding; the last key view to go with none forwarding
    // removes the hook.
    virtual ~ZuKeyView();

    ZuKeyView(const ZuKeyView&) = delete;
    ZuKeyView& operator=(const ZuKeyView&) = delete;

    // Whether a key this view handled goes on to the host as well.
    virtual bool isHostKey(QKeyEvent* event);
    // Sends the key to the widget that has the keyboard (an open popup
    // first); answers whether it was accepted, false without such a widget.
    virtual bool sendKeyEvent(QKeyEvent* event);
    // Whether the view takes keys now.
    virtual bool wantsKeys();

    // Forwarding; the hook installed on the first start stays when the
    // views stop.
    virtual void stopKeyForwarding();
    virtual void startKeyForwarding();

    // No caller yet.
    virtual int keyViewQuery();

    bool isRegistered() const { return m_registered; }

private:
    bool m_registered = false;
};

// The Qt key of a virtual key; extended tells the keypad's Enter from
// Return.
int qtKeyForVirtualKey(unsigned int virtualKey, bool extended);
// Alt+F4 and Ctrl+Q, with no other modifier.
bool isCloseShortcut(QKeyEvent* event);
