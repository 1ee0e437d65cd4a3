// Reading ten minutes of stereo WAV from the page cache into floats: the
// audio file's frame reads beside libsndfile's sf_readf_float on the same
// file and memcpy of the same bytes, measured in the same run. Then paired
// rounds of the same file read at random places in 1.5 KiB pieces and read
// whole, ours beside libsndfile.
#include "audio/files/zuwavefile.h"

#include "benchrounds.h"
#include "benchwave.h"
#include "collectingreporter.h"

#include <benchmark/benchmark.h>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#ifdef ORVANTA_BENCH_HAVE_SNDFILE
#include <sndfile.h>
#endif

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr int kSeconds = 600;
// The cast comes before the multiplication so that it runs in 64 bits. The result is 28,800,000
// frames, which is 115,200,000 bytes at 16 bits and 172,800,000 at 24.
constexpr qint64 kFrames = qint64(kRate) * kSeconds;
// Frames per read call on every side.
constexpr qint64 kBlockFrames = 4096;
// Decimal megabytes, not 1,048,576 bytes.
constexpr double kBytesPerMB = 1e6;
// These depths are the keys of g_files, the benchmark arguments and the rows of the summary, so a
// depth added here reaches all three.
const int kBitDepths[] = {16, 24};

struct BenchFile
{
    QString path;
    std::vector<char> data; // the sample data, in memory for the memcpy reference
    qint64 dataSize = 0;
};
// Keyed by bit depth. Indexing a missing key would insert an empty entry with no path, so main
// makes every file before a benchmark runs.
std::map<int, BenchFile> g_files;

// Ten minutes of a stereo tone written by the WAV writer, then read once so
// that the page cache holds it.
bool makeFile(const QString& folder, int bits)
{
    BenchFile file;
    file.path = QStringLiteral("%1/tone%2.wav").arg(folder).arg(bits);
    // A sawtooth from -0.5 to 0.495. The step per frame is 3 in channel 0 and 4 in channel 1, so
    // the channels differ and repeat after 200 and 50 frames. Frame 50 of channel 0 gives 150 %
    // 200 = 150, hence 0.75 - 0.5 = 0.25.
    if (!writeBenchWave(file.path, kChannels, bits, kRate, kSeconds, [](int c, qint64 frame) {
            return 0.5f * float((frame * (c + 3)) % 200) / 100.0f - 0.5f;
        }))
        return false;
    // Loaded to learn where the samples start, since the raw copy below must skip the header.
    ZuWaveFile wave(file.path, nullptr);
    if (!wave.load())
        return false;
    file.dataSize = kFrames * kChannels * bits / 8;
    QFile in(file.path);
    // Every page of the copy is written here, so that no first-touch page
    // fault is measured; reading the file also puts it in the page cache.
    file.data.assign(size_t(file.dataSize), 0);
    // A short read counts as failure too: the memcpy reference must hold exactly the sample bytes
    // that the readers decode.
    if (!in.open(QIODevice::ReadOnly) || !in.seek(wave.dataOffset())
        || in.read(file.data.data(), file.dataSize) != file.dataSize)
        return false;
    // Moved because the entry carries more than 100 MB of samples. The file is registered only
    // after each step has succeeded.
    g_files[bits] = std::move(file);
    return true;
}

void setThroughput(benchmark::State& state, const BenchFile& file)
{
    // Counts the stored sample bytes rather than the floats produced, so the readers and memcpy
    // share one unit.
    state.SetBytesProcessed(int64_t(state.iterations()) * file.dataSize);
}

