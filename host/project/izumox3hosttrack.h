#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

// The Mox side of a track mirror: its host track object.
class IZuMox3HostTrack : public Tarvik::FUnknown
{
public:
    static constexpr Tarvik::TUID iid = Tarvik::Iid::IZuMox3HostTrack;

    // The host track object (no reference added; null for the root folder).
    virtual Tarvik::FUnknown* hostTrack() = 0;

protected:
    ~IZuMox3HostTrack() = default;
};
