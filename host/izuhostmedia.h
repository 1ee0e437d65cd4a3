#pragma once

#include "host/izuhostbase.h"

#include <cstdint>

// One piece of host media (audio clip, audio event, MIDI part) as the
// module sees it. The media mirrors give it the rest of its operations.
class IZuHostMedia : public IZuHostBase
{
public:
    // 0x20 audio clip, 0x40 audio event, 0x80 MIDI part.
    virtual int mediaKind() = 0;
    // 0: none assigned yet.
    virtual std::int64_t mediaId() = 0;

    static constexpr int kAudioClip = 0x20;
    static constexpr int kAudioEvent = 0x40;
    static constexpr int kMidiPart = 0x80;

protected:
    ~IZuHostMedia() = default;
};
