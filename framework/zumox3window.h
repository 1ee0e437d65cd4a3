#pragma once

#include "framework/zuhostwindow.h"

#include <QObject>

namespace Tarvik {
class IHostWindow;
}

// Wraps one window the host built for the module.
class ZuMox3Window : public QObject, public ZuHostWindow
{
    Q_OBJECT

public:
    // The host window is kept without a reference.
    explicit ZuMox3Window(Tarvik::IHostWindow* hostWindow);
    // Emits willBeRemoved first.
    ~ZuMox3Window() override;

    // Hands the request on to the host window, when there is one.
    void forwardToHost(std::int32_t request) override;

    // The wrapped host window.
    Tarvik::IHostWindow* hostWindow() const { return m_hostWindow; }

signals:
    void willBeRemoved(ZuMox3Window* window);

private:
    Tarvik::IHostWindow* m_hostWindow;
};
