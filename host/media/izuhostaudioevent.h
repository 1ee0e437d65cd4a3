#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

#include <QString>

class IZuHostAudioClip;

// An audio event mirror as the host and other parts reach it through the
// event's dependent interface.
class IZuHostAudioEvent : public Tarvik::FUnknown
{
public:
    static constexpr Tarvik::TUID iid = Tarvik::Iid::IZuHostAudioEvent;

    virtual double startTime() = 0;
    virtual double endTime() = 0;
    // The clip mirror, or null.
    virtual IZuHostAudioClip* audioClip() = 0;
    virtual QString name() = 0;

protected:
    ~IZuHostAudioEvent() = default;
};
