#pragma once

#include "framework/sdkbase/funknown.h"

namespace Tarvik {

// The waveform image of a host clip, as the clip reports it (not counted
// by its holders).
class IHostAudioImage : public FUnknown
{
public:
    // 4: true when the image has to be updated.
    virtual bool needsUpdate() = 0;
    // 5: updates the image.
    virtual void update() = 0;

protected:
    ~IHostAudioImage() = default;
};

} // namespace Tarvik
