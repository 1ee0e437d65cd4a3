/*
 * Runs a plug-in editor as a child window on its own X connection. The host's calls arrive at the
 * part, which logs them and works on the owning view's rectangle, frame and window. The rectangle
 * is the shared state: it can be set before or after attaching, and opening or resizing the window
 * reads its size from there. A resize asked for by the test hook goes to the host's frame, and the
 * window changes only when the host answers with setRect.
 */
#include "moxeditorview.h"

#include "moxclasses.h"
#include "moxlog.h"

#include <cstring>

#include <X11/Xlib.h>

namespace {

constexpr const char* kWindowType = "HWND";

// The view created last, held without a reference. The destructor clears it, so the test hook
// finds either a live view or null.
MoxEditorView* s_liveView = nullptr;

Display* display(void* handle)
{
    return static_cast<Display*>(handle);
}

} // namespace

Tarvik::IPlugView* MoxEditorView::create()
{
    // The caller gets the part's address, not the view's. No owning pointer is kept here, so the
    // view lives by its reference count.
    return &(new MoxEditorView)->m_part;
}

MoxEditorView::MoxEditorView()
{
    m_rect.right = MoxClasses::kEditorWidth;
    m_rect.bottom = MoxClasses::kEditorHeight;
    s_liveView = this;
    moxLog("view.created");
}

MoxEditorView::~MoxEditorView()
{
    closeWindow();
    if (m_frame)
        m_frame->release();
    // A newer view may have taken the slot. If A is created, then B, deleting A must leave B
    // registered.
    if (s_liveView == this)
        s_liveView = nullptr;
    moxLog("view.deleted");
}

Tarvik::tresult MoxEditorView::requestResize(std::int32_t width, std::int32_t height)
{
    if (!s_liveView || !s_liveView->m_frame)
        return Tarvik::kResultFalse;
    Tarvik::ViewRect rect;
    rect.right = width;
    rect.bottom = height;
    // The frame gets a pointer to a local rectangle, valid only during this call. The view's own
    // m_rect is not changed here.
    const Tarvik::tresult result = s_liveView->m_frame->requestResize(&s_liveView->m_part, &rect);
    moxLog("view.requestResize %d %d -> %d", width, height, result);
    return result;
}

void* MoxEditorView::answer(const Tarvik::TUID& iid)
{
    if (iid == Tarvik::FUnknown::iid || iid == Tarvik::IPlugView::iid)
        return static_cast<Tarvik::IPlugView*>(&m_part);
    return nullptr;
}

bool MoxEditorView::openWindow(unsigned long parent)
{
    // Attaching twice would otherwise lose the first window and its connection.
    closeWindow();
    Display* connection = XOpenDisplay(nullptr);
    if (!connection)
        return false;
    m_display = connection;
    // The server paints the background: one colour, no event loop needed.
    m_window = XCreateSimpleWindow(connection, parent, 0, 0, static_cast<unsigned>(m_rect.right - m_rect.left),
                                   static_cast<unsigned>(m_rect.bottom - m_rect.top), 0, 0,
                                   MoxClasses::kEditorColor);
    XMapWindow(connection, m_window);
    // There is no event loop to flush the request queue, so this sends the requests and waits
    // until the server has handled them. False keeps queued events.
    XSync(connection, False);
    return true;
}

void MoxEditorView::resizeWindow()
{
    // Widened before subtracting, because a host may send extreme edges: right 2147483647 and left
    // -1 give 2147483648, which does not fit in 32 bits.
    const long long width = static_cast<long long>(m_rect.right) - m_rect.left;
    const long long height = static_cast<long long>(m_rect.bottom) - m_rect.top;
    // Without a window the new rectangle is simply kept for the next openWindow. X rejects a zero
    // width or height, so such sizes leave the window as it was.
    if (!m_window || width < 1 || height < 1)
        return;
    XResizeWindow(display(m_display), m_window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display(m_display), False);
}

