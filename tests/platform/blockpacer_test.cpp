// The pacing decision of block loops over devices that may never wait.
#include "platform/zublockpacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Nanoseconds in a block period. With the allowance of 3, the expected delays follow one rule: the
// nth unheld block counted from a fresh schedule is let go no earlier than (n - 3) * 1000 after
// that schedule's start.
constexpr std::int64_t kBlockNs = 1000;
constexpr int kAllowance = 3;

struct Step
{
    bool devicePaced;
    std::int64_t nowNs;
    std::int64_t delayNs;
};

} // namespace

TEST(BlockPacer, HoldsOnlyALoopThatRunsAheadOfTheClock)
{
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    // In the first case the seventh block is due at (7 - 3) * 1000 = 4000, so ending at 2990 it
    // waits 1010. In the last, the late block at 100000 opens a new schedule, so three more pass
    // free and the next waits 1000.
    const Case cases[] = {
        {"a device that never waits: the allowance at once, then one block per period",
         {{false, 0, 0}, {false, 0, 0}, {false, 0, 0}, {false, 0, 1000}, {false, 1000, 1000},
          {false, 2000, 1000}, {false, 2990, 1010}}},
        {"a device that makes the loop wait is never held",
         {{true, 0, 0}, {true, 1, 0}, {true, 2, 0}, {true, 3, 0}, {true, 4, 0}, {true, 5, 0}}},
        {"waiting once restarts the schedule",
         {{false, 0, 0}, {false, 0, 0}, {false, 0, 0}, {false, 0, 1000}, {true, 1000, 0},
          {false, 1000, 0}, {false, 1000, 0}, {false, 1000, 0}, {false, 1000, 1000}}},
        {"slow blocks are not held",
         {{false, 1500, 0}, {false, 3000, 0}, {false, 4500, 0}, {false, 6000, 0}}},
        {"a loop that fell behind does not catch up in a burst",
         {{false, 0, 0}, {false, 100000, 0}, {false, 100000, 0}, {false, 100000, 0},
          {false, 100000, 0}, {false, 100000, 1000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pacer carries its schedule from block to block, so each case needs a new one and its
        // steps must run in order.
        ZuBlockPacer pacer;
        pacer.start(0, kBlockNs, kAllowance);
        for (size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(pacer.delayAfterBlock(c.steps[i].devicePaced, c.steps[i].nowNs), c.steps[i].delayNs)
                << "step " << i;
    }
}
