#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

// The talkback channels of the host's control room.
class IHostTalkback : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostTalkback;

    virtual std::int32_t countTalkbackChannels() = 0;              // 4
    virtual tresult addTalkbackChannel(const char16_t* name) = 0;  // 5: UTF-16 name

protected:
    ~IHostTalkback() = default;
};

} // namespace Tarvik
