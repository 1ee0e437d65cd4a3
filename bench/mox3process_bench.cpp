// The gain test module run through ZuMox3PlugProcess::process beside its own
// process called directly on the same process data and buffers, in the
// same run: stereo blocks of 64, 256 and 1024 frames. Prints CPU ns per
// block of both, their ratio and the allocations per block of the hosted
// path (operator new on the rendering thread).
#include "allocationcounter.h"
#include "benchrounds.h"
#include "audio/zutransport.h"
#include "moxhostedplugin.h"
#include "plugins/host/iplugprocessor.h"
#include "plugins/host/zumox3plugin.h"
#include "plugins/host/zumox3plugprocess.h"
#include "zutestaudiosys.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <map>

namespace {

constexpr int kTargetFrames = 256;
constexpr double kTargetRatio = 3.0;

struct Figures
{
    // Zero marks a path that has not been measured; the table at the end leaves out a block size
    // until both times are above zero.
    double hostedNs = 0;
    double directNs = 0;
    double allocationsPerBlock = -1;
};
// Keyed by block size, so the hosted and the direct run of one size fill the same entry, and the
// table comes out in ascending order of frames.
std::map<int, Figures> g_figures;

// The library may call this several times with growing iteration counts. Each call builds its own
// transport, system and plugin, and overwrites the figures of the call before, so the last one is
// what gets printed.
void BM_gain(benchmark::State& state)
{
    const bool hosted = state.range(0) != 0;
    const int frames = int(state.range(1));
    auto* transport = new ZuTransport;
    auto* system = new ZuTestAudioSys;
    system->start(frames);
    {
        // The inner scope destroys the plugin before the system and the transport are released
        // below.
        orvanta::test::MoxHostedPlugin plugin(QStringLiteral("gain"));
        ZuMox3Plugin* node = plugin.node();
        auto* process = node ? static_cast<ZuMox3PlugProcess*>(node->audioProcess()) : nullptr;
        if (!process) {
            // This does not leave the function, so the measuring sits in the else branch and the
            // releases still run.
            state.SkipWithError("the gain module did not come up");
        } else {
            Tarvik::Mox::IPlugProcessor* processor = node->audioProcessor();
            // The direct call gets the very data the hosted path hands over.
            auto* data = const_cast<Tarvik::Mox::PlugProcessData*>(&process->processData());
            // One hosted cycle runs untimed in both modes; the direct loop then reuses the process
            // data as that cycle left it.
            system->advanceProcessCycle();
            process->process();
            long allocations = 0;
            const double start = threadCpuNs();
            if (hosted) {
                orvanta::test::AllocationCounter counter;
                for (auto _ : state) {
                    // Advancing the cycle is inside the timed loop, so its cost counts towards the
                    // hosted figure.
                    system->advanceProcessCycle();
                    benchmark::DoNotOptimize(process->process());
                }
                allocations = counter.count();
            } else {
                for (auto _ : state)
                    benchmark::DoNotOptimize(processor->process(data));
            }
            // 5,000,000 ns over 10,000 iterations gives 500 ns per block.
            const double ns = (threadCpuNs() - start) / double(state.iterations());
            state.counters["cpu_ns_per_block"] = ns;
            Figures& f = g_figures[frames];
            if (hosted) {
                f.hostedNs = ns;
                f.allocationsPerBlock = double(allocations) / double(state.iterations());
            } else {
                f.directNs = ns;
            }
        }
    }
    system->release();
    transport->release();
}

BENCHMARK(BM_gain)->ArgNames({"hosted", "frames"})->ArgsProduct({{0, 1}, {64, 256, 1024}});

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nGain module, stereo: hosted process beside its own process (target at %d frames: <= %.0fx)\n",
                kTargetFrames, kTargetRatio);
    std::printf("%8s %14s %14s %8s %14s\n", "frames", "direct cpu ns", "hosted cpu ns", "ratio", "allocs/block");
    for (const auto& [frames, f] : g_figures) {
        // A benchmark filter can leave one path unmeasured; skipping the row also avoids dividing
        // by zero.
        if (f.directNs <= 0 || f.hostedNs <= 0)
            continue;
        const double ratio = f.hostedNs / f.directNs;
        // The verdict uses the unrounded ratio: 3.004 prints as 3.00x but is "not met".
        std::printf("%8d %14.0f %14.0f %7.2fx %14.2f %s\n", frames, f.directNs, f.hostedNs, ratio,
                    f.allocationsPerBlock,
                    frames == kTargetFrames ? (ratio <= kTargetRatio ? "met" : "not met") : "");
    }
    return 0;
}
