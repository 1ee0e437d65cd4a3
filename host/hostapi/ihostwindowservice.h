#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

class IHostWindow;
class IPlugController;

// The host's windows made from window templates.
class IHostWindowService : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostWindowService;

    virtual tresult reserved4() = 0; // 4
    virtual tresult reserved5() = 0; // 5
    virtual tresult reserved6() = 0; // 6
    // 7: registers a window template (zero-terminated UTF-8 XML).
    virtual tresult registerTemplate(const char* text) = 0;
    virtual tresult reserved8() = 0; // 8
    // 9: opens the window of a registered template by its UTF-8 name; its
    // views come from the view source (may be null). *window is the host's,
    // handed out without a reference.
    virtual tresult openWindow(const char* name, IPlugController* viewSource, IHostWindow** window) = 0;

protected:
    ~IHostWindowService() = default;
};

} // namespace Tarvik
