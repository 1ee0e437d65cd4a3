#pragma once

#include "framework/zuobject.h"
#include "framework/zusingleton.h"

#include <atomic>

// Measures the load of the audio processing: the average time of eight
// processed blocks relative to the duration of one block.
class ZuPerformanceDisplayer : public ZuSingleton<ZuPerformanceDisplayer, ZuObject>
{
public:
    explicit ZuPerformanceDisplayer(ZuObject* owner);

    // Audio thread: a block begins.
    void startMeasurement();
    // Audio thread: a block ends; every eighth call updates the load from
    // the audio system's block duration.
    void stopMeasurement();

    // Audio thread: the same with the clock reading and, for the series'
    // end, the block duration given by the caller (both in nanoseconds).
    void startMeasurement(double nowNs);
    void stopMeasurement(double nowNs, double blockNs);

    // Load of the last complete series, 0 to 1; any thread.
    double load() const { return m_load.load(std::memory_order_relaxed); }
    // Measurements in the current series, 0 to 7.
    int measurementCount() const { return m_measurementCount; }

private:
    double m_startNs = 0.0;
    double m_stopNs = 0.0;
    double m_durationSumNs = 0.0;
    std::atomic<double> m_load{0.0};
    int m_measurementCount = 0;
};
