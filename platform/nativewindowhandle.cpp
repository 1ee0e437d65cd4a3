#include "platform/nativewindowhandle.h"

#include <QWindow>

void* nativeWindowHandle(const QWindow* window)
{
    if (!window)
        return nullptr;
    return reinterpret_cast<void*>(static_cast<quintptr>(window->winId()));
}
