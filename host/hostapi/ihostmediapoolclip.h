#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

class IHostAudioImage;

// A clip of the host's media pool: its audio file, tempo and image.
class IHostMediaPoolClip : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostMediaPoolClip;

    // 4: the clip's audio file (it answers IHostPath), without a reference,
    // or null.
    virtual FUnknown* file() = 0;
    // 5: makes the file the clip's; kResultOk on success.
    virtual tresult setFile(FUnknown* file) = 0;
    // 6
    virtual double tempo() = 0;
    // 7
    virtual void setTempo(double tempo) = 0;
    // 8: the clip's current image, or null.
    virtual IHostAudioImage* image() = 0;

protected:
    ~IHostMediaPoolClip() = default;
};

} // namespace Tarvik
