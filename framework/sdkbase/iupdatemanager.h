#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

// Control over the queue of deferred changes.
class IUpdateManager : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IUpdateManager;

    // Drops the queued changes of object.
    virtual tresult discardQueued(FUnknown* object) = 0;
    // Delivers the queued changes of object, or all of them for null.
    virtual tresult deliverQueued(FUnknown* object) = 0;

protected:
    ~IUpdateManager() = default;
};

} // namespace Tarvik
