#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

// The host's transport as the transport device follows it: its readings.
// Followers register through the transport-state interface.
class IHostTransport : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostTransport;

    virtual double currentPosition() = 0; // 4: seconds
    virtual bool recordState() = 0;       // 5: the host records
    virtual bool transportFlag() = 0;     // 6: a further state flag of the host's

protected:
    ~IHostTransport() = default;
};

} // namespace Tarvik
