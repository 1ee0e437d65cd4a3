#pragma once

#include "framework/sdkbase/funknown.h"

namespace Tarvik {

class ICloseWindowNotification;

// A window the host built for the module from a window template.
class IHostWindow : public FUnknown
{
public:
    // 4: readies the window's views before it is shown.
    virtual tresult prepare() = 0;
    virtual tresult reserved5() = 0; // 5
    // 6: shows (1) or hides (0) the window.
    virtual tresult show(std::int32_t visible) = 0;
    virtual tresult reserved7() = 0;  // 7
    virtual tresult reserved8() = 0;  // 8
    virtual tresult reserved9() = 0;  // 9
    virtual tresult reserved10() = 0; // 10
    virtual tresult reserved11() = 0; // 11
    virtual tresult reserved12() = 0; // 12
    // 13: who is told when the window closes (not held; null for nobody).
    virtual tresult setCloseNotification(ICloseWindowNotification* notification) = 0;
    // 14: carries out one request of the module on the host window.
    virtual tresult forward(std::int32_t request) = 0;

protected:
    ~IHostWindow() = default;
};

} // namespace Tarvik
