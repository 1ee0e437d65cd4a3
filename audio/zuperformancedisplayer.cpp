#include "audio/zuperformancedisplayer.h"

#include "audio/driver/zuaudiosys.h"
#include "framework/zuutilities.h"

#include <cmath>

namespace {

constexpr int kSeriesLength = 8;
constexpr double kNsPerSecond = 1e9;

// Audio thread: duration of one block of the audio system, 0 while no
// audio system or no driver reports a block size and a rate.
double blockDurationNs()
{
    ZuAudioSys* audio = ZuAudioSys::instance();
    if (!audio)
        return 0.0;
    const double rate = audio->sampleRate();
    if (!(rate > 0.0))
        return 0.0;
    return double(audio->blockSize()) / rate * kNsPerSecond;
}

} // namespace

ZuPerformanceDisplayer::ZuPerformanceDisplayer(ZuObject* owner)
    : ZuSingleton(QStringLiteral("ZuPerformanceDisplayer"), owner)
{
}

// Audio thread.
void ZuPerformanceDisplayer::startMeasurement()
{
    startMeasurement(currentTimeNs());
}

// Audio thread.
void ZuPerformanceDisplayer::stopMeasurement()
{
    const double nowNs = currentTimeNs();
    // The block duration is read only when a series ends.
    stopMeasurement(nowNs, m_measurementCount + 1 < kSeriesLength ? 0.0 : blockDurationNs());
}

// Audio thread.
void ZuPerformanceDisplayer::startMeasurement(double nowNs)
{
    m_startNs = nowNs;
}

// Audio thread.
void ZuPerformanceDisplayer::stopMeasurement(double nowNs, double blockNs)
{
    ++m_measurementCount;
    m_stopNs = nowNs;
    m_durationSumNs += nowNs - m_startNs;
    if (m_measurementCount < kSeriesLength)
        return;

    const double average = m_durationSumNs / kSeriesLength;
    m_measurementCount = 0;
    m_durationSumNs = 0.0;
    // Without an open driver there is no block duration to relate to; the
    // last load stays rather than becoming infinite or undefined.
    if (!(blockNs > 0.0) || !std::isfinite(blockNs))
        return;
    const double load = average / blockNs;
    m_load.store(load > 1.0 ? 1.0 : (load > 0.0 ? load : 0.0), std::memory_order_relaxed);
}
