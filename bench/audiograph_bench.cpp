// Renders N tracks, each a tone with M gain inserts behind it, into one
// master bus through the test driver device, block by block. Prints ns per
// block, the real-time factor, and ns per frame x channel x node beside a
// memcpy of the same bytes measured in the same run: one block's worth per
// node, passed from node buffer to node buffer through as many buffers as
// the graph has, so the reference works in the same memory. Times are this
// thread's CPU time.
// The same graph is also built from mixer channel strips (metered, at a
// gain other than 1) feeding the mixer's "Stereo Out"; the strips' cost is
// printed as the ratio of the two graphs' block times.
// The target figures come from paired rounds on this thread's CPU clock:
// the 128 x 4 graph at 256 frames beside the memcpy reference timed between
// its rounds, and the graph with and without strips, built afresh and timed
// in turn every round, the first side alternating.
#include "benchgraph.h"
#include "benchrounds.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr double kSampleRate = 48000.0;
constexpr int kTargetTracks = 128;
constexpr int kTargetInserts = 4;
constexpr int kTargetFrames = 256;
constexpr double kTargetRtFactor = 100;
constexpr double kTargetXMemcpy = 2;
constexpr double kTargetStripCost = 0.25;
// Blocks timed per round and side.
constexpr int kRoundBlocks = 2000;
const int kStripFrames[] = {64, 256, 1024};

// CPU ns per block of the memcpy reference: one block's worth per node
// through as many buffers as the graph has.
struct MemcpyRing
{
    MemcpyRing(int frames, int nodes)
        : samples(size_t(frames)), buffers(size_t(nodes) * kBenchGraphChannels, std::vector<float>(samples, 1.0f))
    {
        round();
    }
    void round()
    {
        for (size_t b = 0; b < buffers.size(); ++b) {
            const size_t next = (b + kBenchGraphChannels) % buffers.size();
            std::memcpy(buffers[next].data(), buffers[b].data(), sizeof(float) * samples);
        }
        benchmark::ClobberMemory();
    }
    double cpuNsPerBlock()
    {
        const double start = threadCpuNs();
        for (int b = 0; b < kRoundBlocks; ++b)
            round();
        return (threadCpuNs() - start) / kRoundBlocks;
    }
    size_t samples;
    std::vector<std::vector<float>> buffers;
};

void BM_renderGraph(benchmark::State& state)
{
    const int tracks = int(state.range(0));
    const int inserts = int(state.range(1));
    const int frames = int(state.range(2));
    BenchGraph graph(tracks, inserts, frames);
    ZuTestAudio* device = graph.system->testDevice();

    const double start = threadCpuNs();
    for (auto _ : state)
        device->runBlock();
    const double nsPerBlock = (threadCpuNs() - start) / double(state.iterations());
    const double memcpyNs = MemcpyRing(frames, graph.nodes).cpuNsPerBlock();
    const double units = double(frames) * kBenchGraphChannels * graph.nodes;
    const double blockNs = 1e9 * double(frames) / kSampleRate;

    state.counters["ns_per_block"] = nsPerBlock;
    state.counters["rt_factor"] = blockNs / nsPerBlock;
    state.counters["ns_per_fcn"] = nsPerBlock / units;
    state.counters["memcpy_ns_per_fcn"] = memcpyNs / units;
    state.counters["x_memcpy"] = nsPerBlock / memcpyNs;
}

BENCHMARK(BM_renderGraph)
    ->ArgNames({"tracks", "inserts", "frames"})
    ->ArgsProduct({{1, 8, 32, 128}, {0, 1, 4}, {32, 256, 1024}})
    ->Unit(benchmark::kMicrosecond);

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
}

// 128 tracks x 4 inserts, without and with strips and mixer, side by side.
BENCHMARK(BM_stripsAndMixer)
    ->ArgNames({"strips", "frames"})
    ->ArgsProduct({{0, 1}, {64, 256, 1024}})
    ->Unit(benchmark::kMicrosecond);

// CPU ns per block over the round's blocks.
double cpuNsPerBlock(ZuTestAudio* device)
{
    const double start = threadCpuNs();
    for (int b = 0; b < kRoundBlocks; ++b)
        device->runBlock();
    return (threadCpuNs() - start) / kRoundBlocks;
}


void printRenderRounds()
{
    const int frames = kTargetFrames;
    BenchGraph graph(kTargetTracks, kTargetInserts, frames);
    ZuTestAudio* device = graph.system->testDevice();
    MemcpyRing ring(frames, graph.nodes);
    for (int b = 0; b < kRoundBlocks / 10; ++b)
        device->runBlock();
    RoundFigures render;
    RoundFigures copy;
    pairedRounds([&] { return cpuNsPerBlock(device); }, [&] { return ring.cpuNsPerBlock(); }, render, copy);
    const double blockNs = 1e9 * double(frames) / kSampleRate;
    RoundFigures rt;
    for (double ns : render.values)
        rt.values.push_back(blockNs / ns);
    std::printf("\n%d tracks x %d inserts at %d frames, %d rounds alternating with memcpy (min / median / max)\n",
                kTargetTracks, kTargetInserts, frames, kBenchRounds);
    printFigures("graph cpu ns per block", render, "ns");
    printFigures("memcpy cpu ns per block", copy, "ns");
    printTarget("real-time factor", rt, kTargetRtFactor, true);
    printTarget("ns per frame-channel-node / memcpy", ratios(render, copy), kTargetXMemcpy, false);
}

// One side of the strip pairing: a fresh graph, warmed, then timed.
double stripSide(bool strips, int frames)
{
    BenchGraph graph(kTargetTracks, kTargetInserts, frames, strips);
    ZuTestAudio* device = graph.system->testDevice();
    for (int b = 0; b < kRoundBlocks / 10; ++b)
        device->runBlock();
    return cpuNsPerBlock(device);
}

void printStripRounds()
{
    std::printf("\nStrips and mixer over the bare graph, %d tracks x %d inserts, paired per round (min / median / max)\n",
                kTargetTracks, kTargetInserts);
    for (int frames : kStripFrames) {
        RoundFigures withStrips;
        RoundFigures bare;
        pairedRounds([&] { return stripSide(true, frames); }, [&] { return stripSide(false, frames); }, withStrips,
                     bare);
        RoundFigures cost = ratios(withStrips, bare);
        for (double& c : cost.values)
            c -= 1.0;
        char label[64];
        std::snprintf(label, sizeof label, "%d frames: extra cost", frames);
        printTarget(label, cost, kTargetStripCost, false);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The mixer's thread runs an event loop.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRenderRounds();
    printStripRounds();
    return 0;
}
