#pragma once

#include "audio/zuclock.h"

#include <atomic>

// The transport's frame count, set by the test before every block; any
// thread may read it.
class ZuTestBlockClock : public ZuClock
{
public:
    static constexpr double kRate = 48000.0;

    double setTime(double seconds) override
    {
        frames.store(qint64(seconds * kRate));
        return kFreeze;
    }
    qint64 startRunning(double) override { return frames.load(); }
    double time(double) override { return double(frames.load()) / kRate; }
    qint64 clockSamplePosition() override { return frames.load(); }
    double sampleRate() override { return kRate; }

    std::atomic<qint64> frames{0};
};
