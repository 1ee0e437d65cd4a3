#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

// Registered with the host's device manager; told when the host's devices
// change.
class IDeviceDependent : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IDeviceDependent;

    // 4: the changed device (may be null) and the host's message.
    virtual void devicesChanged(FUnknown* device, std::int32_t message) = 0;

protected:
    ~IDeviceDependent() = default;
};

} // namespace Tarvik
