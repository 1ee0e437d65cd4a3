// Metronome: the two clicks it computes, where they fall on the transport's
// beat grid through the manual driver, pre-roll, and when it stays silent.
#include "audio/driver/zuaudiosys.h"
#include "audio/zuaudiobuffer.h"
#include "audio/zuclock.h"
#include "audio/zumetronome.h"
#include "audio/zutransport.h"
#include "framework/qguivalue.h"
#include "platform/zulumomanualdriver.h"
#include "zumanualaudiorig.h"
#include "zutestblockclock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// SetUp() insists on this rate, because the frame numbers in the tests are worked out from it.
constexpr double kRate = 48000.0;
constexpr float kStartGain = 0.5f; // 2 x "Volume" 0.25

using BlockClock = ZuTestBlockClock;

// A click found in the output: the frame counts from the start of the played signal, not from the
// transport's zero.
struct Onset
{
    qint64 frame;
    bool hi;
    bool operator==(const Onset& o) const { return frame == o.frame && hi == o.hi; }
};

// Lets a failed comparison print onsets as "Hi@0" or "Lo@24000".
std::ostream& operator<<(std::ostream& out, const Onset& o)
{
    return out << (o.hi ? "Hi@" : "Lo@") << o.frame;
}

class MetronomeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rig = std::make_unique<ZuManualAudioRig>();
        ASSERT_TRUE(rig->isRunning());
        ASSERT_EQ(rig->system()->sampleRate(), kRate);
        transport = rig->transport();
        // The transport reads its position from this clock. The fixture keeps the pointer so that
        // play() can set the count, and does not release the clock itself.
        clock = new BlockClock;
        transport->setClock(clock);
        metronome = new ZuMetronome(transport, nullptr);
        ASSERT_TRUE(rig->outputBus());
        // As a source of the output bus the metronome is rendered with every pumped block, so the
        // tests can read it from the captured output.
        rig->outputBus()->addSource(metronome);
    }
    // The metronome leaves the bus before it is released, and the rig goes last because bus and
    // transport come from it. GoogleTest calls this even when an assertion in SetUp() failed, so
    // the pointers may still be null.
    void TearDown() override
    {
        if (rig && rig->outputBus())
            rig->outputBus()->removeSource(metronome);
        if (metronome)
            metronome->release();
        rig.reset();
    }

    void set(const char* name, double x) { metronome->valueByName(QString::fromLatin1(name))->setValue(x); }

    // Blocks from the frame on, the transport's count moving with them;
    // what reached the left output, and whether the right one matched it.
    std::vector<float> play(qint64 from, int blocks, bool* channelsAgree = nullptr)
    {
        const int n = rig->blockFrames();
        std::vector<float> left;
        bool agree = true;
        for (int b = 0; b < blocks; ++b) {
            // The count has to be set before the block is pumped, since it places the block on the
            // beat grid. Block b starts at from + b * n, which may be negative for pre-roll.
            clock->frames.store(from + qint64(b) * n);
            EXPECT_TRUE(rig->pump(1));
            const QVector<float> l = rig->captured(0, n);
            const QVector<float> r = rig->captured(1, n);
            agree = agree && l == r;
            left.insert(left.end(), l.begin(), l.end());
        }
        if (channelsAgree)
            *channelsAgree = agree;
        return left;
    }

    // Where a click starts after silence; Hi and Lo tell themselves apart
    // by the sign 30 frames on (Hi has flipped by then, Lo not yet).
    static std::vector<Onset> onsets(const std::vector<float>& signal)
    {
        // At 48000 Hz half a period is 27.3 frames for 880 Hz and 54.5 frames for 440 Hz. Both
        // clicks start negative, so 30 frames on Hi is positive and Lo still negative.
        std::vector<Onset> out;
        // The last 30 frames are not searched, as the sign could not be read there. Adding to i
        // instead of subtracting from the size keeps a short signal from wrapping around.
        for (size_t i = 0; i + 30 < signal.size(); ++i) {
            // Inside a click no sample is zero, because the level only falls to 1/1200 at its last
            // frame. A non-zero sample after a zero one is therefore a start.
            if (signal[i] != 0.0f && (i == 0 || signal[i - 1] == 0.0f))
                out.push_back({qint64(i), signal[i + 30] > 0});
        }
        return out;
    }

    ZuTransport* transport = nullptr;
    BlockClock* clock = nullptr;
    std::unique_ptr<ZuManualAudioRig> rig;
    ZuMetronome* metronome = nullptr;
};

