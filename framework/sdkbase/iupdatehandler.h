#pragma once

#include "framework/sdkbase/idependent.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

// Registry of dependents and delivery of change notifications to them.
class IUpdateHandler : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IUpdateHandler;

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
