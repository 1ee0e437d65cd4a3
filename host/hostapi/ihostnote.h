#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

// A note inside a host MIDI part; its timing is the event object's.
// Channels count from 0.
class IHostNote : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostNote;

    // 4
    virtual std::int32_t channel() = 0;
    // 5
    virtual void setChannel(std::int32_t channel) = 0;
    // 6
    virtual std::int32_t pitch() = 0;
    // 7
    virtual void setPitch(std::int32_t pitch) = 0;
    // 8
    virtual std::int32_t velocity() = 0;
    // 9
    virtual void setVelocity(std::int32_t velocity) = 0;
    // 10
    virtual void setReleaseVelocity(std::int32_t velocity) = 0;

protected:
    ~IHostNote() = default;
};

} // namespace Tarvik
