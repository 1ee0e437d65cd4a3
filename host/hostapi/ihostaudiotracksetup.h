#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

// Set-up of a new host audio track.
class IHostAudioTrackSetup : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostAudioTrackSetup;

    // 4: the track's channel format, passed unchanged (2: stereo).
    virtual tresult setChannelFormat(std::uint32_t format) = 0;

protected:
    ~IHostAudioTrackSetup() = default;
};

} // namespace Tarvik
