// Linear sample-rate converters and their bank: interpolation and averaging
// values, block continuity, full outputs, the drain and refused banks.
#include "audio/files/zulinearsrconvert.h"
#include "audio/files/zusrconvertbank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Each test feeds samples to a converter's process call and checks the produced count, the values
// and the return value, which stays non-zero while the output was too small for the block. The
// caller then passes the same block again and the converter carries on inside it, so position and
// last samples live in the converter between calls. A null input with count zero asks for the
// samples still held back. The bank runs one such conversion per channel and writes into buffers
// of its own.
constexpr int kCapacity = 4096;

// Despite the name this is a sine of amplitude 0.8 with a period of about 628 samples, so a
// skipped or repeated sample changes the values that follow.
std::vector<float> ramp(int n)
{
    std::vector<float> out;
    for (int i = 0; i < n; ++i)
        out.push_back(float(std::sin(0.01 * i) * 0.8));
    return out;
}

// Feeds the input in blocks of the given size with the given output
// capacity, repeating a block while the output was full.
std::vector<float> convertInBlocks(float ratio, const std::vector<float>& input, int block, int capacity)
{
    ZuLinearSRConvert converter(ratio);
    std::vector<float> out;
    // The extra last element is a guard: it must still hold -99 after each block, which shows that
    // nothing was written past the capacity.
    std::vector<float> buffer(size_t(capacity) + 1, -99.0f);
    for (size_t at = 0; at < input.size(); at += size_t(block)) {
        const int n = int(std::min(input.size() - at, size_t(block)));
        int full = 0;
        do {
            int produced = -1;
            full = converter.process(input.data() + at, buffer.data(), n, capacity, &produced);
            EXPECT_GE(produced, 0);
            EXPECT_LE(produced, capacity);
            // Must happen before the next pass, which overwrites the buffer from its start.
            out.insert(out.end(), buffer.begin(), buffer.begin() + produced);
        } while (full);
        EXPECT_EQ(buffer[size_t(capacity)], -99.0f);
    }
    // The converter is not drained, so callers get the output without its held-back tail.
    return out;
}

