// Building the peak file of one hour of 48 kHz stereo 16-bit WAV with no
// pause between chunks, beside reading the same file into floats in the
// same chunks (the reading the build cannot avoid); and rendering one
// 180-second waveform section at a coarse zoom (from the peak file) and a
// fine one (from the audio), beside filling the same picture with its
// background only. All in the same run; the coarse section also in paired
// rounds beside its background, against its target time.
#include "audio/files/zuaudioimage.h"
#include "audio/files/zuaudioimagefile.h"
#include "audio/files/zuaudioimagefilethread.h"
#include "audio/files/zuaudioimagesection.h"
#include "audio/files/zuwavefile.h"

#include "benchrounds.h"
#include "benchwave.h"
#include "collectingreporter.h"

#include <benchmark/benchmark.h>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// With the values below this makes 172,800,000 frames, or 691,200,000 bytes of 16-bit stereo
// samples.
constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr int kSeconds = 3600;
constexpr qint64 kFrames = qint64(kRate) * kSeconds;
constexpr double kTargetRealTime = 50.0;
constexpr double kSectionSeconds = 180.0;
constexpr double kSectionHeight = 128.0;
// Coarse: 480 frames a pixel, from the peak file; fine: 120, from the audio.
constexpr double kCoarsePixelsPerSecond = 100.0;
// The two zooms lie on either side of ZuAudioImageFile::kBlockFrames, which decides the source
// named in the summary. Changing a zoom or the rate can move a section to the other source.
constexpr double kFinePixelsPerSecond = 400.0;
// Fixed because one run handles a whole hour of audio. It is also part of kRunSuffix, the ending
// the library gives the names of benchmarks with set iterations and real time.
constexpr int kHourRuns = 2;
const std::string kRunSuffix = "/iterations:" + std::to_string(kHourRuns) + "/real_time";

// Both paths are set by makeFile before a benchmark uses them. The scratch peak file is apart from
// the one the section fixture builds.
QString g_audioPath;
QString g_scratchPeakPath;

bool makeFile(const QString& folder)
{
    g_audioPath = folder + QStringLiteral("/hour.wav");
    g_scratchPeakPath = folder + QStringLiteral("/scratch.peak");
    // A sine with peak 0.9, channel 1 at twice the frequency of channel 0. The first term restarts
    // each second and the second adds the number of whole seconds as phase, so consecutive seconds
    // differ: frame 48000 gives sin(1), not sin(0).
    return writeBenchWave(g_audioPath, kChannels, 16, kRate, kSeconds, [](int c, qint64 frame) {
        return 0.9f * float(std::sin(0.002 * double(frame % kRate) * (c + 1) + double(frame / kRate)));
    });
}

void BM_PeakBuild(benchmark::State& state)
{
    for (auto _ : state) {
        // The path is claimed in each iteration before a builder is made for it. A refused claim
        // ends the benchmark with an error instead of timing a build that can't own its output.
        if (!ZuAudioImageFileThread::claim(g_scratchPeakPath)) {
            state.SkipWithError("peak path taken");
            break;
        }
        ZuAudioImageFileThread builder(g_audioPath, g_scratchPeakPath, 0);
        builder.start();
        // Waits for the builder thread, so the iteration spans the whole build and the result can
        // be read afterwards.
        builder.wait();
        if (builder.result() != ZuAudioImageFileThread::Result::Written)
            state.SkipWithError("build failed");
    }
}

// The same file read in the builder's chunks, without the reduction.
void BM_ReadChunks(benchmark::State& state)
{
    // Taken from the builder's own constant so that this reference follows any change of the chunk
    // size.
    const qint64 chunk = ZuAudioImageFile::kBuildChunkFrames;
    std::vector<std::vector<float>> block(kChannels, std::vector<float>(size_t(chunk)));
    std::vector<float*> pointers;
    for (auto& channel : block)
        pointers.push_back(channel.data());
    for (auto _ : state) {
        // A fresh file object per iteration, so opening and loading are part of the measured time.
        ZuWaveFile wave(g_audioPath, nullptr);
        if (!wave.load()) {
            state.SkipWithError("cannot open");
            break;
        }
        for (qint64 at = 0; at < kFrames; at += chunk)
            wave.readFrames(pointers.data(), at, chunk, nullptr);
        benchmark::DoNotOptimize(block[0].data());
    }
}

