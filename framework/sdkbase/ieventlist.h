#pragma once

#include "framework/sdkbase/event.h"
#include "framework/sdkbase/funknown.h"

namespace Tarvik {
namespace Mox {

// A list of events handed between host and plug-in.
class IEventList : public FUnknown
{
public:
    static constexpr TUID iid =
        makeTuid(0x3A2C4214, 0x3463, 0x49FE, 0xB2, 0xC4, 0xF3, 0x97, 0xB9, 0x69, 0x5A, 0x44);

    // Number of events held.
    virtual std::int32_t eventCount() = 0;
    // Copies the event at index out; kResultFalse outside the list.
    virtual tresult getEvent(std::int32_t index, Event& event) = 0;
    // Copies the event in at the end; kResultFalse when the list is full.
    virtual tresult addEvent(Event& event) = 0;

protected:
    ~IEventList() = default;
};

} // namespace Mox
} // namespace Tarvik
