/*
 * Runs Xvfb as a child process and drives it through one Xlib connection that is opened when first
 * needed. start() has to succeed first: it sets the display name, and without one connection()
 * answers null and the methods built on it return 0, false or an empty result. Key and mouse input
 * goes through XTEST, so the server delivers it like real input. Methods that create, focus, type
 * or click end with XSync, so the server has handled the request before the caller looks at the
 * outcome.
 */
#include "support/testxserver.h"

#include <QByteArray>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace orvanta::test {

namespace {

// The extension's numbers are required by the call but not used; the answer alone decides whether
// input can be faked.
bool hasXTest(Display* display)
{
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    return XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor);
}

// How long Xvfb may take to come up on a loaded machine.
constexpr int kStartTimeoutMs = 30000;
// The descriptor Xvfb writes its display number to.
constexpr int kDisplayFd = 3;
constexpr int kDepth = 24;
// The window-manager hints' fields: flags, functions, decorations; the
// flag that says decorations are given.
constexpr int kMotifHintsFields = 5;
// A bit to test in the flags field, whereas the next constant is an index: fields count from 0, so
// decorations are field 2.
constexpr long kMotifDecorationsFlag = 2;
constexpr int kMotifDecorations = 2;

// A channel's value from a pixel under the visual's mask.
int channelOf(unsigned long pixel, unsigned long mask)
{
    // An empty mask has no set bit for the loop below to stop at.
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1UL))
        ++shift;
    // The mask moved down is the channel's largest value, which scales the result to 0..255. Mask
    // 0xF800 with pixel 0x8000 gives shift 11, bits 31 and channel 16, so 16 * 255 / 31 = 131. An
    // eight-bit channel comes out unchanged.
    const unsigned long bits = mask >> shift;
    return static_cast<int>(((pixel & mask) >> shift) * 255 / bits);
}

// Windows of the program under test come and go while they are looked at:
// a request about one that is gone fails instead of ending the test.
int ignoreGoneWindows(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

TestXServer::~TestXServer()
{
    // The connection closes while the server still runs: Xlib ends the whole process when it finds
    // its server gone.
    if (m_connection)
        XCloseDisplay(m_connection);
    // Stays -1 until a fork succeeds, and kill with -1 would signal every process the user may
    // signal.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        // Waiting collects the child, so no zombie stays behind and the server is gone when the
        // destructor returns.
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
}

bool TestXServer::start()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        m_error = QStringLiteral("Xvfb is not installed");
        return false;
    }
    // Close-on-exec keeps the original pipe ends out of programs started from here. The copy that
    // dup2 makes at kDisplayFd does not inherit the flag, so Xvfb can write to it.
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) {
        m_error = QStringLiteral("no pipe");
        return false;
    }
    const QByteArray path = program.toLocal8Bit();
    // Gives "1280x1024x24" with the present constants.
    const QByteArray screen =
        QStringLiteral("%1x%2x%3").arg(kScreenWidth).arg(kScreenHeight).arg(kDepth).toLatin1();
    // argv only points into path, fd and screen, so all three must live until execv.
    const QByteArray fd = QByteArray::number(kDisplayFd);
    // Arguments are built before fork: the child only calls what is safe.
    const char* const argv[] = {path.constData(), "-displayfd", fd.constData(), "-nolisten", "tcp", "-screen",
                                "0", screen.constData(), nullptr};
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        m_error = QStringLiteral("no fork");
        return false;
    }
    // After fork the child uses plain system calls only, and leaves through _exit when exec fails,
    // so the parent's exit handlers and destructors do not run twice.
    if (pid == 0) {
        // The server ends with the test process, however that ends.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::dup2(channel[1], kDisplayFd);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        ::execv(argv[0], const_cast<char* const*>(argv));
        ::_exit(127);
    }
    // Kept before the wait, so the destructor also stops a server that never reported. The parent
    // then closes its write end; otherwise the read below would never see the end of the pipe when
    // Xvfb dies.
    m_pid = pid;
    ::close(channel[1]);
    // The number arrives, followed by a newline, once the server is ready.
    QByteArray number;
    pollfd reader{channel[0], POLLIN, 0};
    // The time limit holds for each wait for a byte, not for the number as a whole.
    while (!number.endsWith('\n') && ::poll(&reader, 1, kStartTimeoutMs) > 0) {
        char byte = 0;
        const ssize_t got = ::read(channel[0], &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means that the write end closed: Xvfb ended, or could not be executed.
        if (got <= 0)
            break;
        number.append(byte);
    }
    ::close(channel[0]);
    bool ok = false;
    const int display = number.trimmed().toInt(&ok);
    // The newline proves that the number is complete: "12\n" is display 12, while a "1" cut off by
    // the time limit might be the start of 12 and counts as failure.
    if (!number.endsWith('\n') || !ok) {
        m_error = QStringLiteral("Xvfb did not report a display");
        return false;
    }
    m_displayName = QStringLiteral(":%1").arg(display);
    return true;
}

