#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

// The switches of a host track ("lock", "permanentLock").
class IHostTrackSwitch : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostTrackSwitch;

    // 4: sets the switch of the 8-bit key.
    virtual tresult setSwitch(FIDString key, bool on) = 0;

protected:
    ~IHostTrackSwitch() = default;
};

} // namespace Tarvik
