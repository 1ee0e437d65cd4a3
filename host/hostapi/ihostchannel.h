#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

// A mixer channel of the host (or one of its sub-objects, such as an
// instrument slot): named parameters and sub-objects by index.
class IHostChannel : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostChannel;

    // 4: the parameter of the 8-bit name (it answers IHostValue), with a
    // reference, or null.
    virtual FUnknown* findParameter(FIDString name) = 0;
    virtual std::int32_t countSubObjects() = 0;             // 5
    // 6: without a reference; null out of range.
    virtual FUnknown* subObject(std::int32_t index) = 0;
    // 7: the sub-object's 8-bit class name ("Slot"), owned by the host.
    virtual FIDString subObjectClass(std::int32_t index) = 0;

protected:
    ~IHostChannel() = default;
};

} // namespace Tarvik
