/*
 * Announces its own removal from the destructor body, while hostWindow() still answers, and drops
 * requests when it wraps no host window.
 */
#include "framework/zumox3window.h"

#include "framework/sdkbase/ihostwindow.h"

ZuMox3Window::ZuMox3Window(Tarvik::IHostWindow* hostWindow)
    : QObject(nullptr), m_hostWindow(hostWindow)
{
}

ZuMox3Window::~ZuMox3Window()
{
    emit willBeRemoved(this);
}

void ZuMox3Window::forwardToHost(std::int32_t request)
{
    if (m_hostWindow)
        m_hostWindow->forward(request);
}
