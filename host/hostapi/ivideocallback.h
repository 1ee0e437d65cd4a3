#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {
namespace Video {

// One video frame as the host hands it over; valid only during the call
// that passes it. No reference counting.
class IVideoFrame
{
public:
    // The frame's size pair.
    virtual void getSize(std::int32_t& first, std::int32_t& second) = 0;
    // The integer the host reports beside the data.
    virtual std::int32_t dataSize() = 0;
    // The frame's data, owned by the host.
    virtual void* data() = 0;

protected:
    ~IVideoFrame() = default;
};

// Receives the frames of a video player channel.
class IVideoCallback : public FUnknown
{
public:
    static constexpr TUID iid = Iid::Video::IVideoCallback;

    // 4: frame may be null; time in seconds.
    virtual void videoFrame(IVideoFrame* frame, double time) = 0;

protected:
    ~IVideoCallback() = default;
};

} // namespace Video
} // namespace Tarvik
