// Reading format-1 MIDI files of 200,000, 500,000 and 1,500,000 note
// events from the page cache: the file reader (events in time order with
// times in seconds) beside a plain scan of the same file that reads it and
// walks its events without keeping any, measured in the same run, in the
// benchmark's loop and as the first read of a process of its own (the
// benchmark runs itself once per read). Then a hostile file of 22 million
// notes just under the size cap: the reader's refusal beside the scan of the
// whole file. Then a clip that loads the 500,000-event file: the longest
// stretch its load holds the GUI thread (the clip's call, then each turn of
// the event loop until the events arrived) beside the whole read and copy on
// the GUI thread, each round the whole load first and then the clip's
// (--clip-load-only runs these rounds alone). Last, files whose cost lies in
// their shape (many tracks, many tempo changes, many meta events) at sizes
// around the size a clip reads at once and above: each read from memory
// beside a song of notes of the same size, in paired rounds, with the work
// the reader counted and the memory it held beside the time.
#include "audio/files/zumediafile.h"
#include "media/zumediaclip.h"
#include "midi/zumidievent.h"
#include "midi/midifilebytes.h"
#include "midi/zumidifile.h"
#include "midi/zumidifileloader.h"
#include "midi/zumidifilereader.h"

#include "benchrounds.h"
#include "collectingreporter.h"

#include <benchmark/benchmark.h>
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QProcess>
#include <QThread>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

const int kEventCounts[] = {200000, 500000, 1500000};
constexpr int kClipEvents = 500000;
// The longest GUI-thread stretch of a clip's load, as a share of the load
// done whole on the GUI thread.
constexpr double kClipHoldTarget = 0.5;
// ... and in time: about three frames of a 60 Hz screen.
constexpr double kClipHoldTargetMs = 50.0;
// The refusal of the hostile file costs no more than one plain pass over
// its bytes (it used to build all its events, about ten passes).
constexpr double kRefusalTarget = 1.0;
// A tempo track and this many note tracks.
constexpr int kNoteTracks = 16;
constexpr int kTempoChanges = 64;
constexpr double kScanTarget = 40.0;
// Time per doubling of the events: linear is 2.
constexpr double kDoublingTarget = 2.2;
// Reads, each the first of a process of its own, per file and side.
constexpr int kFreshRounds = 9;
// Rounds of the hostile file's refusal beside its scan.
constexpr int kRefusalRounds = 7;
// The flag that makes the benchmark one read: --one-read reader|scan <file>
// <small file>.
constexpr char kOneReadFlag[] = "--one-read";
// The flag that runs the clip's load alone, for runs beside another build.
constexpr char kClipLoadFlag[] = "--clip-load-only";
constexpr int kFreshWaitMs = 120000;
// Seconds each size runs in the loop, on both sides: enough for reads after
// the first. A first read pays for touching fresh memory, which is slow on
// a virtual machine and has rows of its own; it used to be the whole loop
// at the largest size.
constexpr double kLoopSeconds = 2.0;

// A hostile shape costs at most this much of a song of its size: steps,
// memory and time alike.
constexpr double kShapeTarget = 2.0;
// The largest is about the largest song of notes that still reads: beside a
// refused song the ratios would say nothing.
constexpr qint64 kShapeSizes[] = {ZuMidiFileLoader::kReadAtOnceBytes - 1024, 4 * ZuMidiFileLoader::kReadAtOnceBytes,
                                  16 * ZuMidiFileLoader::kReadAtOnceBytes};
constexpr int kKiB = 1024;

std::map<int, QString> g_files;
QString g_hostileFile;
// Read on both sides before a process's first read, so that neither side's
// figure holds Qt's first use of files.
QString g_warmUpFile;

using orvanta::test::SmfShape;
using orvanta::test::smfHeader;
using orvanta::test::smfTrackBytes;
using orvanta::test::smfVarLen;

