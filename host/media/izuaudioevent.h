#pragma once

#include <QString>

#include <cstdint>

// What the audio engine asks of an audio event.
class IZuAudioEvent
{
public:
    virtual std::int32_t eventValue() = 0;
    virtual QString filePath() = 0;

protected:
    ~IZuAudioEvent() = default;
};