// Opening, loading and closing are inside the timed loop, as they are on the libsndfile side. The
// benchmark argument is the bit depth.
void BM_AudioFileReadFrames(benchmark::State& state)
{
    const BenchFile& file = g_files[int(state.range(0))];
    // One buffer per channel, because readFrames takes an array of channel pointers. The pointers
    // stay valid since the buffers aren't resized afterwards.
    std::vector<std::vector<float>> block(kChannels, std::vector<float>(size_t(kBlockFrames)));
    std::vector<float*> pointers;
    for (auto& channel : block)
        pointers.push_back(channel.data());
    for (auto _ : state) {
        ZuWaveFile wave(file.path, nullptr);
        if (!wave.load()) {
            state.SkipWithError("cannot open");
            break;
        }
        // 28,800,000 frames are 7031 full blocks and a rest of 1024, so the minimum trims the last
        // call.
        for (qint64 at = 0; at < kFrames; at += kBlockFrames)
            wave.readFrames(pointers.data(), at, std::min(kBlockFrames, kFrames - at), nullptr);
        benchmark::DoNotOptimize(block[0].data());
        wave.close();
    }
    setThroughput(state, file);
}

#ifdef ORVANTA_BENCH_HAVE_SNDFILE
void BM_SndfileReadFloat(benchmark::State& state)
{
    const BenchFile& file = g_files[int(state.range(0))];
    // libsndfile delivers interleaved samples, so one buffer holds frames times channels: 8192
    // floats.
    std::vector<float> block(size_t(kBlockFrames * kChannels));
    // Kept in a named array so that the pointer passed to sf_open stays valid, and encoded outside
    // the loop so that the conversion isn't timed.
    const QByteArray path = QFile::encodeName(file.path);
    for (auto _ : state) {
        // libsndfile expects the format field to be zero when a file is opened for reading, so the
        // struct is cleared before each open.
        SF_INFO info = SF_INFO();
        SNDFILE* snd = sf_open(path.constData(), SFM_READ, &info);
        if (!snd) {
            state.SkipWithError("cannot open");
            break;
        }
        // No seek is needed: each read continues where the previous one ended.
        for (qint64 at = 0; at < kFrames; at += kBlockFrames)
            sf_readf_float(snd, block.data(), std::min(kBlockFrames, kFrames - at));
        benchmark::DoNotOptimize(block.data());
        sf_close(snd);
    }
    setThroughput(state, file);
}
#endif

