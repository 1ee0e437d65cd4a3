#pragma once

#include "framework/sdkbase/funknown.h"

namespace Tarvik {

// Control over the queue of deferred changes.
class IUpdateManager : public FUnknown
{
public:
    static constexpr TUID iid =
        makeTuid(0x030B780C, 0xD6E6, 0x418D, 0x8C, 0xE0, 0x0B, 0xC2, 0x09, 0xC8, 0x34, 0xD4);

    // Drops the queued changes of object.
    virtual tresult discardQueued(FUnknown* object) = 0;
    // Delivers the queued changes of object, or all of them for null.
    virtual tresult deliverQueued(FUnknown* object) = 0;

protected:
    ~IUpdateManager() = default;
};

} // namespace Tarvik
