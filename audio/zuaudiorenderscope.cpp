#include "audio/zuaudiorenderscope.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace {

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