// The same bytes copied block by block into a buffer of the read size.
void BM_MemcpyData(benchmark::State& state)
{
    const int bits = int(state.range(0));
    const BenchFile& file = g_files[bits];
    // 16,384 bytes at 16 bits and 24,576 at 24, the stored size of the block the readers decode
    // per call.
    const qint64 blockBytes = kBlockFrames * kChannels * bits / 8;
    std::vector<char> block(static_cast<size_t>(blockBytes));
    const char* data = file.data.data();
    for (auto _ : state) {
        for (qint64 at = 0; at < file.dataSize; at += blockBytes) {
            std::memcpy(block.data(), data + at, size_t(std::min(blockBytes, file.dataSize - at)));
            // Each copy overwrites the same buffer. Without this barrier the compiler could drop
            // the copies whose result is replaced unread.
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(block.data());
    }
    setThroughput(state, file);
}

// A time of zero or less gives 0, which printSummary takes as "not measured" instead of dividing
// by it.
double megabytesPerSecond(qint64 bytes, double seconds)
{
    return seconds > 0 ? double(bytes) / seconds / kBytesPerMB : 0.0;
}

void printSummary(const CollectingReporter& r)
{
    std::printf("\nReading 10 minutes of 48 kHz stereo WAV into floats, blocks of %lld frames (MB/s of sample data)\n",
                static_cast<long long>(kBlockFrames));
    std::printf("%-8s %10s %12s %12s %14s %14s  %s\n", "bits", "ours", "libsndfile", "memcpy", "ours/libsndfile",
                "ours/memcpy", "target");
    for (int bits : kBitDepths) {
        const qint64 size = g_files[bits].dataSize;
        // The library appends the argument to the registered name, as in "BM_MemcpyData/16". Names
        // here must match those registered in main, or the times won't be found.
        const std::string arg = "/" + std::to_string(bits);
        const double ours = megabytesPerSecond(size, r.seconds("BM_AudioFileReadFrames" + arg));
        const double theirs = megabytesPerSecond(size, r.seconds("BM_SndfileReadFloat" + arg));
        const double copy = megabytesPerSecond(size, r.seconds("BM_MemcpyData" + arg));
        if (ours <= 0)
            continue; // filtered out of this run
        // The dash stays when the other side has no time, which also avoids a division by zero.
        char versusLibrary[32] = "-";
        if (theirs > 0)
            std::snprintf(versusLibrary, sizeof(versusLibrary), "%.2fx", ours / theirs);
        char versusCopy[32] = "-";
        if (copy > 0)
            std::snprintf(versusCopy, sizeof(versusCopy), "%.2fx", ours / copy);
        // The target is judged on unrounded speeds, so 0.997 prints as 1.00x and still counts as
        // missed.
        std::printf("%-8d %10.1f %12.1f %12.1f %14s %14s  %s\n", bits, ours, theirs, copy, versusLibrary,
                    versusCopy, theirs > 0 ? (ours >= theirs ? "at least 1.00x: met" : "at least 1.00x: missed")
                                           : "at least 1.00x: libsndfile unavailable");
    }
}

// 1.5 KiB a read: 384 frames of stereo 16-bit samples.
constexpr qint64 kRandomFrames = 384;
// Together 15,360,000 frames or 61,440,000 bytes, a little over half of the 16-bit file.
constexpr int kRandomReads = 40000;
// Must be one of kBitDepths, as printRounds looks the file up in g_files.
constexpr int kRoundBits = 16;
// 1.0 means as fast as libsndfile.
constexpr double kTargetVersusLibrary = 1.0;

// The same places for both sides.
std::vector<qint64> randomPlaces()
{
    // The fixed seed gives the same places in every run, so results of separate runs can be
    // compared.
    std::mt19937_64 random(41);
    std::vector<qint64> places(kRandomReads);
    // The remainder is at most kFrames - 385, so a piece of 384 frames ends inside the file and no
    // random read is cut short.
    for (qint64& at : places)
        at = qint64(random() % uint64_t(kFrames - kRandomFrames));
    return places;
}

// Seconds to read the pieces at the places (or the whole file when there
// are none) through the audio file.
double oursReading(const BenchFile& file, const std::vector<qint64>& places, qint64 frames)
{
    std::vector<std::vector<float>> block(kChannels, std::vector<float>(size_t(frames)));
    std::vector<float*> pointers;
    for (auto& channel : block)
        pointers.push_back(channel.data());
    // Opened and loaded before the clock starts, so unlike the benchmarks above these rounds time
    // the reads alone. A file that can't be loaded yields 0 seconds.
    ZuWaveFile wave(file.path, nullptr);
    if (!wave.load())
        return 0.0;
    const double seconds = secondsOf([&] {
        if (places.empty()) {
            for (qint64 at = 0; at < kFrames; at += frames)
                wave.readFrames(pointers.data(), at, std::min(frames, kFrames - at), nullptr);
        } else {
            for (qint64 at : places)
                wave.readFrames(pointers.data(), at, frames, nullptr);
        }
        benchmark::DoNotOptimize(block[0].data());
    });
    return seconds;
}

#ifdef ORVANTA_BENCH_HAVE_SNDFILE
// Counterpart of oursReading, with the same places, piece size and timed span. It also answers 0
// when the file can't be opened.
double sndfileReading(const BenchFile& file, const std::vector<qint64>& places, qint64 frames)
{
    std::vector<float> block(size_t(frames * kChannels));
    SF_INFO info = SF_INFO();
    // The encoded name is a temporary that lives until the end of this statement, long enough for
    // the call.
    SNDFILE* snd = sf_open(QFile::encodeName(file.path).constData(), SFM_READ, &info);
    if (!snd)
        return 0.0;
    const double seconds = secondsOf([&] {
        if (places.empty()) {
            for (qint64 at = 0; at < kFrames; at += frames)
                sf_readf_float(snd, block.data(), std::min(frames, kFrames - at));
        } else {
            for (qint64 at : places) {
                // libsndfile keeps one read position, so each random piece needs a seek first. The
                // whole-file branch relies on the position being at the start after opening.
                sf_seek(snd, at, SEEK_SET);
                sf_readf_float(snd, block.data(), frames);
            }
        }
        benchmark::DoNotOptimize(block.data());
    });
    // Closed after the clock has stopped, matching the open before it started.
    sf_close(snd);
    return seconds;
}
#endif

// The rounds need both sides, so a build without libsndfile prints nothing here.
void printRounds()
{
#ifdef ORVANTA_BENCH_HAVE_SNDFILE
    const BenchFile& file = g_files[kRoundBits];
    const std::vector<qint64> places = randomPlaces();
    // An empty list of places selects the whole-file branch in both readers.
    const std::vector<qint64> none;
    RoundFigures oursRandom;
    RoundFigures theirsRandom;
    // Both sides get the same list, so they face the same pattern of jumps.
    pairedRounds([&] { return oursReading(file, places, kRandomFrames); },
                 [&] { return sndfileReading(file, places, kRandomFrames); }, oursRandom, theirsRandom);
    RoundFigures oursWhole;
    RoundFigures theirsWhole;
    pairedRounds([&] { return oursReading(file, none, kBlockFrames); },
                 [&] { return sndfileReading(file, none, kBlockFrames); }, oursWhole, theirsWhole);
    std::printf("\nPaired rounds, %d-bit stereo, %d rounds alternating (min / median / max)\n", kRoundBits,
                kBenchRounds);
    std::printf("%d random reads of %lld frames (%lld bytes)\n", kRandomReads, static_cast<long long>(kRandomFrames),
                static_cast<long long>(kRandomFrames * kChannels * kRoundBits / 8));
    printFigures("ours", oursRandom, "s");
    printFigures("libsndfile", theirsRandom, "s");
    // Library time over ours, so above 1 means ours is faster: 0.6 s against 0.5 s gives 1.2.
    printTarget("speed: libsndfile time / ours", ratios(theirsRandom, oursRandom), kTargetVersusLibrary, true);
    std::printf("The whole file in blocks of %lld frames\n", static_cast<long long>(kBlockFrames));
    printFigures("ours", oursWhole, "s");
    printFigures("libsndfile", theirsWhole, "s");
    printTarget("speed: libsndfile time / ours", ratios(theirsWhole, oursWhole), kTargetVersusLibrary, true);
#endif
}

} // namespace

