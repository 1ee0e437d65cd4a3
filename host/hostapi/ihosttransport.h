#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

// The host's transport as the transport device follows it. The root only
// hands it over; the device names the operations it calls.
class IHostTransport : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostTransport;

protected:
    ~IHostTransport() = default;
};

} // namespace Tarvik
