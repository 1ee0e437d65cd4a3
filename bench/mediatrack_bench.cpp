// Play-list rebuilds of one track with 10, 100, 1,000 and 10,000 clips, and
// the longest time a player thread spends in playClipAt (waiting for the
// track's mutex plus its own walk) while the rebuilds run. The player's
// playClipAt on the same list with no rebuild running is measured beside it
// in the same run, so the table shows how much of a player's longest wait a
// rebuild adds. Each rebuild does the whole job: layer copies, pieces, the
// swap and the release of the old pieces. On a busy machine the longest
// calls are set by the scheduler on both sides; a rebuild that held the
// mutex while it cuts would show its whole time there instead.
// Then paired rounds of rebuilds at 10,000 and 100,000 clips against their
// targets, with the growth between them (ten times the clips: about 11x in
// n log n, 100x when quadratic), and playClipAt on both lists. The first
// rebuild of a fresh track, as opening a project runs it, is timed apart:
// a new track of new clips every round. Closing that track (all its clips
// removed and released, as closing a project does) is timed beside its
// first rebuild: it takes no longer.
#include "audio/files/zumediafile.h"
#include "media/zumediaclip.h"
#include "media/zumediatrack.h"
#include "media/zuplaypiece.h"

#include "benchrounds.h"
#include "collectingreporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

namespace {

constexpr int kClipCounts[] = {10, 100, 1000, 10000};
// Clips overlap their neighbours by a third and stack in three layers.
constexpr double kClipSpacing = 2.0;
constexpr double kClipLength = 3.0;
constexpr int kLayers = 3;
// The player's look-ups walk the track in steps of this many seconds.
constexpr double kPlayerStep = 0.37;
constexpr double kMicroseconds = 1e6;
constexpr double kMilliseconds = 1e3;
// A rebuild must never keep a player waiting as long as the rebuild takes.
constexpr double kTargetWaitPerRebuild = 0.1;

struct Figures
{
    double longestCall = 0.0;  // seconds, while rebuilds run
    double longestQuiet = 0.0; // seconds, with no rebuild running
};
std::map<int, Figures> g_figures;

// A track of that many clips, its play list not built yet.
ZuMediaTrack* makeFreshTrack(int clips)
{
    auto* track = new ZuMediaTrack(ZuMediaTrack::kVideo);
    for (int i = 0; i < clips; ++i) {
        auto* clip = new ZuMediaClip(ZuMediaFile::kVideo);
        clip->setTimes(i * kClipSpacing, kClipLength, 0.0);
        clip->setZ(i % kLayers);
        track->addChild(clip);
    }
    return track;
}

// A track of that many clips with its play list built.
ZuMediaTrack* makeTrack(int clips)
{
    ZuMediaTrack* track = makeFreshTrack(clips);
    track->rebuildPlayList();
    return track;
}

void release(ZuMediaTrack* track)
{
    track->removeChildren();
    track->release();
}

// Calls playClipAt across the track until stopped; answers the longest call.
class Player
{
public:
    Player(ZuMediaTrack* track, double length)
        : m_track(track), m_length(length), m_thread([this] { run(); })
    {
    }
    double stop()
    {
        m_stop.store(true);
        m_thread.join();
        return m_longest;
    }

private:
    void run()
    {
        double at = 0.0;
        do {
            const auto start = std::chrono::steady_clock::now();
            ZuPlayPiece* piece = m_track->playClipAt(at);
            const auto end = std::chrono::steady_clock::now();
            ZuMediaTrack::releasePiece(piece);
            m_longest = std::max(m_longest, std::chrono::duration<double>(end - start).count());
            at += kPlayerStep;
            if (at > m_length)
                at = 0.0;
        } while (!m_stop.load());
    }

