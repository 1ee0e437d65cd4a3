#pragma once

#include "platform/zulumostandindriver.h"

#include <atomic>
#include <thread>

// The driver every machine has: no hardware, a thread paced by the monotonic
// clock runs one block per block time. Inputs are silent or a test tone;
// outputs end in the capture. No one hears its blocks, so once its outputs
// have been silent for a while and nothing plays, the thread wakes only
// every kRestingWakeMs and runs the blocks that fell due meanwhile, each
// stamped with its own time: the same blocks, positions and time stamps,
// with a tenth of the wake-ups. A sound or playback brings back the pace.
class ZuLumoSoftwareDriver : public ZuLumoStandInDriver
{
public:
    // Built-in server name and class id, as the registry resource lists them.
    static constexpr const char* kServerName = "builtin:software";
    static constexpr const char* kClassIdText = "{6F2A4C1E-9B3D-4E57-A812-3C5D7E9F1A20}";
    static constexpr const char* kDriverName = "Orvanta Software Driver";

    static constexpr int kRestingWakeMs = 100;
    static constexpr int kSilentMsBeforeRest = 1000;

    // Creator of the class-factory table.
    static std::int32_t create(const ZuClassId& classId, const ZuClassId& iid, void** object);

    // Whether playback runs, asked by the block thread: the layers above
    // hand it down at start-up. Without one, silence alone lets it rest.
    using PlaybackQuery = bool (*)();
    static void setPlaybackQuery(PlaybackQuery query);

    // Block thread's state, for tests: whether it rests now.
    bool isResting() const { return m_resting.load(); }

protected:
    bool startBlocks() override;
    void stopBlocks() override;

private:
    explicit ZuLumoSoftwareDriver(const ZuClassId& classId);
    ~ZuLumoSoftwareDriver() override;

    // The block thread's loop.
    void pace();

    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_resting{false};
};
