#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

// Channel creation and removal of the host's control room object.
class IHostControlRoomChannel : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostControlRoomChannel;

    // 4: a new channel of the type with a UTF-16 name; its host node (no
    // reference: the host owns it), or null.
    virtual FUnknown* createChannel(const char16_t* name, std::int32_t type) = 0;
    // 5: removes the channel of the host node; kResultOk when it did.
    virtual tresult removeChannel(FUnknown* hostNode) = 0;

protected:
    ~IHostControlRoomChannel() = default;
};

} // namespace Tarvik
