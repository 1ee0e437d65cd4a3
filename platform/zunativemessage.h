#pragma once

#include <QtGlobal>

// A window-system message as a native event filter sees it under the
// event type "windows_generic_MSG": target window, message id and its two
// parameters. Linux delivers none; hosts and tests that speak this form do.
struct ZuNativeMessage
{
    // The message that asks a window to set the mouse cursor.
    static constexpr quint32 kSetCursor = 0x0020;

    void* window = nullptr;
    quint32 message = 0;
    quintptr wParam = 0;
    qintptr lParam = 0;
};
