// The load is the average time of eight measured blocks relative to the
// duration of one block, kept between 0 and 1.
#include "audio/driver/zuaudiosys.h"
#include "audio/zuperformancedisplayer.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Times are in nanoseconds; the blocks in the first test last 2 ms.
constexpr double kMs = 1e6;
constexpr double kBlockNs = 2 * kMs;
// Differs from the 0, 0.5 and 1 that the rows can produce, so a load that was kept cannot be
// mistaken for one newly set.
constexpr double kPrimedLoad = 0.25;

// Measures `count` blocks of `durationNs` each and ends the series with
// the given block duration.
void measure(ZuPerformanceDisplayer& displayer, int count, double durationNs, double blockNs)
{
    // Starts well above zero, so the clock stays positive even when a duration is negative.
    double now = 1000 * kMs;
    for (int i = 0; i < count; ++i) {
        displayer.startMeasurement(now);
        now += durationNs;
        displayer.stopMeasurement(now, blockNs);
        // The pause between blocks lies outside start and stop and must not count towards the
        // load.
        now += kMs;
    }
}

TEST(PerformanceDisplayer, LoadOfASeriesOfEightBlocks)
{
    // pending is the number of blocks measured since the last full series.
    struct Case {
        const char* name;
        int count;
        double durationNs;
        double blockNs;
        double load;
        int pending;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Eight blocks of 1 ms average 1 ms, half of the 2 ms block; 3 ms would give 1.5 and is cut to
    // 1. With an unusable block time the series still ends, so pending is 0 although the load
    // stays.
    const Case cases[] = {
        {"seven blocks leave the load", 7, 1 * kMs, kBlockNs, kPrimedLoad, 7},
        {"the eighth sets it", 8, 1 * kMs, kBlockNs, 0.5, 0},
        {"longer than a block is full load", 8, 3 * kMs, kBlockNs, 1.0, 0},
        {"a clock that went back is no load", 8, -1 * kMs, kBlockNs, 0.0, 0},
        {"no block time keeps the load", 8, 1 * kMs, 0.0, kPrimedLoad, 0},
        {"a negative block time keeps the load", 8, 1 * kMs, -kBlockNs, kPrimedLoad, 0},
        {"an endless block time keeps the load", 8, 1 * kMs, inf, kPrimedLoad, 0},
        {"an undefined block time keeps the load", 8, 1 * kMs, nan, kPrimedLoad, 0},
        {"a ninth starts a new series", 9, 1 * kMs, kBlockNs, 0.5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZuPerformanceDisplayer displayer(nullptr);
        // Eight blocks of 0.5 ms bring the load to 0.25 and leave the count at zero for the row's
        // own series.
        measure(displayer, 8, kBlockNs * kPrimedLoad, kBlockNs);
        ASSERT_DOUBLE_EQ(displayer.load(), kPrimedLoad);

        measure(displayer, c.count, c.durationNs, c.blockNs);
        EXPECT_DOUBLE_EQ(displayer.load(), c.load);
        EXPECT_EQ(displayer.measurementCount(), c.pending);
    }
}

TEST(PerformanceDisplayer, TakesTheBlockDurationFromTheAudioSystem)
{
    constexpr int kBlockFrames = 512;
    constexpr double kRate = 48000.0;
    struct Case {
        const char* name;
        bool audioSystem;
        bool driverValues;
        bool loadSet;
    };
    const Case cases[] = {
        {"no audio system", false, false, false},
        {"an audio system without driver", true, false, false},
        {"an audio system with block size and rate", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The displayer is not given this object; it has to find the audio system by itself.
        ZuAudioSys* audio = c.audioSystem ? new ZuAudioSys(nullptr) : nullptr;
        if (audio && c.driverValues) {
            audio->setFixedBlockSize(kBlockFrames);
            audio->setSampleRate(kRate);
        }
        ZuPerformanceDisplayer displayer(nullptr);
        for (int i = 0; i < 8; ++i) {
            // Without arguments real time is measured, so only bounds can be checked: an empty
            // measurement takes far less than the 10.67 ms of 512 frames at 48000 Hz.
            displayer.startMeasurement();
            displayer.stopMeasurement();
        }
        EXPECT_EQ(displayer.measurementCount(), 0);
        if (c.loadSet) {
            EXPECT_GT(displayer.load(), 0.0);
            EXPECT_LT(displayer.load(), 1.0);
        } else {
            EXPECT_EQ(displayer.load(), 0.0);
        }
        // Released within the row, so that the next one starts without an audio system left over.
        if (audio)
            audio->release();
    }
}

TEST(PerformanceDisplayer, RegistersAsTheProcessWideInstance)
{
    // Created on the heap because release() ends its life, after which instance() must be null
    // again.
    auto* displayer = new ZuPerformanceDisplayer(nullptr);
    EXPECT_EQ(ZuPerformanceDisplayer::instance(), displayer);
    EXPECT_EQ(displayer->name(), "ZuPerformanceDisplayer");
    displayer->release();
    EXPECT_EQ(ZuPerformanceDisplayer::instance(), nullptr);
}

} // namespace
