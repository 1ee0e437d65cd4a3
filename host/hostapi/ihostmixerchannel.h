#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

class IHostBusArrangement;
class IHostSpeakerArrangement;

// Channel creation and removal of the host's mixer object.
class IHostMixerChannel : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostMixerChannel;

    // 4: a new channel of the type with a UTF-16 name, a Latin-1 text and
    // the speakers of the arrangement object; the new channel's bus object
    // (no reference: the host owns it), or null.
    virtual IHostBusArrangement* createChannel(std::int32_t type, const char16_t* name, const char* text,
                                               IHostSpeakerArrangement* arrangement) = 0;
    // 5: removes the channel of the host node; kResultOk when it did.
    virtual tresult removeChannel(FUnknown* hostNode) = 0;

protected:
    ~IHostMixerChannel() = default;
};

} // namespace Tarvik
