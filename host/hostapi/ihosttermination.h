#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

// Told when a plug-in instance of the host ends.
class IHostTermination : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostTermination;

    virtual tresult reserved4() = 0; // 4
    // 5: the object is the host's business; the module passes null.
    virtual tresult instanceTerminating(FUnknown* object) = 0;

protected:
    ~IHostTermination() = default;
};

} // namespace Tarvik
