#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

// An object that is told about changes of the objects it depends on.
class IDependent : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IDependent;

    // The changed object (its identity) and the sender's message code.
    virtual void notifyChange(FUnknown* changedObject, std::int32_t message) = 0;

protected:
    ~IDependent() = default;
};

} // namespace Tarvik
