#include "audio/zusamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Every length meets the vector body, the tail, or both; signs alternate so
// the peak must take magnitudes.
TEST(SamplesTest, rampAndPeaksMatchPlainArithmetic)
{
    for (int count : {0, 1, 7, 8, 13, 64, 67}) {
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

} // namespace
