#include "audio/zuaudiorenderscope.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace {

// Outermost renders begun and ended, process-wide; the depth is per thread.
std::atomic<std::uint64_t> s_begun{0};
std::atomic<std::uint64_t> s_ended{0};
thread_local int t_depth = 0;

// Waiting: yield a while, then sleep, since a block may take a period.
constexpr int kYieldsBeforeSleep = 64;
constexpr auto kWaitSleep = std::chrono::microseconds(200);

} // namespace

// Audio thread.
ZuAudioRenderScope::ZuAudioRenderScope()
{
    enter();
}

// Audio thread.
ZuAudioRenderScope::~ZuAudioRenderScope()
{
    leave();
}

// Audio thread.
void ZuAudioRenderScope::enter()
{
    if (t_depth++ == 0)
        s_begun.fetch_add(1);
}

// Audio thread.
void ZuAudioRenderScope::leave()
{
    if (t_depth > 0 && --t_depth == 0)
        s_ended.fetch_add(1);
}

void ZuAudioRenderScope::waitForRunningRenders()
{
    if (t_depth > 0)
        return;
    // Renders run one after another on the audio thread, so once as many
    // have ended as had begun, every render that could see the old graph
    // is over; later ones see the edit.
    const std::uint64_t begun = s_begun.load();
    for (int spins = 0; s_ended.load() < begun; ++spins) {
        if (spins < kYieldsBeforeSleep)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(kWaitSleep);
    }
}

bool ZuAudioRenderScope::isRendering()
{
    return t_depth > 0;
}
