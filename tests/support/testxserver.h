#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <sys/types.h>

struct _XDisplay;

// A private X server for tests that need real X windows: Xvfb on a free
// display of its own, stopped with the test process. Windows are X ids.
namespace orvanta::test {

class TestXServer
{
public:
    static constexpr int kScreenWidth = 1280;
    static constexpr int kScreenHeight = 1024;

    TestXServer() = default;
    // Closes the connection and stops the server.
    ~TestXServer();
    TestXServer(const TestXServer&) = delete;
    TestXServer& operator=(const TestXServer&) = delete;

    // Starts Xvfb and waits until it takes connections; on failure the
    // reason is in error().
    bool start();
    QString error() const { return m_error; }
    // ":<n>"; empty before start.
    QString displayName() const { return m_displayName; }

    // Points DISPLAY at the server and has Qt use its X11 platform. Call
    // before the QApplication is made.
    void useForQt() const;

    // The server's own client connection (a foreign client's, as a host's
    // would be), opened on first use.
    _XDisplay* connection();

    // A top-level window of that client, filled with the colour and mapped.
    unsigned long createForeignWindow(const QRect& geometry, const QColor& fill);

    // Queries, answered by the server.
    QList<unsigned long> children(unsigned long window);
    unsigned long parentOf(unsigned long window);
    // Relative to the parent.
    QRect geometry(unsigned long window);
    bool isViewable(unsigned long window);
    // Whether the window asks a window manager for no frame.
    bool isFrameless(unsigned long window);
    // The window a dialog window belongs to for a window manager
    // (WM_TRANSIENT_FOR), or 0.
    unsigned long transientFor(unsigned long window);
    // Gives a window the keyboard, as its host would.
    void focus(unsigned long window);
    // Types a key through the XTEST extension, holding the modifier keys
    // (keysyms) around it; false when the server lacks the key.
    bool typeKey(unsigned long keysym, const QList<unsigned long>& modifiers = {});
    // Types the text's letters, digits and blanks key by key (capitals with
    // Shift); false at the first character the server lacks.
    bool typeText(const QString& text);
    // Moves the pointer to the screen position and clicks the left button
    // there through XTEST.
    bool click(const QPoint& position);
    // The first mapped top-level window (a child of the root) whose name is
    // the title, or 0.
    unsigned long topLevelNamed(const QString& title);
    // The screen as the server shows it now in that rectangle (the root
    // window's contents: whatever lies on top there).
    QImage grabScreen(const QRect& area);
    // The key presses sent to a window of this client so far (their
    // keysyms), taken from the queue.
    QList<unsigned long> takeKeyPresses(unsigned long window);
    // The window's contents as the server shows them now (its children
    // included), one RGB32 pixel per screen pixel.
    QImage grab(unsigned long window);

private:
    QImage grabArea(unsigned long window, const QRect& area);

    pid_t m_pid = -1;
    _XDisplay* m_connection = nullptr;
    QString m_displayName;
    QString m_error;
};

} // namespace orvanta::test
