#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"
#include "framework/sdkbase/viewrect.h"

namespace Tarvik {

class IPlugView;

// The controller of a plug-in instance inside the host: the host's windows
// take their views from it.
class IPlugController : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IPlugController;

    virtual tresult reserved4() = 0; // 4
    virtual tresult reserved5() = 0; // 5

protected:
    ~IPlugController() = default;
};

// Builds the views a host window asks for by name.
class IViewBuilder : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IViewBuilder;

    // 4: a new view of that 8-bit name in *view (one reference, the host's)
    // and kResultOk; kNotImplemented and *view untouched for other names.
    virtual tresult createView(const char* name, ViewRect* rect, IPlugView** view) = 0;

protected:
    ~IViewBuilder() = default;
};

} // namespace Tarvik
