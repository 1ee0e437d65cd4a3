#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

// The host's services, asked of the context a host hands to a plug-in.
class IHostServices : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostServices;

    // 4: a service of the host, or a new object, by interface id: stores it
    // in *obj with one reference for the caller and answers kResultOk, or
    // stores null and answers a failure.
    virtual tresult getService(const TUID& iid, void** obj) = 0;

protected:
    ~IHostServices() = default;
};

} // namespace Tarvik