struct SectionFixture
{
    // The file is given up through release() instead of delete, hence the custom deleter. The
    // lambda captures nothing and so converts to the plain function pointer in the type.
    std::unique_ptr<ZuWaveFile, void (*)(ZuWaveFile*)> file{nullptr, [](ZuWaveFile* f) { f->release(); }};
    // Obtained from the file and not deleted by this fixture.
    ZuAudioImage* image = nullptr;
};
// Borrowed from main's local fixture, because benchmark functions receive just their state. It is
// set before the run and cleared after the last use.
SectionFixture* g_section = nullptr;

void BM_SectionRender(benchmark::State& state)
{
    const double pps = double(state.range(0));
    // Built once outside the loop, so the timing covers drawing and not construction. 180 seconds
    // span 18,000 pixels at 100 pixels a second and 72,000 at 400.
    ZuAudioImageSection section(g_section->image, g_section->file.get(), kChannels, 0.0, kSectionSeconds, pps,
                                kSectionHeight, QColor(QStringLiteral("#3070b0")));
    for (auto _ : state) {
        const QImage image = section.createImage(pps, kSectionHeight);
        // Guards against timing a picture without a waveform, which would look fast and mean
        // nothing.
        if (!section.hasPeaks())
            state.SkipWithError("no peaks");
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The picture of the same size with its background only.
void BM_SectionBackground(benchmark::State& state)
{
    const double pps = double(state.range(0));
    // With no image and no file there is nothing to draw but the background, which gives the base
    // cost of a picture this size.
    ZuAudioImageSection section(nullptr, nullptr, kChannels, 0.0, kSectionSeconds, pps, kSectionHeight, Qt::blue);
    for (auto _ : state) {
        const QImage image = section.createImage(pps, kSectionHeight);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void printSummary(const CollectingReporter& r)
{
    // These names carry the suffix for fixed iterations and real time. Without it the lookup would
    // miss the runs.
    const double build = r.seconds("BM_PeakBuild" + kRunSuffix);
    const double read = r.seconds("BM_ReadChunks" + kRunSuffix);
    if (build > 0) {
        // Audio seconds per wall second: a build of 36 s gives 100, printed as 2.00x the target of
        // 50. The limit for meeting it is 72 s.
        const double speed = kSeconds / build;
        std::printf("\nPeak file of 1 hour of 48 kHz stereo 16-bit WAV, no pause between chunks (one builder thread)\n");
        std::printf("%-22s %10s %14s %12s  %s\n", "", "seconds", "audio s/wall s", "ratio", "target");
        std::printf("%-22s %10.2f %14.1f %11.2fx  at least %.0fx real time: %s\n", "build", build, speed,
                    speed / kTargetRealTime, kTargetRealTime, speed >= kTargetRealTime ? "met" : "missed");
        if (read > 0)
            std::printf("%-22s %10.2f %14.1f %11.2fx  (build time / read time)\n", "read into floats", read,
                        kSeconds / read, build / read);
    }
    std::printf("\nOne %g-second waveform section, %g pixels high (ms per picture)\n", kSectionSeconds, kSectionHeight);
    std::printf("%-26s %10s %12s %12s\n", "", "section", "background", "ratio");
    // Cast to int as in the registration, so that the names end in "/100" and "/400".
    for (int pps : {int(kCoarsePixelsPerSecond), int(kFinePixelsPerSecond)}) {
        const std::string arg = "/" + std::to_string(pps);
        const double section = r.seconds("BM_SectionRender" + arg) * 1000.0;
        const double background = r.seconds("BM_SectionBackground" + arg) * 1000.0;
        // A zoom without a measured time gets no row.
        if (section <= 0)
            continue;
        char label[64];
        // The source is worked out from the zoom, not observed: frames per pixel, 480 or 120, are
        // compared with the peak file's block size.
        std::snprintf(label, sizeof label, "%d px/s (%s)", pps,
                      kRate / double(pps) >= ZuAudioImageFile::kBlockFrames ? "peak file" : "audio");
        std::printf("%-26s %10.2f %12.2f %11.2fx\n", label, section, background,
                    background > 0 ? section / background : 0.0);
    }
}

constexpr double kTargetSectionMs = 20.0;
// Averaging over ten pictures steadies a short measurement. At the target of 20 ms a round's
// section side takes 200 ms.
constexpr int kPicturesPerRound = 10;

// Milliseconds per picture of a section over the round's pictures.
double msPerPicture(ZuAudioImageSection& section, double pps)
{
    // Each image is also destroyed inside the timed span, for the section and the background
    // alike.
    const double seconds = secondsOf([&] {
        for (int i = 0; i < kPicturesPerRound; ++i) {
            const QImage image = section.createImage(pps, kSectionHeight);
            benchmark::DoNotOptimize(image.constBits());
        }
    });
    return seconds * 1000.0 / kPicturesPerRound;
}

void printRounds()
{
    const double pps = kCoarsePixelsPerSecond;
    // Both sections are made once and reused in all rounds, so construction stays out of the
    // figures. Size and zoom are the same, leaving the waveform as the difference.
    ZuAudioImageSection peaks(g_section->image, g_section->file.get(), kChannels, 0.0, kSectionSeconds, pps,
                              kSectionHeight, QColor(QStringLiteral("#3070b0")));
    ZuAudioImageSection background(nullptr, nullptr, kChannels, 0.0, kSectionSeconds, pps, kSectionHeight, Qt::blue);
    RoundFigures section;
    RoundFigures plain;
    pairedRounds([&] { return msPerPicture(peaks, pps); }, [&] { return msPerPicture(background, pps); }, section,
                 plain);
    std::printf("\nOne %g-second section at %g px/s from the peak file, %d rounds alternating (min / median / max)\n",
                kSectionSeconds, pps, kBenchRounds);
    // The target is an upper limit here, as the figure is a time and not a speed.
    printTarget("section ms per picture", section, kTargetSectionMs, false);
    printFigures("background only", plain, "ms");
    printFigures("section / background", ratios(section, plain), "x");
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before the application object, which picks its platform plug-in when
    // constructed. Offscreen lets the pictures be drawn without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Declared before the fixture, so it is destroyed after it: the audio file object is released
    // before its folder is removed.
    QTemporaryDir folder;
    if (!folder.isValid() || !makeFile(folder.path())) {
        std::fprintf(stderr, "cannot write the test file\n");
        return 1;
    }
    // Set before the overview image is requested, so that the fixture's own peak file is also
    // built without pauses.
    ZuAudioImageFile::setBuildPauseMs(0);
    SectionFixture section;
    section.file.reset(new ZuWaveFile(g_audioPath, nullptr));
    section.image = static_cast<ZuAudioImage*>(section.file->overviewImage());
    // The peak file is built in the background. Waiting here keeps that work from overlapping the
    // measurements and gives the coarse section its peaks.
    while (section.image && section.image->isBusy())
        QThread::msleep(10);
    // Covers both a missing image and a build that ended without a usable peak file.
    if (!section.image || !section.image->peakFile()->isReady()) {
        std::fprintf(stderr, "cannot build the peak file\n");
        return 1;
    }
    g_section = &section;

    benchmark::Initialize(&argc, argv);
    // Real time is needed because the build works on its own thread while this one waits, so this
    // thread's CPU time would miss it. The read uses the same settings to stay comparable.
    for (auto* hour : {benchmark::RegisterBenchmark("BM_PeakBuild", BM_PeakBuild),
                       benchmark::RegisterBenchmark("BM_ReadChunks", BM_ReadChunks)})
        hour->Unit(benchmark::kSecond)->Iterations(kHourRuns)->UseRealTime();
    for (double pps : {kCoarsePixelsPerSecond, kFinePixelsPerSecond}) {
        benchmark::RegisterBenchmark("BM_SectionRender", BM_SectionRender)->Arg(int(pps))->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_SectionBackground", BM_SectionBackground)
            ->Arg(int(pps))
            ->Unit(benchmark::kMillisecond);
    }
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter);
    // Needs g_section, so it runs before the pointer is cleared.
    printRounds();
    benchmark::Shutdown();
    // Cleared before the local fixture it points to is destroyed.
    g_section = nullptr;
    return 0;
}
