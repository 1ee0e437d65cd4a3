#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

class IHostValue;

// Finds the host's top-level objects ("MOX Mixer", "MOX Control Room").
class IHostObjectTree : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostObjectTree;

    virtual tresult reserved4() = 0; // 4
    virtual tresult reserved5() = 0; // 5
    virtual tresult reserved6() = 0; // 6
    // 7: the object of the 8-bit name, with a reference, or null; the module
    // passes 0 as second argument.
    virtual IHostValue* findObject(FIDString name, std::int32_t flags) = 0;

protected:
    ~IHostObjectTree() = default;
};

} // namespace Tarvik
