// A host's 512-frame read of the component's audio stream beside the same
// engine cycle through the stand-alone manual driver, in the same run: one
// stereo ramp source in the first output bus of each side's graph device.
// The host side is the whole product path: the reader, the plug-in audio
// driver and the instance's proxy with the process object beside the
// source, then the interleaving into the host's buffer; the driver side is
// one pumped block with its conversion into the driver's buffers. Prints
// CPU ns per cycle of each (this thread's CPU clock; min / median / max
// over paired rounds, the first side alternating), their ratio beside the
// target, and the allocations per read.
#include "allocationcounter.h"
#include "app/zupluginobject.h"
#include "app/zustartuphooks.h"
#include "audio/driver/zupluginaudio.h"
#include "audio/driver/zupluginaudioproxy.h"
#include "audio/zuaudioprocess.h"
#include "benchrounds.h"
#include "cova/shell/covaprocessextension.h"
#include "framework/sdkbase/iaudiostream.h"
#include "framework/sdkbase/iaudiostreamaccessor.h"
#include "framework/sdkbase/ipluginbase.h"
#include "framework/zuapplicationbase.h"
#include "framework/zuresourcebundle.h"
#include "host/component/zumox3componentaudiostream.h"
#include "host/component/zumox3componentinstance.h"
#include "simhost/simhost.h"
#include "zumanualaudiorig.h"
#include "zutestramp.h"

#include <QApplication>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kFrames = 512;
constexpr int kChannels = 2;
constexpr double kTargetRatio = 1.2;
constexpr int kWarmUpCycles = 200;
constexpr int kTimedCycles = 20000;

long g_allocationsPerRead = -1;

// CPU ns per host read of kFrames: an initialised component instance in
// the simulated host, the ramp beside the process object in its proxy's
// output bus.
double hostReadNs()
{
    ZuApplicationBase::setApplicationMode(ZuApplicationBase::kModeInHost);
    auto host = std::make_unique<SimHost::SimHost>();
    auto* plugin = new ZuPluginObject(QStringLiteral("Mox3HostName"));
    auto* instance = new ZuMox3ComponentInstance(plugin);
    plugin->release();
    double ns = 0.0;
    if (static_cast<Tarvik::IPluginBase*>(instance)->initialize(host->context()) == Tarvik::kResultOk) {
        auto* key = static_cast<ZuAudioProcess*>(instance->processObject());
        ZuAudioProcess* bus = instance->pluginAudio()->proxy(key)->outputBus();
        auto* ramp = new ZuTestRamp(kChannels);
        bus->addSource(ramp);
        Tarvik::IAudioStreamAccessor* reader = instance->audioStream()->createAccessor();
        std::vector<float> buffer(size_t(kFrames * kChannels));
        for (int i = 0; i < kWarmUpCycles; ++i)
            reader->read(kFrames, buffer.data());
        {
            orvanta::test::AllocationCounter counter;
            reader->read(kFrames, buffer.data());
            g_allocationsPerRead = counter.count();
        }
        const double start = threadCpuNs();
        for (int i = 0; i < kTimedCycles; ++i)
            reader->read(kFrames, buffer.data());
        ns = (threadCpuNs() - start) / kTimedCycles;
        reader->release();
        bus->removeSource(ramp);
        ramp->release();
        static_cast<Tarvik::IPluginBase*>(instance)->terminate();
    }
    instance->hostUnknown()->release();
    host.reset();
    ZuApplicationBase::setApplicationMode(ZuApplicationBase::kModeStandAlone);
    return ns;
}

// CPU ns per block of kFrames pumped through the manual driver, the ramp
// in the first output bus.
double manualBlockNs()
{
    ZuManualAudioRig rig(kFrames);
    ZuAudioProcess* bus = rig.outputBus();
    if (!rig.isRunning() || !bus || rig.blockFrames() != kFrames)
        return 0.0;
    auto* ramp = new ZuTestRamp(kChannels);
    bus->addSource(ramp);
    rig.pump(kWarmUpCycles);
    const double start = threadCpuNs();
    for (int i = 0; i < kTimedCycles; ++i)
        rig.pump(1);
    const double ns = (threadCpuNs() - start) / kTimedCycles;
    bus->removeSource(ramp);
    ramp->release();
    return ns;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    registerResourceBundle();
    installStartupHooks();
    RoundFigures host;
    RoundFigures manual;
    pairedRounds(hostReadNs, manualBlockNs, host, manual);
    std::printf("\nStereo cycle of %d frames, CPU ns (min / median / max over %d rounds)\n", kFrames, kBenchRounds);
    std::printf("  host read (stream reader)   %10.0f %10.0f %10.0f\n", host.min(), host.median(), host.max());
    std::printf("  manual driver block         %10.0f %10.0f %10.0f\n", manual.min(), manual.median(), manual.max());
    if (manual.median() > 0 && host.median() > 0) {
        const double ratio = host.median() / manual.median();
        std::printf("  ratio host / manual: %.2fx (target <= %.1fx: %s); allocations per read: %ld\n", ratio,
                    kTargetRatio, ratio <= kTargetRatio ? "met" : "not met", g_allocationsPerRead);
    } else {
        std::printf("  a side did not run\n");
    }
    return 0;
}
