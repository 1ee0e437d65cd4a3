#pragma once

#include "framework/sdkbase/idependent.h"

namespace Tarvik {

// Registry of dependents and delivery of change notifications to them.
class IUpdateHandler : public FUnknown
{
public:
    static constexpr TUID iid =
        makeTuid(0xF5246D56, 0x8654, 0x4D60, 0xB0, 0x26, 0xAF, 0xB5, 0x7B, 0x69, 0x7B, 0x37);

    // Makes dependent follow the changes of object.
    virtual tresult registerDependent(FUnknown* object, IDependent* dependent) = 0;
    // Stops dependent following object; a null object means every object,
    // a null dependent every dependent of the object.
    virtual tresult unregisterDependent(FUnknown* object, IDependent* dependent) = 0;
    // Tells the dependents of object at once.
    virtual tresult notifyDependents(FUnknown* object, std::int32_t message) = 0;
    // Queues the change for a later delivery.
    virtual tresult queueNotification(FUnknown* object, std::int32_t message) = 0;

protected:
    ~IUpdateHandler() = default;
};

} // namespace Tarvik