void MoxEditorView::closeWindow()
{
    // An open connection is the mark that there is something to close, so repeated calls from
    // removed, openWindow and the destructor do nothing more.
    if (!m_display)
        return;
    // The window goes first, since destroying it needs the connection.
    if (m_window)
        XDestroyWindow(display(m_display), m_window);
    XCloseDisplay(display(m_display));
    m_display = nullptr;
    m_window = 0;
}

Tarvik::tresult MoxEditorView::Part::supportsPlatformType(Tarvik::FIDString type)
{
    moxLog("view.supportsPlatformType %s", type ? type : "(null)");
    return type && std::strcmp(type, kWindowType) == 0 ? Tarvik::kResultOk : Tarvik::kResultFalse;
}

// The parent pointer carries an X window id as its value and is never dereferenced. A null parent
// or another type stops before openWindow, so a window that is already open stays.
Tarvik::tresult MoxEditorView::Part::attached(void* parent, Tarvik::FIDString type)
{
    // Without a parent window no X call is made: there is no server to ask.
    const bool opened = parent && type && std::strcmp(type, kWindowType) == 0
                        && m_view->openWindow(reinterpret_cast<unsigned long>(parent));
    moxLog("view.attached %s %lu", type ? type : "(null)", opened ? m_view->m_window : 0UL);
    return opened ? Tarvik::kResultOk : Tarvik::kResultFalse;
}

Tarvik::tresult MoxEditorView::Part::removed()
{
    moxLog("view.removed");
    m_view->closeWindow();
    return Tarvik::kResultOk;
}

Tarvik::tresult MoxEditorView::Part::wheel(float distance)
{
    moxLog("view.wheel %g", static_cast<double>(distance));
    return Tarvik::kResultFalse;
}

Tarvik::tresult MoxEditorView::Part::keyDown(char16_t key, std::int16_t keyCode, std::int16_t modifiers)
{
    moxLog("view.keyDown %d %d %d", static_cast<int>(key), keyCode, modifiers);
    return Tarvik::kResultFalse;
}

Tarvik::tresult MoxEditorView::Part::keyUp(char16_t key, std::int16_t keyCode, std::int16_t modifiers)
{
    moxLog("view.keyUp %d %d %d", static_cast<int>(key), keyCode, modifiers);
    return Tarvik::kResultFalse;
}

Tarvik::tresult MoxEditorView::Part::getRect(Tarvik::ViewRect* rect)
{
    moxLog("view.getRect");
    if (!rect)
        return Tarvik::kInvalidArgument;
    *rect = m_view->m_rect;
    return Tarvik::kResultOk;
}

Tarvik::tresult MoxEditorView::Part::setRect(Tarvik::ViewRect* rect)
{
    if (!rect) {
        moxLog("view.setRect null");
        return Tarvik::kInvalidArgument;
    }
    moxLog("view.setRect %d %d %d %d", rect->left, rect->top, rect->right, rect->bottom);
    m_view->m_rect = *rect;
    // Must follow the assignment, because resizeWindow takes the size from m_rect.
    m_view->resizeWindow();
    return Tarvik::kResultOk;
}

Tarvik::tresult MoxEditorView::Part::focusChanged(bool focused)
{
    moxLog("view.focusChanged %d", focused ? 1 : 0);
    return Tarvik::kResultFalse;
}

Tarvik::tresult MoxEditorView::Part::setHostFrame(Tarvik::IPlugFrame* frame)
{
    moxLog("view.setHostFrame %s", frame ? "frame" : "null");
    // The new frame is referenced before the old one is released. If the host sets the same frame
    // again, the count cannot fall to zero in between. Passing null just drops the old frame.
    if (frame)
        frame->addRef();
    if (m_view->m_frame)
        m_view->m_frame->release();
    m_view->m_frame = frame;
    return Tarvik::kResultOk;
}

Tarvik::tresult MoxEditorView::Part::sizeChangeAllowed()
{
    moxLog("view.sizeChangeAllowed");
    return Tarvik::kResultOk;
}

Tarvik::tresult MoxEditorView::Part::constrainSize(Tarvik::ViewRect* rect)
{
    moxLog("view.constrainSize");
    // The proposed rectangle is left as it is, so each size is accepted.
    return Tarvik::kResultOk;
}