    ZuMediaTrack* m_track;
    double m_length;
    double m_longest = 0.0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void BM_Rebuild(benchmark::State& state)
{
    const int clips = int(state.range(0));
    ZuMediaTrack* track = makeTrack(clips);
    Player player(track, clips * kClipSpacing);
    for (auto _ : state)
        track->rebuildPlayList();
    g_figures[clips].longestCall = player.stop();
    state.counters["pieces"] = double(track->playList().size());
    release(track);
}

void BM_PlayClipAtQuiet(benchmark::State& state)
{
    const int clips = int(state.range(0));
    ZuMediaTrack* track = makeTrack(clips);
    Player player(track, clips * kClipSpacing);
    // As long as the rebuild side ran, so both see as many calls.
    for (auto _ : state)
        benchmark::DoNotOptimize(track->length());
    g_figures[clips].longestQuiet = player.stop();
    release(track);
}

BENCHMARK(BM_Rebuild)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_PlayClipAtQuiet)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->MinTime(0.5);

constexpr int kSmallRoundClips = 10000;
constexpr int kLargeRoundClips = 100000;
constexpr double kTargetSmallMs = 30.0;
constexpr double kTargetLargeMs = 500.0;
// Closing a track takes no longer than its first rebuild.
constexpr double kTargetCloseRatio = 1.0;
constexpr int kLookups = 200000;

// Milliseconds of one rebuild of the track.
double rebuildMs(ZuMediaTrack* track)
{
    return secondsOf([track] { track->rebuildPlayList(); }) * kMilliseconds;
}

// Milliseconds of the first rebuild of a fresh track; the milliseconds of
// closing it go to close.
double firstRebuildMs(int clips, RoundFigures& close)
{
    ZuMediaTrack* track = makeFreshTrack(clips);
    const double ms = rebuildMs(track);
    close.values.push_back(secondsOf([track] { release(track); }) * kMilliseconds);
    return ms;
}

// Nanoseconds per playClipAt over the track's length.
double lookupNs(ZuMediaTrack* track, double length)
{
    const double step = length / kLookups;
    return secondsOf([&] {
        for (int i = 0; i < kLookups; ++i)
            ZuMediaTrack::releasePiece(track->playClipAt(i * step));
    }) * 1e9 / kLookups;
}

void printRounds()
{
    ZuMediaTrack* small = makeTrack(kSmallRoundClips);
    ZuMediaTrack* large = makeTrack(kLargeRoundClips);
    RoundFigures smallRebuild;
    RoundFigures largeRebuild;
    pairedRounds([&] { return rebuildMs(small); }, [&] { return rebuildMs(large); }, smallRebuild, largeRebuild);
    RoundFigures smallLookup;
    RoundFigures largeLookup;
    pairedRounds([&] { return lookupNs(small, kSmallRoundClips * kClipSpacing); },
                 [&] { return lookupNs(large, kLargeRoundClips * kClipSpacing); }, smallLookup, largeLookup);
    RoundFigures smallFirst;
    RoundFigures largeFirst;
    RoundFigures smallClose;
    RoundFigures largeClose;
    pairedRounds([&] { return firstRebuildMs(kSmallRoundClips, smallClose); },
                 [&] { return firstRebuildMs(kLargeRoundClips, largeClose); }, smallFirst, largeFirst);
    std::printf("\nPlay-list rebuilds, %d rounds alternating (min / median / max)\n", kBenchRounds);
    printTarget("first rebuild ms, 10,000 clips", smallFirst, kTargetSmallMs, false);
    printTarget("first rebuild ms, 100,000 clips", largeFirst, kTargetLargeMs, false);
    printFigures("growth, 10x the clips", ratios(largeFirst, smallFirst), "x (n log n: ~11)");
    printFigures("close ms, 10,000 clips", smallClose, "ms");
    printFigures("close ms, 100,000 clips", largeClose, "ms");
    printFigures("growth, 10x the clips", ratios(largeClose, smallClose), "x (linear: ~10)");
    printTarget("close / first rebuild, 10,000", ratios(smallClose, smallFirst), kTargetCloseRatio, false);
    printTarget("close / first rebuild, 100,000", ratios(largeClose, largeFirst), kTargetCloseRatio, false);
    printTarget("rebuild ms, 10,000 clips", smallRebuild, kTargetSmallMs, false);
    printTarget("rebuild ms, 100,000 clips", largeRebuild, kTargetLargeMs, false);
    printFigures("growth, 10x the clips", ratios(largeRebuild, smallRebuild), "x (n log n: ~11)");
    printFigures("playClipAt ns, 10,000 clips", smallLookup, "ns");
    printFigures("playClipAt ns, 100,000 clips", largeLookup, "ns");
    printFigures("growth, 10x the clips", ratios(largeLookup, smallLookup), "x (log n: ~1.25)");
    release(small);
    release(large);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nplay-list rebuild of one track, and the longest playClipAt of a player thread\n");
    std::printf("%7s %12s %8s %16s %8s %16s %12s (target < %.1f)\n", "clips", "rebuild ms", "growth",
                "longest call us", "growth", "quiet longest us", "call/rebuild", kTargetWaitPerRebuild);
    double previousRebuild = 0.0;
    double previousCall = 0.0;
    auto growth = [](double now, double before) {
        char text[32];
        if (before > 0.0)
            std::snprintf(text, sizeof text, "%.1fx", now / before);
        else
            std::snprintf(text, sizeof text, "-");
        return std::string(text);
    };
    for (int clips : kClipCounts) {
        const double rebuild = reporter.seconds("BM_Rebuild/" + std::to_string(clips) + "/min_time:0.500");
        const Figures& f = g_figures[clips];
        if (rebuild <= 0.0)
            continue;
        std::printf("%7d %12.3f %8s %16.1f %8s %16.1f %12.4f\n", clips, rebuild * kMilliseconds,
                    growth(rebuild, previousRebuild).c_str(),
                    f.longestCall * kMicroseconds,
                    growth(f.longestCall, previousCall).c_str(),
                    f.longestQuiet * kMicroseconds, f.longestCall / rebuild);
        previousRebuild = rebuild;
        previousCall = f.longestCall;
    }
    printRounds();
    benchmark::Shutdown();
    return 0;
}
