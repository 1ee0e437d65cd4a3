#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

// The host's services, asked of the context a host hands to a plug-in.
class IHostServices : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostServices;

protected:
    ~IHostServices() = default;
};

} // namespace Tarvik
