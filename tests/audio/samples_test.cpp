#include "audio/zusamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Lengths that meet the loops of four vectors, of one vector and the
// scalar tail, alone and together.
const int kCounts[] = {0, 1, 7, 8, 13, 32, 40, 45, 64, 67, 100};

// Every length meets the vector body, the tail, or both; signs alternate so
// the peak must take magnitudes.
TEST(SamplesTest, rampAndPeaksMatchPlainArithmetic)
{
    for (int count : kCounts) {
        SCOPED_TRACE(count);
        std::vector<float> from(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            from[size_t(i)] = (i % 2 ? -1.0f : 1.0f) * (0.01f * float(i + 1));
        const float largest = count ? 0.01f * float(count) : 0.0f;

        EXPECT_FLOAT_EQ(ZuSamples::peak(from.data(), count, 0.0f), largest);
        EXPECT_FLOAT_EQ(ZuSamples::peak(from.data(), count, 5.0f), 5.0f);

        std::vector<float> scaled(static_cast<size_t>(count));
        EXPECT_FLOAT_EQ(ZuSamples::scalePeak(scaled.data(), from.data(), count, -2.0f, 0.0f), 2.0f * largest);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(scaled[size_t(i)], from[size_t(i)] * -2.0f);

        std::vector<float> ramped(static_cast<size_t>(count));
        const float start = 1.0f;
        const float step = count ? -1.0f / float(count) : 0.0f;
        ZuSamples::ramp(ramped.data(), from.data(), count, start, step);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(ramped[size_t(i)], from[size_t(i)] * (start + step * float(i + 1))) << i;
        if (count) {
            EXPECT_NEAR(ramped[size_t(count - 1)], 0.0f, 1e-6f);
        }
    }
}

TEST(SamplesTest, blockOperationsMatchPlainArithmetic)
{
    for (int count : kCounts) {
        SCOPED_TRACE(count);
        const size_t n = size_t(count);
        std::vector<float> from(n);
        std::vector<float> base(n);
        for (size_t i = 0; i < n; ++i) {
            from[i] = 0.37f * float(i) - 3.0f;
            base[i] = 1.0f / float(i + 3);
        }
        std::vector<float> to(n + 1, -7.0f);
        ZuSamples::scale(to.data(), from.data(), count, 0.999f);
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(to[i], from[i] * 0.999f) << i;
        EXPECT_EQ(to[n], -7.0f) << "wrote past the block";

        std::vector<float> sum = base;
        ZuSamples::add(sum.data(), from.data(), count);
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(sum[i], base[i] + from[i]) << i;

        // In place: the destination is the source.
        std::vector<float> same = from;
        ZuSamples::scale(same.data(), same.data(), count, -0.5f);
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(same[i], from[i] * -0.5f) << i;

        std::vector<float> filled(n + 1, -7.0f);
        ZuSamples::fill(filled.data(), count, 0.25f);
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(filled[i], 0.25f) << i;
        EXPECT_EQ(filled[n], -7.0f) << "wrote past the block";
    }
}

// The largest magnitude is found in every position of the blocks of four
// vectors, of one vector and of the tail.
TEST(SamplesTest, peakIsFoundAnywhere)
{
    constexpr int kCount = 45;
    for (int at = 0; at < kCount; ++at) {
        SCOPED_TRACE(at);
        std::vector<float> from(size_t(kCount), 0.125f);
        from[size_t(at)] = -3.0f;
        EXPECT_EQ(ZuSamples::peak(from.data(), kCount, 0.0f), 3.0f);
        std::vector<float> to(static_cast<size_t>(kCount));
        EXPECT_EQ(ZuSamples::scalePeak(to.data(), from.data(), kCount, 0.5f, 0.0f), 1.5f);
    }
}

} // namespace
