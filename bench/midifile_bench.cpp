// Reading format-1 MIDI files of 20,000 and 200,000 note events from the
// page cache: the file reader (events in time order with times in seconds)
// beside a plain scan of the same file that reads it and walks its events
// without keeping any, measured in the same run.
#include "midi/zumidifilereader.h"

#include "collectingreporter.h"

#include <benchmark/benchmark.h>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>

namespace {

const int kEventCounts[] = {20000, 200000};
// A tempo track and this many note tracks.
constexpr int kNoteTracks = 16;
constexpr int kTempoChanges = 64;
constexpr double kScanTarget = 50.0;
constexpr double kScalingTarget = 12.0;

std::map<int, QString> g_files;

void appendVarLen(QByteArray& bytes, quint32 value)
{
    QByteArray groups;
    do {
        groups.prepend(char(value & 0x7F));
        value >>= 7;
    } while (value);
    for (int i = 0; i < groups.size() - 1; ++i)
        groups[i] = char(groups[i] | 0x80);
    bytes += groups;
}

QByteArray chunk(const char* id, const QByteArray& body)
{
    QByteArray bytes(id, 4);
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += char((body.size() >> shift) & 0xFF);
    return bytes + body;
}

// Tempo changes spread over the song; each note track plays its share of
// the events as on/off pairs, with running status within a pair.
QByteArray makeFile(int events)
{
    QByteArray bytes = chunk("MThd", QByteArray::fromHex("0001") + char(0) + char(kNoteTracks + 1)
                                         + QByteArray::fromHex("01e0"));
    const int perTrack = events / kNoteTracks / 2;
    QByteArray tempo;
    const quint32 songTicks = quint32(perTrack) * 120;
    for (int i = 0; i < kTempoChanges; ++i) {
        appendVarLen(tempo, i ? songTicks / kTempoChanges : 0);
        const quint32 micros = 400000 + quint32(i % 8) * 25000;
        tempo += QByteArray::fromHex("ff5103") + char(micros >> 16) + char(micros >> 8) + char(micros);
    }
    tempo += QByteArray::fromHex("00ff2f00");
    bytes += chunk("MTrk", tempo);
    for (int track = 0; track < kNoteTracks; ++track) {
        QByteArray notes;
        const char status = char(0x90 | track);
        for (int i = 0; i < perTrack; ++i) {
            const char key = char(36 + (i * 7 + track) % 60);
            appendVarLen(notes, quint32(track % 3) * 10 + 60);
            notes += status;
            notes += key;
            notes += char(100);
            appendVarLen(notes, 60);
            notes += key;
            notes += char(0);
        }
        notes += QByteArray::fromHex("00ff2f00");
        bytes += chunk("MTrk", notes);
    }
    return bytes;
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
// statuses and lengths, and counts the channel events.
void BM_MidiByteScan(benchmark::State& state)
{
    const QString& path = g_files[int(state.range(0))];
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot open");
            break;
        }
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
        benchmark::DoNotOptimize(channelEvents);
        benchmark::DoNotOptimize(ticks);
    }
}

// One table row per clock: wall time, and CPU time, which a busy machine
// disturbs less.
void printSummary(const CollectingReporter& r)
{
    std::printf("\nReading format-1 MIDI files (%d tracks) from the page cache (ms per file)\n", kNoteTracks + 1);
    std::printf("%-6s %-8s %10s %10s %12s  %s\n", "clock", "events", "reader", "scan", "reader/scan", "target");
    for (const bool cpu : {false, true}) {
        const auto seconds = [&](const std::string& name) { return cpu ? r.cpuSeconds(name) : r.seconds(name); };
        const char* clock = cpu ? "cpu" : "wall";
        for (int events : kEventCounts) {
            const std::string arg = "/" + std::to_string(events);
            const double reader = seconds("BM_MidiFileRead" + arg);
            const double scan = seconds("BM_MidiByteScan" + arg);
            if (reader <= 0 || scan <= 0)
                continue; // filtered out of this run
            std::printf("%-6s %-8d %10.3f %10.3f %11.1fx  below %.0fx: %s\n", clock, events, reader * 1e3,
                        scan * 1e3, reader / scan, kScanTarget, reader / scan < kScanTarget ? "met" : "missed");
        }
        const double small = seconds("BM_MidiFileRead/" + std::to_string(kEventCounts[0]));
        const double large = seconds("BM_MidiFileRead/" + std::to_string(kEventCounts[1]));
        if (small > 0 && large > 0) {
            const double scaling = large / small;
            std::printf("%-6s 10x the events: %.1fx the time  at most %.0fx: %s\n", clock, scaling, kScalingTarget,
                        scaling <= kScalingTarget ? "met" : "missed");
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir folder;
    for (int events : kEventCounts) {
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
    benchmark::Initialize(&argc, argv);
    for (int events : kEventCounts) {
        benchmark::RegisterBenchmark("BM_MidiFileRead", BM_MidiFileRead)->Arg(events)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_MidiByteScan", BM_MidiByteScan)->Arg(events)->Unit(benchmark::kMillisecond);
    }
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter);
    benchmark::Shutdown();
    return 0;
}
