#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

// The choices of a host parameter (insert slots, instruments); a choice is
// made by setting the parameter to the choice's value.
class IHostChoiceList : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostChoiceList;

    virtual std::int32_t countChoices() = 0;                // 4
    // 5: zero-terminated, owned by the host; null out of range.
    virtual const char16_t* choiceText(std::int32_t index) = 0;
    virtual double choiceValue(std::int32_t index) = 0;     // 6

protected:
    ~IHostChoiceList() = default;
};

} // namespace Tarvik
