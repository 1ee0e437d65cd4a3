/*
 * Checks the clock that turns a driver's sample position into playback time, using a fake stream
 * whose position moves only when a test says so. A clock is given a time, started against the
 * stream, and then read back as seconds or samples while the stream runs on. The cases cover
 * stopping, delayed starts, corrections from an outside position, and streams that have no rate.
 * The base clock is tested too, and must ignore every call.
 */
#include "audio/driver/zuabstractaudio.h"
#include "audio/zuaudioclock.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

constexpr double kRate = 48000.0;

// A driver device the test moves by hand.
class FakeStream : public ZuAbstractAudio
{
public:
    FakeStream()
        : ZuAbstractAudio(nullptr)
    {
    }
    double sampleRate() override { return rate; }
    double samplePosition() override { return samples; }
    // In nanoseconds, while the clock's streamTime() is expected in seconds: 5e9 here reads as
    // 5.0.
    double systemTime() override { return nanoseconds; }

    // Moves the stream on by some seconds, samples and time together.
    void run(double seconds)
    {
        samples += seconds * rate;
        nanoseconds += seconds * 1e9;
    }

    double rate = kRate;
    // Both scales start at 2 s, as 96000 / 48000 = 2 and 2e9 ns = 2 s. Starting away from zero
    // shows up a clock that mixes stream time with its own time.
    double samples = 96000.0;
    double nanoseconds = 2e9;
};

TEST(ZuClockTest, InertClockIgnoresEverything)
{
    ZuClock clock;
    clock.setTime(5.0);
    clock.startRunning(1.0);
    clock.syncSamples(480000);
    clock.syncTime(3.0);
    clock.setSampleOffset(10.0);
    EXPECT_EQ(clock.time(-1), 0.0);
    EXPECT_EQ(clock.clockSamplePosition(), 0);
    EXPECT_EQ(clock.sampleRate(), 48000.0);
    EXPECT_EQ(clock.streamTime(), 0.0);
    EXPECT_EQ(clock.streamSamples(), 0.0);
}

TEST(ZuAudioClockTest, StoppedClockHoldsItsTime)
{
    FakeStream stream;
    ZuAudioClock clock(&stream);
    // A clock that isn't running reports kFreeze here instead of a time.
    EXPECT_EQ(clock.setTime(2.5), ZuClock::kFreeze);
    stream.run(3.0);
    EXPECT_EQ(clock.time(-1), 2.5);
    EXPECT_EQ(clock.time(100.0), 2.5);
    // 2.5 s * 48000 = 120000, unmoved by the 3 s the stream ran.
    EXPECT_EQ(clock.clockSamplePosition(), 120000);
    EXPECT_EQ(clock.sampleRate(), kRate);
    EXPECT_DOUBLE_EQ(clock.streamTime(), 5.0);
}

TEST(ZuAudioClockTest, StartsAfterADelayAndFollowsTheStream)
{
    FakeStream stream;
    ZuAudioClock clock(&stream);
    clock.setTime(10.0);
    const qint64 anchor = clock.startRunning(clock.streamTime() + 0.1);
    // The anchor is the stream position at which the clock reaches its set time: 96000 + 4800 =
    // 100800.
    EXPECT_EQ(anchor, qint64(96000 + 0.1 * kRate));

    // The runs add up, so the last row is 1.1 s after the start call. Before the anchor the clock
    // counts up towards 10.0, hence 9.9 in the first row.
    const struct {
        double run;
        double time;
        qint64 samples;
    } steps[] = {
        {0.0, 9.9, 480000 - 4800},
        {0.1, 10.0, 480000},
        {1.0, 11.0, 480000 + 48000},
    };
    for (const auto& s : steps) {
        stream.run(s.run);
        EXPECT_NEAR(clock.time(-1), s.time, 1e-9);
        EXPECT_EQ(clock.clockSamplePosition(), s.samples);
    }
    // A negative start time means now.
    clock.setTime(1.0);
    clock.startRunning(-1);
    stream.run(0.5);
    EXPECT_NEAR(clock.time(-1), 1.5, 1e-9);
}