TEST_F(MetronomeTest, ClicksAreDecayingSquareWavesFromTheStartValues)
{
    // Member pointers let the same checks run over both clicks.
    struct Case
    {
        const char* name;
        const float* (ZuMetronome::*click)() const;
        std::uint32_t (ZuMetronome::*length)() const;
        double halfPeriod;
    };
    const Case cases[] = {
        {"Lo, 440 Hz", &ZuMetronome::loClick, &ZuMetronome::loLength, kRate / 440.0 / 2},
        {"Hi, 880 Hz", &ZuMetronome::hiClick, &ZuMetronome::hiLength, kRate / 880.0 / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t length = (metronome->*c.length)();
        const float* click = (metronome->*c.click)();
        // 1200 frames are 25 ms at 48000 Hz.
        ASSERT_EQ(length, 1200u);
        ASSERT_TRUE(click);
        // Frame 0 counts as a flip in the loop below and is skipped there, so it is checked here.
        EXPECT_EQ(click[0], -1.0f);
        int flips = 0;
        for (std::uint32_t j = 0; j < length; ++j) {
            // Counts half periods, not whole ones. The even ones are negative and the odd ones
            // positive.
            const double cycles = j / c.halfPeriod;
            // For Hi, frame 300 is exactly 11 half periods of 27.27 frames, so a tiny rounding
            // error decides which sign it has.
            if (std::fabs(cycles - std::round(cycles)) < 1e-6)
                continue; // on a flip, where rounding decides
            const double sign = (int(std::floor(cycles)) % 2 == 0) ? -1.0 : 1.0;
            // The level falls in a straight line from 1: at frame 600 of 1200 it is 0.5.
            EXPECT_NEAR(click[j], sign * (1.0 - double(j) / length), 1e-4) << j;
            if (j > 0 && (click[j] > 0) != (click[j - 1] > 0))
                ++flips;
        }
        // For Lo 1199 / 54.55 is 21.98, so 21 flips; for Hi 1199 / 27.27 is 43.97, so 43.
        EXPECT_EQ(flips, int(std::floor((length - 1) / c.halfPeriod)));
    }
}

TEST_F(MetronomeTest, PitchAndLengthValuesRebuildTheClicks)
{
    // The rows build on each other, because the metronome keeps its values: the Hi length of 2400
    // set by the first row holds in all later ones. They cannot be reordered without new numbers.
    struct Case
    {
        const char* value;
        double x;
        std::uint32_t loLength;
        std::uint32_t hiLength;
        int loFirstFlip; // frame where the Lo click first turns positive
    };
    // The lengths fit 24000 frames times the value: 0.0333 gives 799.2, which becomes the even
    // 798. The first flip is the half period rounded up: 48000 / 220 / 2 is 109.09, so frame 110,
    // and at 40 Hz it is exactly 600.
    const Case cases[] = {
        {"Length Hi", 0.1, 1200, 2400, 55},
        {"Length Lo", 0.00001, 80, 2400, 55},  // at least 80 frames
        {"Length Lo", 0.0333, 798, 2400, 55},  // even, rounded down
        {"Freq Lo", 0.005, 798, 2400, 600},    // below 40 Hz counts as 40 Hz
        {"Freq Lo", 0.055, 798, 2400, 110},    // 220 Hz
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " " + std::to_string(c.x));
        set(c.value, c.x);
        EXPECT_EQ(metronome->loLength(), c.loLength);
        EXPECT_EQ(metronome->hiLength(), c.hiLength);
        int flip = 0;
        // The length bounds the search, so a click that never turned positive would fail the
        // comparison and not read past its end.
        while (flip < int(metronome->loLength()) && metronome->loClick()[flip] < 0)
            ++flip;
        EXPECT_EQ(flip, c.loFirstFlip);
    }
}

TEST_F(MetronomeTest, ClicksFollowTheSampleRate)
{
    // As a project load does: the receivers hear of it on resuming.
    rig->system()->suspend();
    ASSERT_TRUE(rig->system()->setDriverSampleRate(96000.0));
    rig->system()->resume();
    // Twice the frames at twice the rate: the click still lasts 25 ms.
    EXPECT_EQ(metronome->loLength(), 2400u);
    EXPECT_EQ(metronome->hiLength(), 2400u);
    int flip = 0;
    while (metronome->loClick()[flip] < 0)
        ++flip;
    // 96000 / 440 / 2 is 109.09, so frame 110 is the first positive one.
    EXPECT_EQ(flip, 110) << "440 Hz at 96000 Hz";
}

