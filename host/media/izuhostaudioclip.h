#pragma once

#include "host/media/izuhostmedia.h"

// An audio clip of the host: the media and its tempo.
class IZuHostAudioClip : public IZuHostMedia
{
public:
    // 120 without a host clip.
    virtual double tempo() = 0;
    virtual void setTempo(double tempo) = 0;

protected:
    ~IZuHostAudioClip() = default;
};
