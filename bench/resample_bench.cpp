// Resampling 60 s of stereo 44.1 kHz to 48 kHz: the clip audio reader and
// the converter bank in 1024-frame reads, beside libsamplerate's linear
// converter on the same input in the same blocks, measured in the same run.
#include "audio/files/zuwavefile.h"
#include "audio/files/zusrconvertbank.h"
#include "audio/zuaudiofilereader.h"

#include "collectingreporter.h"

#include <benchmark/benchmark.h>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <vector>

#ifdef ORVANTA_BENCH_HAVE_SAMPLERATE
#include <samplerate.h>
#endif

namespace {

constexpr double kFromRate = 44100.0;
constexpr double kToRate = 48000.0;
constexpr int kChannels = 2;
constexpr int kSeconds = 60;
// 44,100 frames a second for 60 seconds make 2,646,000 frames in each channel.
constexpr qint64 kInputFrames = qint64(kFromRate) * kSeconds;
// 48,000 * 60 - 2 = 2,879,998. The clip reader stops at this frame, and every benchmark reports it
// as its items per iteration, so the items per second share one nominal count whatever each
// converter really produced.
constexpr qint64 kOutputFrames = qint64(kToRate) * kSeconds - 2;
// Frames per read, of the output for the reader, of the input for the converters.
constexpr int kBlockFrames = 1024;

// Planar, one vector per channel. main fills it before the WAV file is written and before a
// benchmark runs; after that it is only read, so all runs convert the same samples.
std::vector<std::vector<float>> g_input;
QString g_path;

std::vector<std::vector<float>> makeInput()
{
    std::vector<std::vector<float>> input(kChannels, std::vector<float>(static_cast<size_t>(kInputFrames)));
    for (int c = 0; c < kChannels; ++c) {
        // Channel 0 carries a 440 Hz sine and channel 1 one of 880 Hz, both peaking at 0.5.
        for (qint64 i = 0; i < kInputFrames; ++i)
            input[size_t(c)][size_t(i)] = float(0.5 * std::sin(2.0 * M_PI * 440.0 * (c + 1) * double(i) / kFromRate));
    }
    return input;
}

bool writeFile(const QString& path)
{
    ZuWaveFile wave(path, nullptr);
    wave.setChannels(kChannels);
    wave.setBitsPerSample(32);
    wave.setSampleRate(kFromRate);
    if (!wave.createFile(path, true, false))
        return false;
    std::vector<float*> pointers;
    // writeFrames gets mutable pointers, so it works on a copy and g_input stays as it was made.
    // The copy must live until the write returns, since the pointers lead into it.
    auto copy = g_input;
    for (auto& channel : copy)
        pointers.push_back(channel.data());
    // The result is kept so that the file is closed on failure as well as on success.
    const bool ok = wave.writeFrames(pointers.data(), 0, kInputFrames);
    wave.close();
    return ok;
}

// The clip reader from a float WAV file in the page cache: file reads included.
void BM_ClipReader(benchmark::State& state)
{
    std::vector<std::vector<float>> out(kChannels, std::vector<float>(size_t(kBlockFrames)));
    float* pointers[kChannels] = {out[0].data(), out[1].data()};
    // Opened once outside the timed loop: the frame reads are in the measured time, the opening is
    // not.
    ZuWaveFile wave(g_path, nullptr);
    if (!wave.load()) {
        state.SkipWithError("cannot open");
        return;
    }
    for (auto _ : state) {
        // A new reader for each iteration, so no pass starts from where the last one ended; making
        // it is part of the time.
        ZuAudioFileReader reader;
        // Positions count output frames at 48 kHz. 2,879,998 frames take 2,813 reads, the last of
        // only 510 frames.
        for (qint64 at = 0; at < kOutputFrames; at += kBlockFrames)
            reader.read(&wave, kToRate, pointers, at, std::min<qint64>(kBlockFrames, kOutputFrames - at), nullptr);
        benchmark::DoNotOptimize(out[0].data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kOutputFrames);
}

// The converter bank on the input in memory.
void BM_ConvertBank(benchmark::State& state)
{
    for (auto _ : state) {
        // The bank is given input frames per output frame, 44100 / 48000 = 0.91875, the inverse of
        // the ratio libsamplerate takes below.
        ZuSRConvertBank bank(kChannels, float(kFromRate / kToRate));
        qint64 made = 0;
        // Here positions count input frames: 2,584 blocks, the last of 1,008 frames.
        for (qint64 at = 0; at < kInputFrames; at += kBlockFrames) {
            const float* inputs[kChannels] = {g_input[0].data() + at, g_input[1].data() + at};
            const int n = int(std::min<qint64>(kBlockFrames, kInputFrames - at));
            int produced = 0;
            // One block can take several calls with the same arguments, as long as process returns
            // true. The call that returns false may have produced frames too, so they are added
            // after the loop.
            while (bank.process(inputs, n, &produced))
                made += produced;
            made += produced;
        }
        benchmark::DoNotOptimize(made);
        benchmark::DoNotOptimize(bank.buffers()[0]);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kOutputFrames);
}

#ifdef ORVANTA_BENCH_HAVE_SAMPLERATE
// libsamplerate's linear converter on the same input in the same blocks; it
// takes interleaved frames, so the blocks are interleaved first, as a caller
// with planar audio must. With range 1 the blocks are read from the same
// file as the clip reader's, through the same frame reads.
void BM_LibsamplerateLinear(benchmark::State& state)
{
    const bool fromFile = state.range(0) != 0;
    std::vector<float> in(size_t(kBlockFrames) * kChannels);
    std::vector<float> out(size_t(ZuSRConvertBank::kBufferFrames) * kChannels);
    std::vector<std::vector<float>> planar(kChannels, std::vector<float>(size_t(kBlockFrames)));
    float* planarPointers[kChannels] = {planar[0].data(), planar[1].data()};
    ZuWaveFile wave(g_path, nullptr);
    // Only the file variant needs the file; from memory the wave object stays unloaded.
    if (fromFile && !wave.load()) {
        state.SkipWithError("cannot open");
        return;
    }
    for (auto _ : state) {
        int error = 0;
        // Made and deleted within each iteration, as the reader and the bank are, so set-up cost
        // counts on every side.
        SRC_STATE* src = src_new(SRC_LINEAR, kChannels, &error);
        if (!src) {
            state.SkipWithError("no converter");
            break;
        }
        qint64 made = 0;
        for (qint64 at = 0; at < kInputFrames; at += kBlockFrames) {
            const int n = int(std::min<qint64>(kBlockFrames, kInputFrames - at));
            if (fromFile)
                wave.readFrames(planarPointers, at, n, nullptr);
            for (int i = 0; i < n; ++i) {
                for (int c = 0; c < kChannels; ++c)
                    in[size_t(i * kChannels + c)] = fromFile ? planar[size_t(c)][size_t(i)] : g_input[size_t(c)][size_t(at + i)];
            }
            // Zeroed first, so end_of_input stays 0 and the converter takes each block as the
            // continuation of one stream.
            SRC_DATA data = SRC_DATA();
            data.data_in = in.data();
            data.input_frames = n;
            data.data_out = out.data();
            data.output_frames = ZuSRConvertBank::kBufferFrames;
            data.src_ratio = kToRate / kFromRate;
            // A call may use only part of the input, so it repeats until the block is used up.
            // Frames used are multiplied by the channel count because data_in points at
            // interleaved samples. The output pointer never moves: each call overwrites the last,
            // and only the count is kept.
            while (data.input_frames > 0) {
                src_process(src, &data);
                made += data.output_frames_gen;
                data.data_in += data.input_frames_used * kChannels;
                data.input_frames -= data.input_frames_used;
            }
        }
        benchmark::DoNotOptimize(made);
        benchmark::DoNotOptimize(out.data());
        src_delete(src);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kOutputFrames);
}
#endif

void printSummary(const CollectingReporter& r)
{
    const double reader = r.seconds("BM_ClipReader");
    const double bank = r.seconds("BM_ConvertBank");
    // The library appends the argument to the registered name: /0 is the run from memory, /1 the
    // run from the file.
    const double reference = r.seconds("BM_LibsamplerateLinear/0");
    const double fileReference = r.seconds("BM_LibsamplerateLinear/1");
    std::printf("\nResampling %d s of stereo 44.1 kHz to 48 kHz in %d-frame reads (ms per run)\n", kSeconds,
                kBlockFrames);
    std::printf("%-34s %10s %12s  %s\n", "converter", "ms", "vs libsr", "target");
    // The ratio is reference time over own time, so above 1 is faster: 50 ms against 60 ms prints
    // 1.20x. The verdict compares the unrounded times, so 100.2 ms against 100 ms prints 1.00x and
    // still misses. A row without a time is left out.
    auto row = [&](const char* name, double seconds, double reference) {
        if (seconds <= 0)
            return;
        char ratio[32] = "-";
        if (reference > 0)
            std::snprintf(ratio, sizeof(ratio), "%.2fx", reference / seconds);
        std::printf("%-34s %10.2f %12s  %s\n", name, seconds * 1e3, ratio,
                    reference > 0 ? (seconds <= reference ? "at least 1.00x: met" : "at least 1.00x: missed")
                                  : "libsamplerate unavailable");
    };
    // Each row is held against the reference with the same source, so file reading weighs on both
    // sides or on neither.
    row("clip reader, from the file", reader, fileReference);
    row("converter bank, from memory", bank, reference);
    if (fileReference > 0)
        std::printf("%-34s %10.2f\n", "libsamplerate linear, from the file", fileReference * 1e3);
    if (reference > 0)
        std::printf("%-34s %10.2f\n", "libsamplerate linear, from memory", reference * 1e3);
}

} // namespace

int main(int argc, char** argv)
{
    // Removes the folder and the WAV file when main returns, so it has to outlive the benchmarks.
    QTemporaryDir folder;
    g_input = makeInput();
    g_path = folder.filePath(QStringLiteral("tone.wav"));
    if (!folder.isValid() || !writeFile(g_path)) {
        std::fprintf(stderr, "cannot write the test file\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("BM_ClipReader", BM_ClipReader)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ConvertBank", BM_ConvertBank)->Unit(benchmark::kMillisecond);
#ifdef ORVANTA_BENCH_HAVE_SAMPLERATE
    benchmark::RegisterBenchmark("BM_LibsamplerateLinear", BM_LibsamplerateLinear)
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond);
#else
    std::printf("libsamplerate unavailable: built without it\n");
#endif
    // Collects the times during the run; the summary can only be printed from it afterwards.
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printSummary(reporter);
    return 0;
}
