#pragma once

class QWindow;

// The native handle of a window, as a plug-in's editor is attached to it: on
// X11 the X window id (for the "HWND" window type); null without a window.
void* nativeWindowHandle(const QWindow* window);

// Qt's own X connection (an Xlib Display), so that our requests keep their
// order with Qt's; null on any other platform.
void* nativeDisplay();

// The window property that holds the native window a window of ours is
// embedded in.
constexpr char kEmbeddedParentProperty[] = "_q_embedded_native_parent_handle";

// Makes a native window of ours a child of another client's native window,
// at (0, 0) of it; false without a window system that can.
bool setNativeParent(void* window, void* parent);
// Maps a native window of ours; false without a window system that can.
bool showNativeWindow(void* window);
