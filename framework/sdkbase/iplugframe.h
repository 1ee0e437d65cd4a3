#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"
#include "framework/sdkbase/viewrect.h"

namespace Tarvik {

class IPlugView;

// The host's frame around a plug-in view, through which the view asks for a
// new size.
class IPlugFrame : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IPlugFrame;

    // 4: the view asks to be resized to the rectangle's width and height;
    // kResultOk when the host did.
    virtual tresult requestResize(IPlugView* view, ViewRect* rect) = 0;

protected:
    ~IPlugFrame() = default;
};

} // namespace Tarvik
