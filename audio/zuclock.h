#pragma once

#include <QtGlobal>

// Time source of the transport. This inert default stays at 0 and runs at
// 48000 Hz; ZuAudioClock follows an audio stream.
class ZuClock
{
public:
    ZuClock() = default;
    virtual ~ZuClock();

    // Sets the time; ZuAudioClock freezes at its current time for -1000 or less.
    virtual double setTime(double seconds);
    // Runs from the given stream time; answers the stream sample position of it.
    virtual qint64 startRunning(double streamSeconds);
    // Clock time at a stream time, -1 for now.
    virtual double time(double streamSeconds = -1);
    virtual qint64 clockSamplePosition();
    virtual double sampleRate();
    // The time stamp of the current block, in seconds; 0 here.
    virtual double timeValue();

    // Resynchronisation to a position the clock is told.
    virtual void syncSamples(qint64 position);
    virtual void syncTime(double seconds);

    // The stream behind the clock.
    virtual double streamTime();
    virtual double streamSamples();
    virtual void setSampleOffset(double samples);

    static constexpr double kDefaultSampleRate = 48000.0;
    // setTime at or below this freezes a running clock where it is.
    static constexpr double kFreeze = -1000.0;

private:
    Q_DISABLE_COPY(ZuClock)
};
