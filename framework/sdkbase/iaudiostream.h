#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

class IAudioStreamAccessor;

// A stream of audio a host can read: its format and the readers it hands
// out. The slots without a name have no effect in the module's stream.
class IAudioStream : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IAudioStream;

    virtual tresult reserved4() = 0; // 4
    virtual tresult reserved5() = 0; // 5
    // 6: bytes of one interleaved frame.
    virtual std::int32_t bytesPerFrame() = 0;
    virtual tresult reserved7() = 0; // 7
    // 8
    virtual std::int32_t channelCount() = 0;
    // 9
    virtual float sampleRate() = 0;
    // 10: frames, or the largest number for an unbounded stream.
    virtual std::int64_t lengthInFrames() = 0;
    // 11: a constant the host gives a meaning to.
    virtual std::int32_t reservedConstant11() = 0;
    // 12
    virtual std::int32_t bitsPerSample() = 0;
    // 13: the rate again.
    virtual float frameRate() = 0;
    // 14: a new reader with one reference, the caller's.
    virtual IAudioStreamAccessor* createAccessor() = 0;

protected:
    ~IAudioStream() = default;
};

} // namespace Tarvik