// Tempo changes spread over the song; each note track plays its share of
// the events as on/off pairs, with running status within a pair.
QByteArray makeFile(int events)
{
    QByteArray bytes = smfHeader(1, kNoteTracks + 1);
    const int perTrack = events / kNoteTracks / 2;
    QByteArray tempo;
    const quint32 songTicks = quint32(perTrack) * 120;
    for (int i = 0; i < kTempoChanges; ++i) {
        tempo += smfVarLen(i ? songTicks / kTempoChanges : 0);
        const quint32 micros = 400000 + quint32(i % 8) * 25000;
        tempo += QByteArray::fromHex("ff5103") + char(micros >> 16) + char(micros >> 8) + char(micros);
    }
    tempo += QByteArray::fromHex("00ff2f00");
    bytes += smfTrackBytes(tempo);
    for (int track = 0; track < kNoteTracks; ++track) {
        QByteArray notes;
        const char status = char(0x90 | track);
        for (int i = 0; i < perTrack; ++i) {
            const char key = char(36 + (i * 7 + track) % 60);
            notes += smfVarLen(quint32(track % 3) * 10 + 60);
            notes += status;
            notes += key;
            notes += char(100);
            notes += smfVarLen(60);
            notes += key;
            notes += char(0);
        }
        notes += QByteArray::fromHex("00ff2f00");
        bytes += smfTrackBytes(notes);
    }
    return bytes;
}

// One track of notes in running status, 3 bytes each, just under the size
// cap: about 22 million of them.
QByteArray hostileFile()
{
    return orvanta::test::smfRunningNotes(int((ZuMidiFileReader::kMaxFileSize - 64) / 3));
}

void BM_MidiFileRead(benchmark::State& state)
{
    const QString& path = g_files[int(state.range(0))];
    for (auto _ : state) {
        ZuMidiFileReader reader;
        if (!reader.read(path)) {
            state.SkipWithError("cannot read");
            break;
        }
        benchmark::DoNotOptimize(reader.events().size());
    }
}

// Reads the file and walks every event of every track, decoding deltas,
// statuses and lengths; answers the channel events (-1 when it cannot read).
long scanFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = file.readAll();
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    const int size = data.size();
    auto varLen = [&](int& at) {
        quint32 value = 0;
        while (at < size) {
            const unsigned char b = p[at++];
            value = value << 7 | (b & 0x7F);
            if (!(b & 0x80))
                break;
        }
        return value;
    };
    long channelEvents = 0;
    quint64 ticks = 0;
    int at = 14;
    while (at + 8 <= size) {
        const int length = int(quint32(p[at + 4]) << 24 | quint32(p[at + 5]) << 16 | quint32(p[at + 6]) << 8 | p[at + 7]);
        const int end = at + 8 + length;
        at += 8;
        unsigned char running = 0;
        while (at < end && at < size) {
            ticks += varLen(at);
            unsigned char status = p[at];
            if (status & 0x80)
                ++at;
            else
                status = running;
            if (status == 0xFF) {
                ++at;
                at += int(varLen(at));
            } else if (status == 0xF0 || status == 0xF7) {
                at += int(varLen(at));
            } else {
                running = status;
                const unsigned char kind = status & 0xF0;
                at += kind == 0xC0 || kind == 0xD0 ? 1 : 2;
                ++channelEvents;
            }
        }
        at = end;
    }
    benchmark::DoNotOptimize(ticks);
    return channelEvents;
}

void scanBytes(benchmark::State& state, const QString& path)
{
    for (auto _ : state) {
        const long channelEvents = scanFile(path);
        if (channelEvents < 0) {
            state.SkipWithError("cannot open");
            break;
        }
        benchmark::DoNotOptimize(channelEvents);
    }
}

void BM_MidiByteScan(benchmark::State& state)
{
    scanBytes(state, g_files[int(state.range(0))]);
}

void BM_HostileRefusal(benchmark::State& state)
{
    for (auto _ : state) {
        ZuMidiFileReader reader;
        if (reader.read(g_hostileFile)) {
            state.SkipWithError("the hostile file read");
            break;
        }
        benchmark::DoNotOptimize(reader.events().size());
    }
}

void BM_HostileScan(benchmark::State& state)
{
    scanBytes(state, g_hostileFile);
}

// The system's load averages, to print beside figures that a busy machine
// disturbs.
QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "unknown";
    return file.readAll().split(' ').mid(0, 3).join(' ');
}

// Seconds of the longest stretch the GUI thread spends in one piece of a
// clip's load: the clip's call, then each turn of the event loop until the
// events are there.
double clipLoadHold(const QString& path)
{
    auto* clip = new ZuMediaClip(ZuMediaFile::kMidi);
    clip->setMediaFile(path);
    double longest = secondsOf([clip] { clip->mediaFileObject(); });
    // Between turns the thread sleeps, which is no hold.
    while (clip->midiEvents().size() < kClipEvents) {
        longest = std::max(longest, secondsOf([] { QCoreApplication::processEvents(); }));
        QThread::msleep(1);
    }
    clip->release();
    return longest;
}

