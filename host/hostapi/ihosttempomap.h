#pragma once

#include "framework/sdkbase/funknown.h"

namespace Tarvik {

// The tempo map of a host project (no id: handed out by the project).
class IHostTempoMap : public FUnknown
{
public:
    virtual tresult reserved4() = 0; // 4
    // 5: beats per minute at a musical position.
    virtual double tempoAt(double position) = 0;
    // 6: the musical position of a time in seconds.
    virtual double positionOf(double seconds) = 0;

protected:
    ~IHostTempoMap() = default;
};

} // namespace Tarvik
