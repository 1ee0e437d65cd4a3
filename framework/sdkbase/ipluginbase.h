#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

// The first two operations of a plug-in's parts: set-up with the host's
// context and the end before the last release.
class IPluginBase : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IPluginBase;

    // 4: the context (the host application, or null) stays borrowed;
    // kResultOk when the part is ready.
    virtual tresult initialize(FUnknown* context) = 0;
    // 5
    virtual tresult terminate() = 0;

protected:
    ~IPluginBase() = default;
};

} // namespace Tarvik
