#pragma once

class QWindow;

// The native handle of a window, as a plug-in's editor is attached to it: on
// X11 the X window id (for the "HWND" window type); null without a window.
void* nativeWindowHandle(const QWindow* window);
