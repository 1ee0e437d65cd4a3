/*
 * Passes window handles between Qt and Xlib and issues its X requests on Qt's own connection.
 * Without that connection the request functions return false and send nothing.
 */
#include "platform/nativewindowhandle.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

// Xlib last: its macros must not meet Qt's names.
#include <X11/Xlib.h>

namespace {

Display* qtDisplay()
{
    return static_cast<Display*>(nativeDisplay());
}

Window xWindow(void* handle)
{
    // The pointer carries the window id as its value and points to no object.
    return static_cast<Window>(reinterpret_cast<quintptr>(handle));
}

} // namespace

void* nativeDisplay()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    return native ? native->nativeResourceForIntegration("display") : nullptr;
}

void* nativeWindowHandle(const QWindow* window)
{
    if (!window)
        return nullptr;
    // winId() creates the native window if there is none yet, so this call can have that side
    // effect.
    return reinterpret_cast<void*>(static_cast<quintptr>(window->winId()));
}

bool setNativeParent(void* window, void* parent)
{
    Display* display = qtDisplay();
    if (!display || !window || !parent)
        return false;
    XReparentWindow(display, xWindow(window), xWindow(parent), 0, 0);
    // Xlib buffers requests, and the flush sends this one now. It does not wait for the server, so
    // true means sent, not carried out.
    XFlush(display);
    return true;
}

bool showNativeWindow(void* window)
{
    Display* display = qtDisplay();
    if (!display || !window)
        return false;
    XMapWindow(display, xWindow(window));
    XFlush(display);
    return true;
}