// The same load done whole on the GUI thread: the read and the clip's copy.
double clipLoadWhole(const QString& path)
{
    auto* clip = new ZuMediaClip(ZuMediaFile::kMidi);
    const double seconds = secondsOf([clip, &path] {
        ZuMidiFile file(path);
        if (file.load())
            clip->appendMidiEvents(file.events());
    });
    clip->release();
    return seconds;
}

void printClipLoad()
{
    const QString& path = g_files[kClipEvents];
    RoundFigures hold;
    RoundFigures whole;
    // The whole load first: the clip's load then meets the heap a
    // synchronous load left behind.
    for (int round = 0; round < kBenchRounds; ++round) {
        whole.values.push_back(clipLoadWhole(path));
        hold.values.push_back(clipLoadHold(path));
    }
    std::printf("\nA clip loads its %d-event MIDI file (ms, min / median / max of %d rounds, each the whole load\n"
                "first, load %s)\n",
                kClipEvents, kBenchRounds, loadAverage().constData());
    RoundFigures holdMs;
    RoundFigures wholeMs;
    for (double v : hold.values)
        holdMs.values.push_back(v * 1e3);
    for (double v : whole.values)
        wholeMs.values.push_back(v * 1e3);
    printTarget("longest GUI stretch of the load, ms", holdMs, kClipHoldTargetMs, false);
    printFigures("read and copy on the GUI thread", wholeMs, "ms");
    printTarget("longest stretch / whole load", ratios(hold, whole), kClipHoldTarget, false);
}

// Seconds of one read of the bytes; what it counted goes to cost, why it
// refused the file (empty when it read) to refusal.
double readSeconds(const QByteArray& bytes, ZuMidiFileReader::Stats* cost, QString* refusal)
{
    ZuMidiFileReader reader;
    const double seconds = secondsOf([&] { reader.readData(bytes); });
    *cost = reader.stats();
    *refusal = reader.errorString();
    return seconds;
}

void printShapes()
{
    std::printf("\nHostile shapes read beside a song of notes of the same size, each figure as a ratio to the\n"
                "song's: the reader's counted steps and peak memory, and the time (min / median / max of %d rounds)\n",
                kBenchRounds);
    for (const qint64 size : kShapeSizes) {
        const QByteArray song = orvanta::test::smfShaped(SmfShape::Song, int(size));
        for (const orvanta::test::NamedSmfShape& shape : orvanta::test::kHostileSmfShapes) {
            const QByteArray bytes = orvanta::test::smfShaped(shape.shape, int(size));
            ZuMidiFileReader::Stats cost;
            ZuMidiFileReader::Stats songCost;
            QString refusal;
            QString songRefusal;
            RoundFigures ours;
            RoundFigures reference;
            pairedRounds([&] { return readSeconds(bytes, &cost, &refusal); },
                         [&] { return readSeconds(song, &songCost, &songRefusal); }, ours, reference);
            const double steps = double(cost.steps()) / double(std::max<qint64>(songCost.steps(), 1));
            const double peak = double(cost.peakBytes) / double(std::max<qint64>(songCost.peakBytes, 1));
            std::printf("%s, %lld KiB (song: %lld steps, %.1f ms%s)%s%s\n", shape.name,
                        static_cast<long long>(size / kKiB), static_cast<long long>(songCost.steps()),
                        reference.median() * 1e3, songRefusal.isEmpty() ? "" : ", refused, no measure",
                        refusal.isEmpty() ? "" : ", refused: ", qPrintable(refusal));
            std::printf("  %-34s %10.3f  target <= %.2f: %s\n", "steps", steps, kShapeTarget,
                        steps <= kShapeTarget ? "met" : "missed");
            std::printf("  %-34s %10.3f  target <= %.2f: %s\n", "peak memory", peak, kShapeTarget,
                        peak <= kShapeTarget ? "met" : "missed");
            printTarget("time", ratios(ours, reference), kShapeTarget, false);
        }
    }
}

// Time per doubling of the events between two sizes.
double perDoubling(int smallEvents, double smallSeconds, int largeEvents, double largeSeconds)
{
    return std::pow(largeSeconds / smallSeconds, 1.0 / std::log2(double(largeEvents) / double(smallEvents)));
}

