#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

// The routing links of a mixer channel to other channels.
class IHostLink : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostLink;

    // 4: kResultOk when this channel feeds the other node.
    virtual tresult linksTo(FUnknown* other) = 0;
    // 5: whether the other node feeds into this channel.
    virtual bool isFedBy(FUnknown* other) = 0;

protected:
    ~IHostLink() = default;
};

} // namespace Tarvik
