#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

namespace Video {
class IVideoCallback;
}

// The video interface of a video player channel's host node; the callback
// registration is asked of it by query.
class IHostVideo : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostVideo;

protected:
    ~IHostVideo() = default;
};

// Registers the callbacks that receive the channel's frames; the host
// holds a reference to each registered callback.
class IHostVideoCallbackRegistration : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostVideoCallbackRegistration;

    virtual tresult addCallback(Video::IVideoCallback* callback) = 0;    // 4
    virtual tresult removeCallback(Video::IVideoCallback* callback) = 0; // 5

protected:
    ~IHostVideoCallbackRegistration() = default;
};

} // namespace Tarvik