int main(int argc, char** argv)
{
    // Removes the folder and its files when main returns, so it has to outlive the benchmarks and
    // the rounds, which reopen the files by path.
    QTemporaryDir folder;
    for (int bits : kBitDepths) {
        if (!folder.isValid() || !makeFile(folder.path(), bits)) {
            std::fprintf(stderr, "cannot write the %d-bit test file\n", bits);
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    // Registered at run time so that the list follows kBitDepths, and before the run starts, which
    // picks from the registered benchmarks.
    for (int bits : kBitDepths) {
        benchmark::RegisterBenchmark("BM_AudioFileReadFrames", BM_AudioFileReadFrames)
            ->Arg(bits)
            ->Unit(benchmark::kMillisecond);
#ifdef ORVANTA_BENCH_HAVE_SNDFILE
        benchmark::RegisterBenchmark("BM_SndfileReadFloat", BM_SndfileReadFloat)->Arg(bits)->Unit(benchmark::kMillisecond);
#endif
        benchmark::RegisterBenchmark("BM_MemcpyData", BM_MemcpyData)->Arg(bits)->Unit(benchmark::kMillisecond);
    }
#ifndef ORVANTA_BENCH_HAVE_SNDFILE
    std::printf("libsndfile unavailable: built without it\n");
#endif
    // Keeps the measured times by name, from which printSummary computes its table after the run.
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter);
    // Called whatever benchmark filter was given, as the rounds do their own timing.
    printRounds();
    benchmark::Shutdown();
    return 0;
}
