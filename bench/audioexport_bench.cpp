// Offline export speed in audio seconds per wall second, beside the online
// render of the same graph in the same run: the render benchmark's graph
// (tracks of a tone and gain inserts into a master bus). Online, the test
// driver device renders the blocks and copies them to its outputs; the
// export renders the same blocks on this thread, moves the transport and
// writes them into a 32-bit float WAV file.
#include "audio/files/zuaudiofile.h"
#include "audio/files/zuaudioformat.h"
#include "audio/zutransport.h"
#include "benchgraph.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <map>

namespace {

constexpr double kSampleRate = 48000.0;
constexpr int kTracks = 128;
constexpr int kInserts = 4;
// Audio rendered per iteration on either side.
constexpr double kSecondsPerRound = 1.0;
constexpr int kOnline = 0;
constexpr int kExport = 1;

// Audio seconds per wall second by frames: online, export.
std::map<int, std::pair<double, double>> g_speeds;

void BM_exportBesideOnline(benchmark::State& state)
{
    const bool exporting = state.range(0) == kExport;
    const int frames = int(state.range(1));
    BenchGraph graph(kTracks, kInserts, frames);
    ZuTransport* transport = new ZuTransport;
    const QString path = graph.dir.filePath(QStringLiteral("export.wav"));
    ZuAudioFormat target;
    target.container = ZuAudioFormat::kWave;
    target.setSampleRate(kSampleRate);
    target.setSampleFormat(ZuAudioFile::kSampleFloat);
    const int blocks = int(kSecondsPerRound * kSampleRate / frames);
    const double seconds = blocks * frames / kSampleRate;
    ZuTestAudio* device = graph.system->testDevice();

    double audioSeconds = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (exporting) {
            if (!graph.system->exportAudio(nullptr, transport, nullptr, graph.root, path, target, 0.0, seconds)) {
                state.SkipWithError("the export failed");
                break;
            }
        } else {
            for (int b = 0; b < blocks; ++b)
                device->runBlock();
        }
        audioSeconds += seconds;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    QFile::remove(path);
    transport->release();
    const double speed = wall > 0 ? audioSeconds / wall : 0;
    state.counters["audio_s_per_wall_s"] = speed;
    (exporting ? g_speeds[frames].second : g_speeds[frames].first) = speed;
}

BENCHMARK(BM_exportBesideOnline)
    ->ArgNames({"export", "frames"})
    ->ArgsProduct({{kOnline, kExport}, {256, 1024}})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The transport and the audio processes are Qt objects.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_speeds.empty())
        return 0;
    std::printf("\nExport beside online render, %d tracks x %d inserts (audio seconds per wall second)\n", kTracks,
                kInserts);
    std::printf("%8s %12s %12s %8s\n", "frames", "online", "export", "ratio");
    for (const auto& [frames, speeds] : g_speeds) {
        if (speeds.first <= 0 || speeds.second <= 0)
            continue;
        std::printf("%8d %12.1f %12.1f %7.2fx\n", frames, speeds.first, speeds.second, speeds.second / speeds.first);
    }
    return 0;
}
