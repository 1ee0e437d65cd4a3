// Renders N tracks, each a tone with M gain inserts behind it, into one
// master bus through the test driver device, block by block. Prints ns per
// block, the real-time factor, and ns per frame x channel x node beside a
// memcpy of the same bytes measured in the same run: one block's worth per
// node, passed from node buffer to node buffer through as many buffers as
// the graph has, so the reference works in the same memory.
#include "audio/driver/zuaudiosys.h"
#include "audio/zuaudiobuffer.h"
#include "audio/zuaudioprocess.h"
#include "zutestaudio.h"
#include "zutestaudiosys.h"
#include "zutestgain.h"
#include "zutesttone.h"

#include <benchmark/benchmark.h>

#include <QSettings>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kChannels = 2;
constexpr double kSampleRate = 48000.0;
constexpr int kMemcpyRounds = 64;
constexpr float kInsertGain = 0.999f;
constexpr int kTargetTracks = 128;
constexpr int kTargetInserts = 4;
constexpr int kTargetFrames = 256;
constexpr double kTargetRtFactor = 50;
constexpr double kAimedRtFactor = 100;
constexpr double kTargetXMemcpy = 3;

struct Graph
{
    Graph(int tracks, int inserts, int frames)
    {
        QSettings settings(dir.filePath("orvanta.ini"), QSettings::IniFormat);
        system = std::make_unique<ZuTestAudioSys>();
        system->loadSettings(settings, true);
        system->testDevice()->setBufferSizeForTest(frames);
        system->resume();
        master = std::make_unique<ZuAudioProcess>();
        master->setBusType(kBusTypeStereo, 0);
        for (int t = 0; t < tracks; ++t) {
            auto tone = std::make_unique<ZuTestTone>(kChannels, 0.001f);
            auto track = std::make_unique<ZuAudioProcess>();
            track->setDeletesInserts(false);
            track->addSource(tone.get());
            for (int i = 0; i < inserts; ++i) {
                gains.push_back(std::make_unique<ZuTestGain>(kInsertGain));
                track->setInsert(gains.back().get(), i);
            }
            master->addSource(track.get());
            tones.push_back(std::move(tone));
            trackProcesses.push_back(std::move(track));
        }
        nodes = 1 + tracks * (2 + inserts);
        ZuTestAudio* device = system->testDevice();
        device->blockWork = [this, device, frames] {
            if (!master->process())
                return;
            for (int c = 0; c < kChannels; ++c) {
                if (float* out = device->outputChannelBuffer(c))
                    std::memcpy(out, master->outputChannel(c), sizeof(float) * size_t(frames));
            }
        };
    }
    ~Graph()
    {
        system->testDevice()->blockWork = nullptr;
        master->removeAllSources(-1);
        for (auto& track : trackProcesses)
            track->removeAllInserts(false);
        gains.clear();
        trackProcesses.clear();
        tones.clear();
        master.reset();
        system.reset();
    }

    QTemporaryDir dir;
    std::unique_ptr<ZuTestAudioSys> system;
    std::unique_ptr<ZuAudioProcess> master;
    std::vector<std::unique_ptr<ZuTestTone>> tones;
    std::vector<std::unique_ptr<ZuAudioProcess>> trackProcesses;
    std::vector<std::unique_ptr<ZuTestGain>> gains;
    int nodes = 0;
};

// ns to pass one block through every node once: each node's channels are
// copied into the next node's, round the ring of node buffers.
double memcpyNsPerBlock(int frames, int nodes)
{
    const size_t samples = size_t(frames);
    std::vector<std::vector<float>> buffers(size_t(nodes) * kChannels, std::vector<float>(samples, 1.0f));
    auto round = [&] {
        for (size_t b = 0; b < buffers.size(); ++b) {
            const size_t next = (b + kChannels) % buffers.size();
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
    Graph graph(tracks, inserts, frames);
    ZuTestAudio* device = graph.system->testDevice();

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        device->runBlock();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const double nsPerBlock =
        double(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count())
        / double(state.iterations());
    const double memcpyNs = memcpyNsPerBlock(frames, graph.nodes);
    const double units = double(frames) * kChannels * graph.nodes;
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

} // namespace

int main(int argc, char** argv)
{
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
    return 0;
}
