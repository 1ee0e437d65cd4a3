#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"
#include "plugins/host/imessage.h"

namespace Tarvik {
namespace Mox {

// One end of the message channel between a plug-in's component and its
// edit controller.
class IConnectionPoint : public FUnknown
{
public:
    static constexpr TUID iid = Iid::Mox::IConnectionPoint;

    // 4, 5: the other end (borrowed).
    virtual tresult connect(IConnectionPoint* other) = 0;
    virtual tresult disconnect(IConnectionPoint* other) = 0;
    // 6: delivers a message, at once, on the caller's thread.
    virtual tresult notify(IMessage* message) = 0;

protected:
    ~IConnectionPoint() = default;
};

} // namespace Mox
} // namespace Tarvik
