// Track player read-ahead: 64 players, each with a clip of its own 32-bit
// float WAV file (page cache warm), refilled as the mixer's idle pass does
// every 35 ms while the transport moves on by 35 ms. Prints the p50, p99 and
// longest of one steady pass and of the pass right after a locate beside
// the 35 ms period (the longest after a locate against its target, half the
// period), and the player's process (one block out of the ring) beside a
// memcpy of the same bytes.
#include "audio/driver/zuaudiosys.h"
#include "audio/files/zumediafile.h"
#include "audio/zuaudiotrackplayer.h"
#include "audio/zutransport.h"
#include "collectingreporter.h"
#include "media/zumediaclip.h"
#include "media/zumediatrack.h"
#include "percentile.h"
#include "zutestaudiosys.h"
#include "zutestblockclock.h"
#include "zutestwave.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr int kTracks = 64;
constexpr int kFiles = 8;
constexpr double kFileSeconds = 30.0;
constexpr double kPassSeconds = 0.035;
constexpr int kSteadyPasses = 600;
constexpr int kLocates = 40;
constexpr int kBlockFrames = 256;
constexpr int kChannels = 2;
// The pass after a locate may take at most this share of the period.
constexpr double kTargetLocateShare = 0.5;

// The engine, the transport and 64 players over their tracks.
struct PlayerRig
{
    PlayerRig()
    {
        system = std::make_unique<ZuTestAudioSys>();
        system->start(kBlockFrames);
        transport = new ZuTransport;
        clock = new ZuTestBlockClock;
        transport->setClock(clock);
        for (int f = 0; f < kFiles; ++f) {
            const QString path = dir.filePath(QStringLiteral("track%1.wav").arg(f));
            orvanta::test::writeCodedWave(path, kChannels, qint64(kFileSeconds * kRate));
            files.push_back(path);
        }
        for (int t = 0; t < kTracks; ++t) {
            auto* track = new ZuMediaTrack(ZuMediaTrack::kAudio);
            ZuMediaClip* clip = track->createClip(ZuMediaFile::kAudio);
            clip->setMediaFile(files[size_t(t % kFiles)]);
            clip->setTimes(0.0, kFileSeconds, 0.0);
            track->rebuildPlayList();
            track->updateLength();
            tracks.push_back(track);
            players.push_back(new ZuAudioTrackPlayer(track));
        }
        transport->locate(0.0, true);
        transport->start();
    }
    ~PlayerRig()
    {
        transport->stop();
        for (ZuAudioTrackPlayer* p : players)
            p->release();
        for (ZuMediaTrack* t : tracks)
            t->release();
        transport->release();
        system.reset();
    }

    double pass()
    {
        const auto start = std::chrono::steady_clock::now();
        for (ZuAudioTrackPlayer* p : players)
            p->fillReadAhead();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // The audio thread's side, not timed: the blocks up to the frame, each
    // copied out of every player's ring.
    void playUntil(qint64 frame)
    {
        for (; played + kBlockFrames <= frame; played += kBlockFrames) {
            clock->frames.store(played);
            system->advanceProcessCycle();
            for (ZuAudioTrackPlayer* p : players)
                p->process();
        }
        clock->frames.store(frame);
    }

    void locate(qint64 frame)
    {
        clock->frames.store(frame);
        played = frame;
        for (ZuAudioTrackPlayer* p : players)
            p->positionChanged(double(frame) / kRate);
    }

    QTemporaryDir dir;
    std::unique_ptr<ZuTestAudioSys> system;
    ZuTransport* transport = nullptr;
    ZuTestBlockClock* clock = nullptr;
    std::vector<QString> files;
    std::vector<ZuMediaTrack*> tracks;
    std::vector<ZuAudioTrackPlayer*> players;
    qint64 played = 0;
};

PlayerRig* g_rig = nullptr;

void BM_process(benchmark::State& state)
{
    ZuAudioTrackPlayer* player = g_rig->players.front();
    g_rig->locate(0);
    g_rig->pass();
    for (auto _ : state) {
        g_rig->system->advanceProcessCycle();
        benchmark::DoNotOptimize(player->process());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBlockFrames * kChannels * int64_t(sizeof(float)));
}
BENCHMARK(BM_process);

void BM_memcpy(benchmark::State& state)
{
    std::vector<float> ring(size_t(kRate * 2), 0.5f);
    std::vector<float> out(static_cast<size_t>(kBlockFrames));
    for (auto _ : state) {
        for (int c = 0; c < kChannels; ++c) {
            std::memcpy(out.data(), ring.data() + c * kBlockFrames, sizeof(float) * kBlockFrames);
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBlockFrames * kChannels * int64_t(sizeof(float)));
}
BENCHMARK(BM_memcpy);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    PlayerRig rig;
    g_rig = &rig;

    // Warm the page cache and the rings, then steady passes.
    const qint64 step = qint64(kPassSeconds * kRate);
    rig.locate(0);
    // A pass renders at most kRefillSeconds: as many as fill the rings.
    const int warmPasses = int(std::ceil(ZuAudioTrackPlayer::kRingSeconds / ZuAudioTrackPlayer::kRefillSeconds)) + 1;
    for (int i = 0; i < warmPasses; ++i)
        rig.pass();
    std::vector<double> steady;
    qint64 frame = 0;
    for (int i = 0; i < kSteadyPasses; ++i) {
        frame += step;
        rig.playUntil(frame);
        steady.push_back(rig.pass());
    }
    std::vector<double> afterLocate;
    for (int i = 0; i < kLocates; ++i) {
        rig.locate(qint64((i % 20) * kRate));
        afterLocate.push_back(rig.pass());
    }

    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nRead-ahead of %d track players (48 kHz stereo float WAV, warm cache), one idle pass\n", kTracks);
    std::printf("%-22s %10s %10s %10s %10s %14s %14s\n", "pass", "p50 ms", "p99 ms", "max ms", "period ms",
                "p99/period", "max/period");
    const double period = kPassSeconds * 1000.0;
    const auto row = [period](const char* name, const std::vector<double>& passes) {
        const double p99 = percentile(passes, 0.99) * 1000.0;
        const double longest = percentile(passes, 1.0) * 1000.0;
        std::printf("%-22s %10.3f %10.3f %10.3f %10.1f %14.3f %14.3f\n", name, percentile(passes, 0.5) * 1000.0, p99,
                    longest, period, p99 / period, longest / period);
        return longest / period;
    };
    row("steady", steady);
    const double locateShare = row("right after a locate", afterLocate);
    std::printf("longest pass after a locate / period: %.3f, target <= %.2f: %s\n", locateShare, kTargetLocateShare,
                locateShare <= kTargetLocateShare ? "met" : "missed");
    const double process = reporter.seconds("BM_process");
    const double copy = reporter.seconds("BM_memcpy");
    if (process > 0 && copy > 0)
        std::printf("\nprocess of one %d-frame stereo block: %.1f ns, memcpy of the same bytes %.1f ns, ratio %.2fx\n",
                    kBlockFrames, process * 1e9, copy * 1e9, process / copy);
    benchmark::Shutdown();
    g_rig = nullptr;
    return 0;
}
