#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

class IDeviceDependent;

// The host's devices service; dependents are not held.
class IHostDeviceManager : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostDeviceManager;

    virtual tresult addDependent(IDeviceDependent* dependent) = 0;    // 4
    virtual tresult removeDependent(IDeviceDependent* dependent) = 0; // 5

protected:
    ~IHostDeviceManager() = default;
};

} // namespace Tarvik
