#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

// An audio event of the host's arrangement: the clip it plays and its
// placement.
class IHostAudioEvent : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostAudioEvent;

    // 4: the host clip the event plays (it answers IHostMediaPoolClip),
    // without a reference, or null.
    virtual FUnknown* clip() = 0;
    // 5: places a new event in the track context with the clip, within the
    // edit hook; kResultOk when the host accepts.
    virtual tresult place(FUnknown* context, FUnknown* clip, FUnknown* edit) = 0;

protected:
    ~IHostAudioEvent() = default;
};

} // namespace Tarvik