void TestXServer::useForQt() const
{
    qputenv("DISPLAY", m_displayName.toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
}

_XDisplay* TestXServer::connection()
{
    // A failed open leaves the pointer null, so the next call tries again. Xlib keeps one error
    // handler for the process, so this one also covers other Xlib connections in the test program.
    if (!m_connection && !m_displayName.isEmpty()) {
        m_connection = XOpenDisplay(m_displayName.toLatin1().constData());
        XSetErrorHandler(&ignoreGoneWindows);
    }
    return m_connection;
}

unsigned long TestXServer::createForeignWindow(const QRect& geometry, const QColor& fill)
{
    Display* display = connection();
    if (!display)
        return 0;
    // The mask drops Qt's alpha byte: opaque red 0xFFFF0000 becomes pixel 0xFF0000. The colour is
    // the window's background, which the server paints itself, so no expose handling is needed.
    const Window window = XCreateSimpleWindow(
        display, DefaultRootWindow(display), geometry.x(), geometry.y(), static_cast<unsigned>(geometry.width()),
        static_cast<unsigned>(geometry.height()), 0, 0, fill.rgb() & 0xFFFFFFu);
    XMapWindow(display, window);
    XSync(display, False);
    return window;
}

// The list runs from the bottom window to the top one, as XQueryTree delivers it. A failed query
// and a window without children both give an empty list.
QList<unsigned long> TestXServer::children(unsigned long window)
{
    QList<unsigned long> list;
    Display* display = connection();
    Window root = 0;
    Window parent = 0;
    Window* found = nullptr;
    unsigned int count = 0;
    if (display && XQueryTree(display, window, &root, &parent, &found, &count)) {
        for (unsigned int i = 0; i < count; ++i)
            list.append(found[i]);
        if (found)
            XFree(found);
    }
    return list;
}

// 0 stands for a failed query and also for the root window, which has no parent. The child list is
// not wanted here, but Xlib allocates it and it must be freed.
unsigned long TestXServer::parentOf(unsigned long window)
{
    Display* display = connection();
    Window root = 0;
    Window parent = 0;
    Window* found = nullptr;
    unsigned int count = 0;
    if (!display || !XQueryTree(display, window, &root, &parent, &found, &count))
        return 0;
    if (found)
        XFree(found);
    return parent;
}

QRect TestXServer::geometry(unsigned long window)
{
    Display* display = connection();
    XWindowAttributes attributes;
    if (!display || !XGetWindowAttributes(display, window, &attributes))
        return QRect();
    return QRect(attributes.x, attributes.y, attributes.width, attributes.height);
}

// Viewable is more than mapped: a mapped window inside an unmapped parent answers false.
bool TestXServer::isViewable(unsigned long window)
{
    Display* display = connection();
    XWindowAttributes attributes;
    return display && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

bool TestXServer::isFrameless(unsigned long window)
{
    Display* display = connection();
    if (!display)
        return false;
    const Atom hints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool frameless = false;
    // Three items are needed before field 2 may be read. A missing property leaves the type and
    // format at 0 and so counts as framed.
    if (XGetWindowProperty(display, window, hints, 0, kMotifHintsFields, False, AnyPropertyType, &type, &format,
                           &count, &after, &data)
            == Success
        && data && format == 32 && count >= kMotifDecorations + 1) {
        // Xlib hands out format 32 items as longs, even where a long has 64 bits. Flags 2 with
        // decorations 0 is frameless; flags 0 with decorations 0 is not, because the decorations
        // field then carries no request.
        const long* fields = reinterpret_cast<const long*>(data);
        frameless = (fields[0] & kMotifDecorationsFlag) && fields[kMotifDecorations] == 0;
    }
    if (data)
        XFree(data);
    return frameless;
}

unsigned long TestXServer::transientFor(unsigned long window)
{
    Display* display = connection();
    Window owner = 0;
    if (!display || !XGetTransientForHint(display, window, &owner))
        return 0;
    return owner;
}

void TestXServer::focus(unsigned long window)
{
    if (Display* display = connection()) {
        // The server refuses focus for a window that is not viewable; the error handler swallows
        // that, so the caller gets no sign of it. If the window goes away later, the focus passes
        // to its parent.
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XSync(display, False);
    }
}

// The key goes to whichever window has the keyboard focus, so call focus() first.
bool TestXServer::typeKey(unsigned long keysym, const QList<unsigned long>& modifiers)
{
    Display* display = connection();
    if (!display || !hasXTest(display))
        return false;
    QList<KeyCode> held;
    for (unsigned long modifier : modifiers)
        held.append(XKeysymToKeycode(display, modifier));
    const KeyCode code = XKeysymToKeycode(display, keysym);
    // Keycode 0 means that the keyboard has no such key. All codes are checked before the first
    // press, so a failure never leaves a modifier held down.
    if (!code || held.contains(0))
        return false;
    for (KeyCode modifier : held)
        XTestFakeKeyEvent(display, modifier, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    // Released in reverse: Control, Shift, key down ends with key, Shift, Control up.
    for (int i = held.size() - 1; i >= 0; --i)
        XTestFakeKeyEvent(display, held.at(i), False, CurrentTime);
    XSync(display, False);
    return true;
}

// Characters before the one that fails have already been typed.
bool TestXServer::typeText(const QString& text)
{
    for (const QChar c : text) {
        const char32_t code = c.unicode();
        const bool capital = c.isUpper();
        const QByteArray name = QString(c.toLower()).toLatin1();
        // Letters and digits are their own keysym names, but the blank is called "space" and needs
        // its own case. Punctuation has names such as "comma", so "," finds no keysym and is
        // refused.
        const unsigned long keysym = c == QLatin1Char(' ') ? XK_space : XStringToKeysym(name.constData());
        if (keysym == NoSymbol || code > 0x7f)
            return false;
        // "A" is looked up as "a" and typed with Shift held, as on a keyboard.
        if (!typeKey(keysym, capital ? QList<unsigned long>{XK_Shift_L} : QList<unsigned long>{}))
            return false;
    }
    return true;
}

bool TestXServer::click(const QPoint& position)
{
    Display* display = connection();
    if (!display || !hasXTest(display))
        return false;
    // The pointer moves first because a button event takes place wherever the pointer is.
    XTestFakeMotionEvent(display, DefaultScreen(display), position.x(), position.y(), CurrentTime);
    XTestFakeButtonEvent(display, Button1, True, CurrentTime);
    XTestFakeButtonEvent(display, Button1, False, CurrentTime);
    XSync(display, False);
    return true;
}

unsigned long TestXServer::topLevelNamed(const QString& title)
{
    Display* display = connection();
    if (!display)
        return 0;
    // Children come bottom first, so of two viewable windows with the same title the lower one is
    // returned.
    for (unsigned long window : children(DefaultRootWindow(display))) {
        if (!isViewable(window))
            continue;
        char* name = nullptr;
        const bool named = XFetchName(display, window, &name) && name;
        const bool matches = named && QString::fromLocal8Bit(name) == title;
        if (name)
            XFree(name);
        if (matches)
            return window;
    }
    return 0;
}

QList<unsigned long> TestXServer::takeKeyPresses(unsigned long window)
{
    QList<unsigned long> keys;
    Display* display = connection();
    if (!display)
        return keys;
    // Brings in the events the server has sent so far; False keeps them in the queue.
    XSync(display, False);
    XEvent event;
    // Takes only this window's key presses and leaves other events queued. Index 0 looks up the
    // unshifted keysym, so Shift with A is reported as "a".
    while (XCheckTypedWindowEvent(display, window, KeyPress, &event))
        keys.append(XLookupKeysym(&event.xkey, 0));
    return keys;
}

QImage TestXServer::grab(unsigned long window)
{
    Display* display = connection();
    XWindowAttributes attributes;
    if (!display || !XGetWindowAttributes(display, window, &attributes))
        return QImage();
    return grabArea(window, QRect(0, 0, attributes.width, attributes.height));
}

QImage TestXServer::grabScreen(const QRect& area)
{
    Display* display = connection();
    if (!display)
        return QImage();
    // XGetImage fails for a rectangle that leaves the root window, hence the clipping. The picture
    // then starts at the clipped corner: x -10 with width 100 gives 90 columns, the first at
    // screen x 0. An area wholly off screen gives a null image.
    return grabArea(DefaultRootWindow(display), area.intersected(QRect(0, 0, kScreenWidth, kScreenHeight)));
}

QImage TestXServer::grabArea(unsigned long window, const QRect& area)
{
    Display* display = connection();
    if (!display || area.width() < 1 || area.height() < 1)
        return QImage();
    XImage* image = XGetImage(display, window, area.x(), area.y(), static_cast<unsigned>(area.width()),
                              static_cast<unsigned>(area.height()), AllPlanes, ZPixmap);
    // Also reached when the window vanished after its size was read, since the error handler lets
    // the call return.
    if (!image)
        return QImage();
    QImage picture(area.width(), area.height(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // The masks come from the image itself, so the conversion does not assume where each
            // colour's bits lie.
            picture.setPixel(x, y,
                             qRgb(channelOf(pixel, image->red_mask), channelOf(pixel, image->green_mask),
                                  channelOf(pixel, image->blue_mask)));
        }
    }
    // Frees the pixel data together with the structure.
    XDestroyImage(image);
    return picture;
}

} // namespace orvanta::test
