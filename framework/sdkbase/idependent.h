#pragma once

#include "framework/sdkbase/funknown.h"

namespace Tarvik {

// An object that is told about changes of the objects it depends on.
class IDependent : public FUnknown
{
public:
    static constexpr TUID iid =
        makeTuid(0xF52B7AAE, 0xDE72, 0x416D, 0x8A, 0xF1, 0x8A, 0xCE, 0x9D, 0xD7, 0xBD, 0x5E);

    // The changed object (its identity) and the sender's message code.
    virtual void notifyChange(FUnknown* changedObject, std::int32_t message) = 0;

protected:
    ~IDependent() = default;
};

} // namespace Tarvik
