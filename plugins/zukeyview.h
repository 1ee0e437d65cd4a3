#pragma once

// A window that takes keys forwarded from native plug-in editors. The
// forwarding itself joins with editor embedding; this base keeps the
// window's flag and the count of live key views.
class ZuKeyView
{
public:
    // Clears the flag.
    ZuKeyView();
    virtual ~ZuKeyView();

    ZuKeyView(const ZuKeyView&) = delete;
    ZuKeyView& operator=(const ZuKeyView&) = delete;

    bool keyFlag() const { return m_keyFlag; }
    void setKeyFlag(bool on) { m_keyFlag = on; }

    // Key views alive in the process.
    static int liveCount();

private:
    bool m_keyFlag = false;
};
