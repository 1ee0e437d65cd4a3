#include "audio/driver/zureadepoch.h"

#include <chrono>
#include <thread>

namespace {

// A read is one audio block: yield a while, then sleep, while one runs.
constexpr int kYieldsBeforeSleep = 64;
constexpr auto kWaitSleep = std::chrono::microseconds(200);

} // namespace

int ZuReadEpoch::enter()
{
    for (;;) {
        const unsigned epoch = m_epoch.load();
        const int slot = int(epoch & 1u);
        m_readers[slot].fetch_add(1);
        // Counted under the epoch that is still current, or the writer that
        // moved it on may already have stopped looking at this slot.
        if (m_epoch.load() == epoch)
            return slot;
        m_readers[slot].fetch_sub(1);
    }
}

void ZuReadEpoch::leave(int slot)
{
    m_readers[slot].fetch_sub(1);
}

void ZuReadEpoch::waitOutReaders()
{
    const int old = int(m_epoch.fetch_add(1) & 1u);
    for (int spins = 0; m_readers[old].load() > 0; ++spins) {
        if (spins < kYieldsBeforeSleep)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(kWaitSleep);
    }
}
