#pragma once

#include "framework/sdkbase/interfaceids.h"
#include "framework/sdkbase/ipluginbase.h"
#include "framework/sdkbase/iplugview.h"

namespace Tarvik {
namespace Mox {

// The editing half of a plug-in: parameters and its editor.
class IPlugEditController : public IPluginBase
{
public:
    static constexpr TUID iid = Iid::Mox::IPlugEditController;

    // 6 to 17: not called.
    virtual tresult reserved1() = 0;
    virtual tresult reserved2() = 0;
    virtual tresult reserved3() = 0;
    virtual tresult reserved4() = 0;
    virtual tresult reserved5() = 0;
    virtual tresult reserved6() = 0;
    virtual tresult reserved7() = 0;
    virtual tresult reserved8() = 0;
    virtual tresult reserved9() = 0;
    virtual tresult reserved10() = 0;
    virtual tresult reserved11() = 0;
    virtual tresult reserved12() = 0;
    // 18: a new view of that name ("editor") with one reference, or null.
    virtual IPlugView* createView(FIDString name) = 0;

protected:
    ~IPlugEditController() = default;
};

} // namespace Mox
} // namespace Tarvik
