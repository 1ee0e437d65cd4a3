#pragma once

#include "audio/driver/zusequenced.h"

// The sample position and the time of the latest driver block, published
// by the audio thread as one pair: a reader never gets the position of one
// block with the time of another. One writer at a time; readers on any
// thread; no lock, no allocation.
class ZuBlockTime
{
public:
    // Audio thread, or while no block runs.
    void publish(double samplePosition, double systemTimeNs) { m_pair.publish({samplePosition, systemTimeNs}); }

    // Audio thread: moves both on by one block of frames at the rate (the
    // time only when the rate is above 0).
    void advance(double frames, double rate)
    {
        Pair pair = m_pair.load();
        pair.samplePosition += frames;
        if (rate > 0)
            pair.systemTimeNs += frames * kNanosecondsPerSecond / rate;
        m_pair.publish(pair);
    }

    // Any thread: both values of one publish.
    void read(double* samplePosition, double* systemTimeNs) const
    {
        const Pair pair = m_pair.load();
        *samplePosition = pair.samplePosition;
        *systemTimeNs = pair.systemTimeNs;
    }

    // Any thread: one value of the latest publish.
    double samplePosition() const { return m_pair.load().samplePosition; }
    double systemTimeNs() const { return m_pair.load().systemTimeNs; }

private:
    static constexpr double kNanosecondsPerSecond = 1e9;

    struct Pair
    {
        double samplePosition = 0.0;
        double systemTimeNs = 0.0;
    };
    ZuSequenced<Pair> m_pair;
};
