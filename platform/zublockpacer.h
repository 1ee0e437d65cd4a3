#pragma once

#include <cstdint>

// Keeps a block loop from running ahead of the wall clock when its device
// does not make it wait (ALSA's "null" PCM never blocks). The loop may run
// ahead by an allowance of blocks, what the device's buffer takes; beyond it
// the pacer asks for a wait. A device that makes the loop wait restarts the
// schedule, so it is never slowed down; a loop that falls behind does not
// catch up in a burst. Times are in nanoseconds of one monotonic clock.
class ZuBlockPacer
{
public:
    // A new schedule from now, for blocks of blockNs nanoseconds.
    void start(std::int64_t nowNs, std::int64_t blockNs, int allowanceBlocks);
    // Audio thread: after a block; devicePaced tells that the device will
    // make the next block wait by itself. Answers how long to wait before
    // the next block (0: at once).
    std::int64_t delayAfterBlock(bool devicePaced, std::int64_t nowNs);

private:
    std::int64_t m_originNs = 0;
    std::int64_t m_blockNs = 0;
    std::int64_t m_blocks = 0;
    int m_allowance = 0;
};
