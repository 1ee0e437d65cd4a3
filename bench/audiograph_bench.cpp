// Renders N tracks, each a tone with M gain inserts behind it, into one
// master bus through the test driver device, block by block. Prints ns per
// block, the real-time factor, and ns per frame x channel x node beside a
// memcpy of the same bytes measured in the same run.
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
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kChannels = 2;
constexpr double kSampleRate = 48000.0;
constexpr int kMemcpyRounds = 64;
constexpr float kInsertGain = 0.999f;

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

// ns to copy the bytes one block moves through every node once.
double memcpyNsPerBlock(int frames, int nodes)
{
    const size_t bytes = sizeof(float) * size_t(frames) * kChannels * size_t(nodes);
    std::vector<char> from(bytes, 1);
    std::vector<char> to(bytes);
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < kMemcpyRounds; ++round) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count())
           / kMemcpyRounds;
}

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
}

BENCHMARK(BM_renderGraph)
    ->ArgNames({"tracks", "inserts", "frames"})
    ->ArgsProduct({{1, 8, 32, 128}, {0, 1, 4}, {32, 256, 1024}})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