TEST_F(MetronomeTest, ClicksFallOnTheBeatGrid)
{
    // The denominator sets the beat and the numerator the bar. In 6/8 a beat is an eighth, 12000
    // frames, and the bar is 72000 frames long; only its first beat gets the Hi click.
    struct Case
    {
        const char* name;
        int numerator;
        int denominator;
        std::vector<Onset> expected;
    };
    // 120 beats per minute: a quarter note is 0.5 s, 24000 frames.
    const Case cases[] = {
        {"4/4", 4, 4, {{0, true}, {24000, false}, {48000, false}, {72000, false}, {96000, true}}},
        {"6/8",
         6,
         8,
         {{0, true},
          {12000, false},
          {24000, false},
          {36000, false},
          {48000, false},
          {60000, false},
          {72000, true},
          {84000, false},
          {96000, false}}},
    };
    set("Active", 1);
    transport->start();
    ASSERT_TRUE(transport->isRunning());
    // Enough blocks to pass frame 100000, so that the last click, from 96000 to 97200, is heard to
    // its end.
    const int blocks = 100000 / rig->blockFrames() + 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transport->setTimeSignature(c.numerator, c.denominator);
        bool agree = false;
        // Each row starts again at frame 0, since play() sets the count itself while the transport
        // keeps running.
        const std::vector<float> out = play(0, blocks, &agree);
        EXPECT_EQ(onsets(out), c.expected);
        EXPECT_TRUE(agree) << "every channel carries the click";
        for (const Onset& o : c.expected) {
            // Exact comparison works here: the click starts at -1, and multiplying by 0.5 loses no
            // precision.
            EXPECT_EQ(out[size_t(o.frame)], -kStartGain) << o;
            const float* click = o.hi ? metronome->hiClick() : metronome->loClick();
            EXPECT_EQ(out[size_t(o.frame) + 1199], kStartGain * click[1199]) << "still sounding";
            EXPECT_EQ(out[size_t(o.frame) + 1200], 0.0f) << "over after 1200 frames";
        }
    }
}

TEST_F(MetronomeTest, VolumesScaleEachClick)
{
    set("Active", 1);
    set("Volume Hi", 0.5);
    set("Volume Lo", 0.1);
    transport->start();
    const std::vector<float> out = play(0, 24000 / rig->blockFrames() + 2);
    // Twice the volume is the gain: 2 x 0.5 makes the Hi click start at -1.0, and 2 x 0.1 makes
    // the Lo click on the second beat start at -0.2.
    EXPECT_FLOAT_EQ(out[0], -1.0f);
    EXPECT_FLOAT_EQ(out[24000], -0.2f);
}

TEST_F(MetronomeTest, PreRollStaysSilentUntilFrameZero)
{
    set("Active", 1);
    transport->start();
    // The block begins 100 frames before the transport's zero, so index 100 is the first beat.
    const std::vector<float> out = play(-100, 1);
    ASSERT_EQ(out.size(), size_t(rig->blockFrames()));
    for (int k = 0; k < 100; ++k)
        ASSERT_EQ(out[size_t(k)], 0.0f) << k;
    EXPECT_EQ(out[100], -kStartGain) << "the Hi click starts at frame 100 of the block";
    EXPECT_EQ(out[101], kStartGain * metronome->hiClick()[1]);

    // This block ends nine blocks before zero, so no part of it may sound.
    const std::vector<float> early = play(-10 * rig->blockFrames(), 1);
    for (float x : early)
        ASSERT_EQ(x, 0.0f);
}

TEST_F(MetronomeTest, SilentAndWithoutOutputUnlessActiveAndPlaying)
{
    struct Case
    {
        const char* name;
        bool active;
        bool playing;
        bool exporting;
    };
    const Case cases[] = {
        {"inactive", false, true, false},
        {"transport stopped", true, false, false},
        {"offline export running", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transport->stopAndRewind();
        set("Active", c.active ? 1 : 0);
        // startAt(0) is what sets the export row apart. The transport counts as running there too,
        // so isRunning() alone does not tell when to click.
        if (c.exporting)
            transport->startAt(0);
        else if (c.playing)
            transport->start();
        ASSERT_EQ(transport->isRunning(), c.playing);
        const std::vector<float> out = play(0, 2);
        for (float x : out)
            ASSERT_EQ(x, 0.0f);
        // One more cycle by hand: the node itself reports no output.
        rig->system()->advanceProcessCycle();
        EXPECT_FALSE(metronome->process());
    }
    // The last row leaves the transport running from startAt(), so it has to stop before the
    // ordinary start.
    transport->stopAndRewind();
    set("Active", 1);
    transport->start();
    rig->system()->advanceProcessCycle();
    EXPECT_TRUE(metronome->process()) << "the same set-up sounds once active and playing";
}

} // namespace
