#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"
#include "framework/sdkbase/iplugframe.h"
#include "framework/sdkbase/viewrect.h"

namespace Tarvik {

// A plug-in's editor view as the host drives it.
class IPlugView : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IPlugView;

    // Whether the view can live in a parent window of the platform type.
    virtual tresult supportsPlatformType(FIDString type) = 0;
    // Attaching to and removing from the host's parent window.
    virtual tresult attached(void* parent, FIDString type) = 0;
    virtual tresult removed() = 0;
    // Input.
    virtual tresult wheel(float distance) = 0;
    virtual tresult keyDown(char16_t key, std::int16_t keyCode, std::int16_t modifiers) = 0;
    virtual tresult keyUp(char16_t key, std::int16_t keyCode, std::int16_t modifiers) = 0;
    // Size.
    virtual tresult getRect(ViewRect* rect) = 0;
    virtual tresult setRect(ViewRect* rect) = 0;
    virtual tresult focusChanged(bool focused) = 0;
    virtual tresult setHostFrame(IPlugFrame* frame) = 0;
    virtual tresult sizeChangeAllowed() = 0;
    virtual tresult constrainSize(ViewRect* rect) = 0;

protected:
    ~IPlugView() = default;
};

} // namespace Tarvik
