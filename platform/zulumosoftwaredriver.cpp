/*
 * Generates the block clock in a thread that sleeps until absolute times on the monotonic clock
 * and then calls runBlock. Each due time is computed from an origin and a block count, so rounding
 * and late wake-ups do not add up. A new rate or a long delay moves the origin and restarts the
 * count. The atomics m_running and m_resting carry the state between this thread and its callers;
 * stopBlocks clears the first and joins.
 */
#include "platform/zulumosoftwaredriver.h"

#include <cerrno>
#include <ctime>

namespace {

constexpr std::int32_t kSoftwarePreferredFrames = 512;
constexpr std::int32_t kSoftwareDriverVersion = 1;
constexpr std::int64_t kSoftwareNsPerSecond = 1000000000;
// A thread that fell further behind than this skips the lost blocks instead
// of running them back to back.
constexpr int kMaxLateBlocks = 4;
constexpr std::int64_t kNsPerMs = 1000000;

std::atomic<ZuLumoSoftwareDriver::PlaybackQuery> s_playbackQuery{nullptr};

bool playbackRuns()
{
    // Loaded once, so the pointer tested is the pointer called even if another thread replaces it.
    // No query counts as no playback.
    const ZuLumoSoftwareDriver::PlaybackQuery query = s_playbackQuery.load();
    return query && query();
}

std::int64_t toNanoseconds(const timespec& ts)
{
    return std::int64_t(ts.tv_sec) * kSoftwareNsPerSecond + ts.tv_nsec;
}

timespec fromNanoseconds(std::int64_t ns)
{
    timespec ts{};
    ts.tv_sec = time_t(ns / kSoftwareNsPerSecond);
    ts.tv_nsec = long(ns % kSoftwareNsPerSecond);
    return ts;
}

} // namespace

std::int32_t ZuLumoSoftwareDriver::create(const ZuClassId& classId, const ZuClassId& iid, void** object)
{
    if (!object)
        return kBadArgument;
    *object = nullptr;
    return handOut(new ZuLumoSoftwareDriver(classId), iid, object);
}

void ZuLumoSoftwareDriver::setPlaybackQuery(PlaybackQuery query)
{
    s_playbackQuery.store(query);
}

ZuLumoSoftwareDriver::ZuLumoSoftwareDriver(const ZuClassId& classId)
    : ZuLumoStandInDriver(classId, [] {
          Setup s;
          s.name = kDriverName;
          s.version = kSoftwareDriverVersion;
          s.preferredFrames = kSoftwarePreferredFrames;
          return s;
      }())
{
}

ZuLumoSoftwareDriver::~ZuLumoSoftwareDriver()
{
    stopBlocks();
}

bool ZuLumoSoftwareDriver::startBlocks()
{
    if (m_running)
        return true;
    // Set before the thread exists, because pace tests it first and would otherwise return at
    // once.
    m_running = true;
    m_thread = std::thread([this] { pace(); });
    return true;
}

void ZuLumoSoftwareDriver::stopBlocks()
{
    m_running = false;
    // After the join no block is running, so the buffers may be freed. The wait can last until the
    // current sleep ends. The block thread must not call this itself, as a thread cannot join
    // itself.
    if (m_thread.joinable())
        m_thread.join();
}

// Audio thread: the block clock.
void ZuLumoSoftwareDriver::pace()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::int64_t origin = toNanoseconds(now);
    std::int64_t blocks = 0;
    double lastBlockNs = 0.0;
    // Nanoseconds of silent output without playback so far.
    std::int64_t quietNs = 0;
    const std::int64_t restingWakeNs = std::int64_t(kRestingWakeMs) * kNsPerMs;
    while (m_running.load()) {
        // Read anew each round, so a rate change takes effect without a restart. 512 frames at
        // 48000 Hz give about 10.67 ms.
        const double blockNs = double(frames()) / rate() * double(kSoftwareNsPerSecond);
        if (blockNs != lastBlockNs && blocks > 0) {
            // A new rate starts a new schedule at the last block's time.
            origin += std::int64_t(double(blocks) * lastBlockNs);
            blocks = 0;
        }
        lastBlockNs = blockNs;
        const bool resting = m_resting.load(std::memory_order_relaxed);
        std::int64_t due = origin + std::int64_t(double(blocks + 1) * blockNs);
        // At rest the wake-up comes kRestingWakeMs after the last block's time, not after the next
        // due time. With 10.67 ms blocks, 100 ms covers nine blocks, the ninth due at 96 ms.
        const timespec wakeTs = fromNanoseconds(resting ? due + restingWakeNs - std::int64_t(blockNs) : due);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wakeTs, nullptr) == EINTR) {
        }
        if (!m_running.load())
            break;
        // Awake: the block that was due; resting, every block due by now.
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::int64_t nowNs = toNanoseconds(now);
        do {
            runBlock(resting ? std::uint64_t(due) : 0);
            ++blocks;
            const bool quiet = lastBlockSilent() && !playbackRuns();
            quietNs = quiet ? quietNs + std::int64_t(blockNs) : 0;
            // The blocks due already run now, back to back; the next waits
            // for its own time again.
            if (!quiet)
                m_resting.store(false);
            due = origin + std::int64_t(double(blocks + 1) * blockNs);
        } while (resting && due <= nowNs && m_running.load());
        // With 10.67 ms blocks the 94th quiet one in a row crosses 1000 ms; one sound or playback
        // sets the sum back to zero.
        if (!resting && quietNs >= std::int64_t(kSilentMsBeforeRest) * kNsPerMs)
            m_resting.store(true);
        clock_gettime(CLOCK_MONOTONIC, &now);
        nowNs = toNanoseconds(now);
        // At rest the thread is late by design, so the resting interval is added to the limit.
        // Otherwise 10.67 ms blocks allow about 42.7 ms.
        const std::int64_t allowedLate = std::int64_t(kMaxLateBlocks * blockNs) + (resting ? restingWakeNs : 0);
        if (nowNs - (origin + std::int64_t(double(blocks) * blockNs)) > allowedLate) {
            origin = nowNs;
            blocks = 0;
        }
    }
}
