// The position and time of the latest driver block reach other threads as
// one pair, however often the audio thread publishes.
#include "audio/driver/zublocktime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

constexpr int kReads = 20000;
constexpr double kFrames = 512.0;
constexpr double kNsPerBlock = 10666666.0;

TEST(BlockTime, ReadersNeverMixTwoBlocks)
{
    ZuBlockTime time;
    std::atomic<bool> done{false};
    std::atomic<int> published{0};
    // Block n: position n x frames at time n x block duration.
    std::thread audio([&] {
        for (double block = 1; !done.load(); ++block) {
            time.publish(block * kFrames, block * kNsPerBlock);
            published.fetch_add(1);
        }
    });
    int mixed = 0;
    double last = 0.0;
    // Reads on until a published block has been seen as well.
    for (int i = 0; i < kReads || last < kFrames; ++i) {
        double position = 0.0;
        double nanoseconds = 0.0;
        time.read(&position, &nanoseconds);
        if (position / kFrames != nanoseconds / kNsPerBlock)
            ++mixed;
        last = position;
    }
    done.store(true);
    audio.join();
    EXPECT_EQ(mixed, 0);
    EXPECT_GT(published.load(), 0);
}

} // namespace