void printDoublings(const char* clock, const std::map<int, double>& seconds)
{
    for (auto it = seconds.begin(); it != seconds.end() && std::next(it) != seconds.end(); ++it) {
        const auto next = std::next(it);
        if (it->second <= 0 || next->second <= 0)
            continue;
        const double growth = perDoubling(it->first, it->second, next->first, next->second);
        std::printf("%-6s %d to %d events: x%.2f per doubling  below x%.1f: %s\n", clock, it->first, next->first,
                    growth, kDoublingTarget, growth < kDoublingTarget ? "met" : "missed");
    }
}

// The name the benchmark library gives a loop's run.
std::string loopName(const char* name, int events)
{
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, "/%d/min_time:%.3f", events, kLoopSeconds);
    return name + std::string(suffix);
}

// One table row per clock: wall time, and CPU time, which a busy machine
// disturbs less.
void printSummary(const CollectingReporter& r)
{
    std::printf("\nReading format-1 MIDI files (%d tracks) from the page cache (ms per file, load %s)\n",
                kNoteTracks + 1, loadAverage().constData());
    std::printf("%-6s %-8s %10s %10s %12s  %s\n", "clock", "events", "reader", "scan", "reader/scan", "target");
    for (const bool cpu : {false, true}) {
        const auto seconds = [&](const std::string& name) { return cpu ? r.cpuSeconds(name) : r.seconds(name); };
        const char* clock = cpu ? "cpu" : "wall";
        std::map<int, double> reads;
        for (int events : kEventCounts) {
            const double reader = seconds(loopName("BM_MidiFileRead", events));
            const double scan = seconds(loopName("BM_MidiByteScan", events));
            if (reader <= 0 || scan <= 0)
                continue; // filtered out of this run
            reads[events] = reader;
            std::printf("%-6s %-8d %10.3f %10.3f %11.1fx  below %.0fx: %s\n", clock, events, reader * 1e3,
                        scan * 1e3, reader / scan, kScanTarget, reader / scan < kScanTarget ? "met" : "missed");
        }
        const double refusal = seconds("BM_HostileRefusal");
        const double hostileScan = seconds("BM_HostileScan");
        if (refusal > 0 && hostileScan > 0)
            std::printf("%-6s 22M notes refused in %.1f ms, scanned in %.1f ms: %.2fx  at most %.1fx: %s\n", clock,
                        refusal * 1e3, hostileScan * 1e3, refusal / hostileScan, kRefusalTarget,
                        refusal / hostileScan <= kRefusalTarget ? "met" : "missed");
        printDoublings(clock, reads);
    }
}

// One read in this process, its first but for a small file read both ways
// before: the reader's read of the file and its release, or the scan.
// Prints the seconds it took.
int oneRead(const char* side, const char* path, const char* warmUpPath)
{
    const QString file = QString::fromLocal8Bit(path);
    const bool reader = std::strcmp(side, "reader") == 0;
    if (!reader && std::strcmp(side, "scan") != 0)
        return 2;
    const QString warmUp = QString::fromLocal8Bit(warmUpPath);
    ZuMidiFileReader small;
    if (!small.read(warmUp) || scanFile(warmUp) < 0)
        return 1;
    long events = 0;
    const double seconds = secondsOf([&] {
        if (reader) {
            ZuMidiFileReader midi;
            midi.read(file);
            events = midi.events().size();
        } else {
            events = scanFile(file);
        }
    });
    if (events < 0)
        return 1;
    std::printf("%.9f\n", seconds);
    return 0;
}

// Seconds of one read that was the first of a process of its own; -1 when
// the process failed.
double freshSeconds(const char* side, const QString& path)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(kOneReadFlag), QString::fromLatin1(side), path, g_warmUpFile});
    if (!child.waitForFinished(kFreshWaitMs) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return -1.0;
    bool ok = false;
    const double seconds = child.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? seconds : -1.0;
}