TEST(LinearSRConvertTest, InterpolatesFromSilenceAndAveragesSpans)
{
    // At ratio 1.5 each output spans one and a half inputs: (3 + 3) / 1.5 = 4, then (3 + 9) / 1.5
    // = 8. At ratio 0.5 the first output is the silence before the input, and the final 3 is not
    // reached yet.
    const struct
    {
        const char* name;
        float ratio;
        std::vector<float> input;
        std::vector<float> expected;
    } cases[] = {
        {"ratio 0.5 interpolates halfway", 0.5f, {1, 2, 3}, {0, 0.5f, 1, 1.5f, 2, 2.5f}},
        // Averaging looks one sample ahead: the last pair waits for more.
        {"ratio 2 averages pairs", 2.0f, {1, 3, 5, 7, 2, 4}, {2, 6}},
        {"ratio 1.5 weighs the shared sample", 1.5f, {3, 6, 9, 12, 15}, {(3 + 0.5f * 6) / 1.5f, (0.5f * 6 + 9) / 1.5f}},
        {"ratio 1 follows one sample behind", 1.0f, {1, 2, 3}, {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZuLinearSRConvert converter(c.ratio);
        float out[16] = {};
        int produced = 0;
        EXPECT_EQ(converter.process(c.input.data(), out, int(c.input.size()), 16, &produced), 0);
        ASSERT_EQ(produced, int(c.expected.size()));
        for (int i = 0; i < produced; ++i)
            EXPECT_FLOAT_EQ(out[i], c.expected[size_t(i)]) << i;
    }
}

TEST(LinearSRConvertTest, BlocksAndFullOutputsJoinWithoutGaps)
{
    const std::vector<float> input = ramp(5000);
    // A ratio is input rate over output rate, so values below 1 yield more samples than they take.
    const float ratios[] = {44100.0f / 48000.0f, 0.25f, 1.0f, 1.7f, 2.0f, 48000.0f / 44100.0f};
    for (float ratio : ratios) {
        // One block holds everything, yet ratio 0.25 makes about 20000 samples for a capacity of
        // 16384, so even this reference run repeats its block once.
        const std::vector<float> whole = convertInBlocks(ratio, input, int(input.size()), kCapacity * 4);
        const struct
        {
            int block;
            int capacity;
        } splits[] = {{1, kCapacity}, {7, kCapacity}, {1024, kCapacity}, {1000, 13}, {64, 1}, {4096, 917}};
        for (const auto& s : splits) {
            SCOPED_TRACE(testing::Message() << "ratio " << ratio << " block " << s.block << " capacity " << s.capacity);
            // The comparison is exact, so rounding must not depend on where blocks or outputs are
            // split.
            EXPECT_EQ(convertInBlocks(ratio, input, s.block, s.capacity), whole);
        }
    }
}

TEST(LinearSRConvertTest, OutputCountFollowsTheRatio)
{
    const std::vector<float> input(44100, 0.5f);
    const struct
    {
        float ratio;
        double expected;
    } cases[] = {{0.91875f, 48000}, {2.0f, 22050}, {0.5f, 88200}, {44100.0f / 32000.0f, 32000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        // The expected count is 44100 / ratio, for example 44100 / 0.91875 = 48000; the tolerance
        // of 2 covers the undrained tail.
        EXPECT_NEAR(double(convertInBlocks(c.ratio, input, 2048, 32768).size()), c.expected, 2.0);
    }
}

TEST(LinearSRConvertTest, DrainEmitsTheTailOnceWithinTheOutput)
{
    const struct
    {
        float ratio;
        int capacity;
    } cases[] = {{0.25f, 64}, {0.25f, 1}, {0.91875f, 2}, {2.0f, 8}, {2.0f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "ratio " << c.ratio << " capacity " << c.capacity);
        ZuLinearSRConvert converter(c.ratio);
        const float input[] = {0.5f, 0.5f, 0.5f, 0.5f};
        std::vector<float> buffer(64);
        int produced = 0;
        while (converter.process(input, buffer.data(), 4, 64, &produced)) {
        }
        std::vector<float> tail;
        std::vector<float> small(size_t(c.capacity) + 1, -99.0f);
        int full = 0;
        do {
            full = converter.process(nullptr, small.data(), 0, c.capacity, &produced);
            ASSERT_LE(produced, c.capacity);
            tail.insert(tail.end(), small.begin(), small.begin() + produced);
        } while (full);
        EXPECT_EQ(small[size_t(c.capacity)], -99.0f);
        EXPECT_FALSE(tail.empty());
        // For ratio 0.25 the limit is 8 + 1 = 9 samples, for ratio 2 it is 1 + 1 = 2.
        EXPECT_LE(tail.size(), size_t(std::ceil(2.0f / c.ratio)) + 1);
        // The tail falls from the signal towards silence.
        EXPECT_GT(tail.front(), 0.0f);
        // A finished drain leaves nothing behind, so asking again yields no samples.
        EXPECT_EQ(converter.process(nullptr, small.data(), 0, c.capacity, &produced), 0);
        EXPECT_EQ(produced, 0);
    }
    // Nothing to drain before any input.
    ZuLinearSRConvert fresh(0.5f);
    float out[4];
    int produced = -1;
    EXPECT_EQ(fresh.process(nullptr, out, 0, 4, &produced), 0);
    EXPECT_EQ(produced, 0);
}

TEST(SRConvertBankTest, ChannelsConvertAlikeAndRefusedBanksReportNoOutput)
{
    ZuSRConvertBank bank(3, 0.5f);
    ASSERT_TRUE(bank.isValid());
    const std::vector<float> a = ramp(100);
    const std::vector<float> b(100, 0.25f);
    const std::vector<float> c(100, 0.0f);
    const float* inputs[] = {a.data(), b.data(), c.data()};
    int produced = 0;
    EXPECT_EQ(bank.process(inputs, 100, &produced), 0);
    EXPECT_EQ(produced, 200);
    // Index 101 lies past the start, where interpolation from silence gives 0 and 0.125 before
    // reaching 0.25.
    EXPECT_FLOAT_EQ(bank.buffers()[1][101], 0.25f);
    EXPECT_FLOAT_EQ(bank.buffers()[2][150], 0.0f);
    // Silence and signal drain the same number of frames.
    EXPECT_EQ(bank.process(nullptr, 0, &produced), 0);
    EXPECT_GT(produced, 0);

    // NaN is listed separately because it compares false with everything, so a test for ratio <= 0
    // alone would let it through.
    const struct
    {
        int channels;
        float ratio;
    } refused[] = {{0, 1.0f}, {-1, 1.0f}, {ZuSRConvertBank::kMaxChannels + 1, 1.0f}, {2, 0.0f}, {2, -1.0f},
                   {2, std::nanf("")}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.channels);
        ZuSRConvertBank none(r.channels, r.ratio);
        EXPECT_FALSE(none.isValid());
        produced = -1;
        // The inputs array has three pointers, fewer than kMaxChannels + 1, so a refused bank has
        // to return before reading them.
        EXPECT_EQ(none.process(inputs, 100, &produced), 0);
        EXPECT_EQ(produced, 0);
    }
}

} // namespace
