// Renders N tracks, each a tone with M gain inserts behind it, into one
// master bus through the test driver device, block by block. Prints ns per
// block, the real-time factor, and ns per frame x channel x node beside a
// memcpy of the same bytes measured in the same run: one block's worth per
// node, passed from node buffer to node buffer through as many buffers as
// the graph has, so the reference works in the same memory.
// The same graph is also built from mixer channel strips (metered, at a
// gain other than 1) feeding the mixer's "Stereo Out"; the strips' cost is
// printed as the ratio of the two graphs' block times.
#include "benchgraph.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr double kSampleRate = 48000.0;
constexpr int kMemcpyRounds = 64;
constexpr int kTargetTracks = 128;
constexpr int kTargetInserts = 4;
constexpr int kTargetFrames = 256;
constexpr double kTargetRtFactor = 50;
constexpr double kAimedRtFactor = 100;
constexpr double kTargetXMemcpy = 3;
constexpr double kTargetStripCost = 0.25;

// ns to pass one block through every node once: each node's channels are
// copied into the next node's, round the ring of node buffers.
double memcpyNsPerBlock(int frames, int nodes)
{
    const size_t samples = size_t(frames);
    std::vector<std::vector<float>> buffers(size_t(nodes) * kBenchGraphChannels, std::vector<float>(samples, 1.0f));
    auto round = [&] {
        for (size_t b = 0; b < buffers.size(); ++b) {
            const size_t next = (b + kBenchGraphChannels) % buffers.size();
            std::memcpy(buffers[next].data(), buffers[b].data(), sizeof(float) * samples);
        }
        benchmark::ClobberMemory();
    };
    round(); // into the cache, as the graph is after its first blocks
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < kMemcpyRounds; ++r)
        round();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count())
           / kMemcpyRounds;
}

// The figures of the configuration the targets are set for.
struct TargetFigures
{
    double rtFactor = 0;
    double xMemcpy = 0;
};
TargetFigures g_target;

void BM_renderGraph(benchmark::State& state)
{
    const int tracks = int(state.range(0));
    const int inserts = int(state.range(1));
    const int frames = int(state.range(2));
    BenchGraph graph(tracks, inserts, frames);
    ZuTestAudio* device = graph.system->testDevice();

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        device->runBlock();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const double nsPerBlock =
        double(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count())
        / double(state.iterations());
    const double memcpyNs = memcpyNsPerBlock(frames, graph.nodes);
    const double units = double(frames) * kBenchGraphChannels * graph.nodes;
    const double blockNs = 1e9 * double(frames) / kSampleRate;

    state.counters["ns_per_block"] = nsPerBlock;
    state.counters["rt_factor"] = blockNs / nsPerBlock;
    state.counters["ns_per_fcn"] = nsPerBlock / units;
    state.counters["memcpy_ns_per_fcn"] = memcpyNs / units;
    state.counters["x_memcpy"] = nsPerBlock / memcpyNs;
    if (tracks == kTargetTracks && inserts == kTargetInserts && frames == kTargetFrames)
        g_target = {blockNs / nsPerBlock, nsPerBlock / memcpyNs};
}

BENCHMARK(BM_renderGraph)
    ->ArgNames({"tracks", "inserts", "frames"})
    ->ArgsProduct({{1, 8, 32, 128}, {0, 1, 4}, {32, 256, 1024}})
    ->Unit(benchmark::kMicrosecond);

double threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

// Block times of the strip comparison by frames: plain graph, strip graph.
std::map<int, std::pair<double, double>> g_strips;

void BM_stripsAndMixer(benchmark::State& state)
{
    const bool strips = state.range(0) != 0;
    const int frames = int(state.range(1));
    BenchGraph graph(kTargetTracks, kTargetInserts, frames, strips);
    ZuTestAudio* device = graph.system->testDevice();
    // The render runs on this thread: its CPU time is the graph's cost, and
    // stays comparable on a machine that other work keeps busy.
    const double start = threadCpuNs();
    for (auto _ : state)
        device->runBlock();
    const double nsPerBlock = (threadCpuNs() - start) / double(state.iterations());
    const double blockNs = 1e9 * double(frames) / kSampleRate;
    state.counters["cpu_ns_per_block"] = nsPerBlock;
    state.counters["rt_factor"] = blockNs / nsPerBlock;
    (strips ? g_strips[frames].second : g_strips[frames].first) = nsPerBlock;
}

// 128 tracks x 4 inserts, without and with strips and mixer, side by side.
BENCHMARK(BM_stripsAndMixer)
    ->ArgNames({"strips", "frames"})
    ->ArgsProduct({{0, 1}, {64, 256, 1024}})
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The mixer's thread runs an event loop.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_target.rtFactor > 0) {
        std::printf("\n%d tracks x %d inserts at %d frames: real-time factor %.1f (target >= %.0f, aim %.0f: %s); "
                    "ns per frame-channel-node %.2fx memcpy (target <= %.0fx: %s)\n",
                    kTargetTracks, kTargetInserts, kTargetFrames, g_target.rtFactor, kTargetRtFactor,
                    kAimedRtFactor, g_target.rtFactor >= kTargetRtFactor ? "met" : "not met",
                    g_target.xMemcpy, kTargetXMemcpy, g_target.xMemcpy <= kTargetXMemcpy ? "met" : "not met");
    }
    if (!g_strips.empty()) {
        std::printf("\nStrips and mixer, %d tracks x %d inserts (target: at most +%.0f %% over the graph alone)\n",
                    kTargetTracks, kTargetInserts, kTargetStripCost * 100);
        std::printf("%8s %14s %14s %10s %10s %8s\n", "frames", "graph cpu ns", "strips cpu ns", "rt graph", "rt strips",
                    "cost");
        for (const auto& [frames, times] : g_strips) {
            if (times.first <= 0 || times.second <= 0)
                continue;
            const double blockNs = 1e9 * double(frames) / kSampleRate;
            const double cost = times.second / times.first - 1.0;
            std::printf("%8d %14.0f %14.0f %10.1f %10.1f %+7.1f%% %s\n", frames, times.first, times.second,
                        blockNs / times.first, blockNs / times.second, cost * 100,
                        cost <= kTargetStripCost ? "met" : "not met");
        }
    }
    return 0;
}