// Each read the first of a process of its own, reader and scan in turns,
// ms as min / median / max over the rounds; the ratio per round.
void printFreshReads()
{
    std::printf("\nThe same files, each read the first of a process of its own (ms, min / median / max of %d rounds, "
                "load %s)\n",
                kFreshRounds, loadAverage().constData());
    std::map<int, double> medians;
    const auto row = [](const QString& path, const char* label, double target, bool strictly) {
        RoundFigures reader;
        RoundFigures scan;
        pairedRounds([&] { return freshSeconds("reader", path) * 1e3; }, [&] { return freshSeconds("scan", path) * 1e3; },
                     reader, scan, kFreshRounds);
        std::printf("%s\n", label);
        printFigures("reader", reader, "ms");
        printFigures("scan", scan, "ms");
        const RoundFigures ratio = ratios(reader, scan);
        if (strictly)
            std::printf("  %-34s %10.3f / %10.3f / %10.3f  below %.0fx: %s\n", "reader / scan", ratio.min(),
                        ratio.median(), ratio.max(), target, ratio.median() < target ? "met" : "missed");
        else
            printTarget("reader / scan", ratio, target, false);
        return reader.median() / 1e3;
    };
    for (int events : kEventCounts) {
        const std::string label = std::to_string(events) + " events";
        medians[events] = row(g_files[events], label.c_str(), kScanTarget, true);
    }
    printDoublings("first", medians);
    row(g_hostileFile, "22M notes, refused", kRefusalTarget, false);
}

// The hostile file's refusal beside its scan, in paired rounds.
void printRefusal()
{
    RoundFigures refusal;
    RoundFigures scan;
    pairedRounds(
        [] {
            return secondsOf([] {
                ZuMidiFileReader reader;
                reader.read(g_hostileFile);
            });
        },
        [] { return secondsOf([] { scanFile(g_hostileFile); }); }, refusal, scan, kRefusalRounds);
    std::printf("\nThe 22M-note file refused beside its scan (%d paired rounds, load %s)\n", kRefusalRounds,
                loadAverage().constData());
    printTarget("refusal / scan", ratios(refusal, scan), kRefusalTarget, false);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], kOneReadFlag) == 0)
        return oneRead(argv[2], argv[3], argv[4]);
    QCoreApplication application(argc, argv);
    const bool clipLoadOnly = argc == 2 && std::strcmp(argv[1], kClipLoadFlag) == 0;
    QTemporaryDir folder;
    for (int events : kEventCounts) {
        if (clipLoadOnly && events != kClipEvents)
            continue;
        const QString path = QStringLiteral("%1/song%2.mid").arg(folder.path()).arg(events);
        QFile out(path);
        if (!folder.isValid() || !out.open(QIODevice::WriteOnly) || out.write(makeFile(events)) < 0) {
            std::fprintf(stderr, "cannot write the %d-event file\n", events);
            return 1;
        }
        out.close();
        ZuMidiFileReader check;
        if (!check.read(path) || check.events().size() != events) {
            std::fprintf(stderr, "the %d-event file does not read back whole\n", events);
            return 1;
        }
        g_files[events] = path;
    }
    if (clipLoadOnly) {
        printClipLoad();
        return 0;
    }
    g_hostileFile = folder.filePath(QStringLiteral("hostile.mid"));
    QFile hostile(g_hostileFile);
    if (!hostile.open(QIODevice::WriteOnly) || hostile.write(hostileFile()) < 0) {
        std::fprintf(stderr, "cannot write the hostile file\n");
        return 1;
    }
    hostile.close();
    g_warmUpFile = folder.filePath(QStringLiteral("small.mid"));
    QFile warmUp(g_warmUpFile);
    if (!warmUp.open(QIODevice::WriteOnly)
        || warmUp.write(orvanta::test::smfHeader(0, 1) + orvanta::test::smfTrack("00903c64 00ff2f00")) < 0) {
        std::fprintf(stderr, "cannot write the small file\n");
        return 1;
    }
    warmUp.close();
    benchmark::Initialize(&argc, argv);
    for (int events : kEventCounts) {
        benchmark::RegisterBenchmark("BM_MidiFileRead", BM_MidiFileRead)
            ->Arg(events)
            ->MinTime(kLoopSeconds)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_MidiByteScan", BM_MidiByteScan)
            ->Arg(events)
            ->MinTime(kLoopSeconds)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_HostileRefusal", BM_HostileRefusal)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_HostileScan", BM_HostileScan)->Unit(benchmark::kMillisecond);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter);
    printFreshReads();
    printRefusal();
    printClipLoad();
    printShapes();
    benchmark::Shutdown();
    return 0;
}
