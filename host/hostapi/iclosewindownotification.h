#pragma once

namespace Tarvik {

class IHostWindow;

// Told when a host window closes; no reference counting.
class ICloseWindowNotification
{
public:
    virtual void windowClosed(IHostWindow* window) = 0;

protected:
    ~ICloseWindowNotification() = default;
};

} // namespace Tarvik
