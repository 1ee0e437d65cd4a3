/*
 * Gives the neutral clock, whose readings stay 0. syncSamples converts to seconds and goes through
 * syncTime to setTime, so overriding setTime is enough to receive both.
 */
#include "audio/zuclock.h"

ZuClock::~ZuClock() = default;

double ZuClock::setTime(double)
{
    return 0.0;
}

qint64 ZuClock::startRunning(double)
{
    return 0;
}

double ZuClock::time(double)
{
    return 0.0;
}

qint64 ZuClock::clockSamplePosition()
{
    return 0;
}

double ZuClock::timeValue()
{
    return 0.0;
}

double ZuClock::sampleRate()
{
    return kDefaultSampleRate;
}

void ZuClock::syncSamples(qint64 position)
{
    // At the default rate, 96000 samples become 2.0 seconds.
    syncTime(double(position) / sampleRate());
}

void ZuClock::syncTime(double seconds)
{
    setTime(seconds);
}

double ZuClock::streamTime()
{
    return 0.0;
}

double ZuClock::streamSamples()
{
    return 0.0;
}

void ZuClock::setSampleOffset(double)
{
}
