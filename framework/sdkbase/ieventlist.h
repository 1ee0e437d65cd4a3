#pragma once

#include "framework/sdkbase/event.h"
#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {
namespace Mox {

// A list of events handed between host and plug-in.
class IEventList : public FUnknown
{
public:
    static constexpr TUID iid = Iid::Mox::IEventList;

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
