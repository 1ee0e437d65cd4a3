#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

class IAudioStream;

// The host's pulling of a plug-in's audio stream: the plug-in asks it to
// start reading a stream and to stop.
class IHostAudioStreamService : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostAudioStreamService;

    // 4: start pulling the stream (borrowed; the host holds a reference of
    // its own while it pulls). The module passes 0, all bits set and false;
    // their meaning is the host's.
    virtual tresult startPulling(IAudioStream* stream, std::int32_t value, std::int32_t mask, bool flag) = 0;
    // 5
    virtual tresult stopPulling() = 0;

protected:
    ~IHostAudioStreamService() = default;
};

} // namespace Tarvik