TEST(ZuAudioClockTest, FreezeStopsAtTheCurrentTime)
{
    FakeStream stream;
    ZuAudioClock clock(&stream);
    clock.setTime(4.0);
    clock.startRunning(-1);
    stream.run(1.5);
    // Passing kFreeze as the time stops the clock and returns where it stopped: 4.0 + 1.5 = 5.5.
    EXPECT_NEAR(clock.setTime(ZuClock::kFreeze), 5.5, 1e-9);
    stream.run(2.0);
    EXPECT_NEAR(clock.time(-1), 5.5, 1e-9);
    // Freezing a stopped clock keeps its time.
    EXPECT_NEAR(clock.setTime(-5000.0), 5.5, 1e-9);
}

TEST(ZuAudioClockTest, SyncSamplesWhileRunning)
{
    // 12000 samples, the largest offset still corrected by moving the anchor; 12001 makes the
    // clock restart.
    const qint64 quarter = qint64(kRate * 0.25);
    struct Case {
        const char* name;
        qint64 offset; // told position less the clock's own
        // An offset of one sample either way is tolerated and leaves both flags false; the flags
        // are never both true.
        bool anchorMoves;
        bool restarts;
    };
    const Case cases[] = {
        {"in step", 0, false, false},
        {"one sample ahead", 1, false, false},
        {"one sample behind", -1, false, false},
        {"two samples ahead", 2, true, false},
        {"100 samples ahead", 100, true, false},
        {"100 samples behind", -100, true, false},
        {"exactly a quarter second ahead", quarter, true, false},
        {"just beyond a quarter second ahead", quarter + 1, false, true},
        {"half a second ahead", 24000, false, true},
        {"half a second behind", -24000, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeStream stream;
        ZuAudioClock clock(&stream);
        clock.setTime(10.0);
        clock.startRunning(-1);
        stream.run(1.0);
        // The clock reads 11 s here, so before is 528000.
        const qint64 before = clock.clockSamplePosition();
        const qint64 told = before + c.offset;
        clock.syncSamples(told);
        if (c.restarts) {
            // A quarter second ahead, starting a quarter second from now.
            EXPECT_NEAR(clock.time(-1), double(told) / kRate, 1e-9);
            // For half a second ahead, told is 552000: the clock reads 11.5 at once and 11.75
            // after this run, so it keeps moving through the restart.
            stream.run(0.25);
            EXPECT_NEAR(clock.time(-1), double(told) / kRate + 0.25, 1e-9);
        } else if (c.anchorMoves) {
            EXPECT_EQ(clock.clockSamplePosition(), told);
        } else {
            EXPECT_EQ(clock.clockSamplePosition(), before);
        }
    }
}

TEST(ZuAudioClockTest, SyncWhileStoppedSetsTheTime)
{
    FakeStream stream;
    ZuAudioClock clock(&stream);
    // With no running anchor to correct, the told position becomes the held time: 72000 / 48000 =
    // 1.5 s.
    clock.syncSamples(72000);
    EXPECT_DOUBLE_EQ(clock.time(-1), 1.5);
    clock.syncTime(3.25);
    EXPECT_DOUBLE_EQ(clock.time(-1), 3.25);
    stream.run(1.0);
    EXPECT_DOUBLE_EQ(clock.time(-1), 3.25);
}

TEST(ZuAudioClockTest, SampleOffset)
{
    FakeStream stream;
    stream.samples = 1000.0;
    ZuAudioClock clock(&stream);
    // Sets what the current position reads as, not an amount to add: stream position 1000 now
    // reads 100, and 1050 reads 150.
    clock.setSampleOffset(100.0);
    EXPECT_EQ(clock.streamSamples(), 100.0);
    stream.samples += 50.0;
    EXPECT_EQ(clock.streamSamples(), 150.0);
}

TEST(ZuAudioClockTest, StreamWithoutRateGivesNoInfiniteTime)
{
    struct Case {
        const char* name;
        bool withStream;
    };
    const Case cases[] = {{"rate 0", true}, {"no stream", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeStream stream;
        // Dividing a sample position by this rate would give infinity or NaN, which the isfinite
        // checks would catch.
        stream.rate = 0.0;
        ZuAudioClock clock(c.withStream ? &stream : nullptr);
        clock.setTime(2.0);
        clock.syncSamples(48000);
        clock.syncTime(7.0);
        EXPECT_TRUE(std::isfinite(clock.time(-1)));
        // Repeats the sync on a started clock, since running and stopped clocks handle it
        // differently.
        clock.startRunning(-1);
        clock.syncSamples(48000);
        EXPECT_TRUE(std::isfinite(clock.time(-1)));
        EXPECT_EQ(clock.clockSamplePosition(), 0);
    }
}

} // namespace
