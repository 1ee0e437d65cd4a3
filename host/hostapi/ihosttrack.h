#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

// A track of the host's track list.
class IHostTrack : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostTrack;

    // 4: the track's mixer channel (it answers IHostChannel), without a
    // reference; null when the track has none.
    virtual FUnknown* channel() = 0;

protected:
    ~IHostTrack() = default;
};

} // namespace Tarvik
