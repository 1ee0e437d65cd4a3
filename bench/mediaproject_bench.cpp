// Loading and saving media projects of 1k, 10k and 100k clips (100 clips a
// track, the clips sharing four small WAV files). Load is split into decode
// (decipher and inflate), parse (a bare token pass over the XML), build (the
// project's own read minus that pass) and realize (channels, players, media
// files); save into print and encode (compress and encipher). Beside them,
// in the same run, a bare QDomDocument parse of the same XML, which builds
// no project. Memory is the heap each side holds once its result is built
// (the project before realize, the parsed DOM), a floor of its peak.
#include "framework/zunodedocument.h"
#include "media/zucryptor.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediatrack.h"

#include <benchmark/benchmark.h>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtEndian>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <map>

namespace {

constexpr int kClipsPerTrack = 100;
constexpr int kSharedFiles = 4;
constexpr int kWaveRate = 1000;
constexpr int kWaveSeconds = 2;
// Reading a project may cost this much more than a bare DOM parse.
constexpr double kTargetRatio = 2.0;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Bytes of heap in use: what a side holds once it has built its result.
long heapKiB()
{
    return long(mallinfo2().uordblks / 1024);
}

// A silent 16-bit mono PCM WAV file.
bool writeWave(const QString& path)
{
    const quint32 frames = kWaveRate * kWaveSeconds;
    QByteArray bytes;
    const auto put32 = [&](quint32 v) {
        const quint32 le = qToLittleEndian(v);
        bytes.append(reinterpret_cast<const char*>(&le), 4);
    };
    const auto put16 = [&](quint16 v) {
        const quint16 le = qToLittleEndian(v);
        bytes.append(reinterpret_cast<const char*>(&le), 2);
    };
    bytes.append("RIFF");
    put32(36 + frames * 2);
    bytes.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(kWaveRate);
    put32(kWaveRate * 2);
    put16(2);
    put16(16);
    bytes.append("data");
    put32(frames * 2);
    bytes.append(QByteArray(int(frames * 2), '\0'));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Built straight as nodes, so no play list is rebuilt per clip.
ZuMediaProject* buildProject(int clips, const QString& folder)
{
    auto* project = new ZuMediaProject;
    project->setProjectFolder(folder);
    project->setName(QStringLiteral("bench"));
    ZuMediaTrack* root = project->rootNode();
    for (int t = 0; t < clips / kClipsPerTrack; ++t) {
        auto* track = new ZuMediaTrack(ZuMediaTrack::kAudio);
        track->setName(QStringLiteral("Track %1").arg(t + 1));
        track->setIndex(t);
        for (int c = 0; c < kClipsPerTrack; ++c) {
            auto* clip = new ZuMediaClip(1);
            clip->setMediaFile(folder + QStringLiteral("/audio/shared%1.wav").arg(c % kSharedFiles));
            clip->setTimes(c * 2.5, 2.0, 0.0);
            track->ZuNode::addChild(clip);
        }
        root->ZuNode::addChild(track);
    }
    return project;
}

struct Row
{
    int clips = 0;
    double printMs = 0, encodeMs = 0, decodeMs = 0, parseMs = 0, readMs = 0, realizeMs = 0, domMs = 0;
    qint64 plainBytes = 0, fileBytes = 0;
    long readPeakKiB = 0, domPeakKiB = 0;
    int runs = 0;
};

std::map<int, Row> g_rows;

void BM_MediaProjectLoadSave(benchmark::State& state)
{
    const int clips = int(state.range(0));
    ZuMediaProject::registerNodeClasses();
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("audio")));
    for (int i = 0; i < kSharedFiles; ++i)
        writeWave(dir.filePath(QStringLiteral("audio/shared%1.wav").arg(i)));
    ZuCryptor cryptor(true, true, QByteArrayLiteral("bench-document-key"));
    const QString path = dir.filePath(QStringLiteral("bench.mediaprj"));

    Row& row = g_rows[clips];
    row.clips = clips;
    for (auto _ : state) {
        ZuMediaProject* source = buildProject(clips, dir.path());
        // Save: print, then encode and write.
        auto start = Clock::now();
        const QByteArray text = nodeDocumentText(source, QString());
        row.printMs += msSince(start);
        start = Clock::now();
        const QByteArray container = cryptor.encode(text);
        row.encodeMs += msSince(start);
        QFile out(path);
        const bool written = out.open(QIODevice::WriteOnly) && out.write(container) == container.size();
        out.close();
        source->release();
        if (!written) {
            state.SkipWithError("the project was not written");
            break;
        }
        row.plainBytes = text.size();
        row.fileBytes = QFileInfo(path).size();

        // Load: decode, parse, build, realize.
        start = Clock::now();
        const QByteArray decoded = cryptor.decode(ZuProject::readFile(path, nullptr));
        row.decodeMs += msSince(start);
        start = Clock::now();
        {
            QXmlStreamReader xml(decoded);
            while (!xml.atEnd())
                xml.readNext();
            benchmark::DoNotOptimize(xml.hasError());
        }
        row.parseMs += msSince(start);
        const long before = heapKiB();
        start = Clock::now();
        ZuMediaProject* project = ZuMediaProject::loadFromData(decoded, nullptr);
        row.readMs += msSince(start);
        row.readPeakKiB = std::max(row.readPeakKiB, heapKiB() - before);
        if (!project || project->allTracks(ZuMediaTrack::kAllTypes).size() != clips / kClipsPerTrack) {
            state.SkipWithError("the project did not read back");
            break;
        }
        // As reading from the file sets it: the clips' media resolve there.
        project->setProjectFolder(dir.path());
        start = Clock::now();
        project->realize(true);
        row.realizeMs += msSince(start);
        project->release();

        // The reference: a bare DOM parse of the same XML, freed.
        const long domBefore = heapKiB();
        start = Clock::now();
        {
            QDomDocument document;
            benchmark::DoNotOptimize(document.setContent(decoded));
            row.domPeakKiB = std::max(row.domPeakKiB, heapKiB() - domBefore);
        }
        row.domMs += msSince(start);
        ++row.runs;
    }
    const double runs = row.runs ? row.runs : 1;
    state.counters["file_bytes"] = double(row.fileBytes);
    state.counters["load_ms"] = (row.decodeMs + row.readMs + row.realizeMs) / runs;
    state.counters["dom_ms"] = row.domMs / runs;
}

} // namespace

BENCHMARK(BM_MediaProjectLoadSave)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nmedia project load and save, ms per run (same run, same XML):\n");
    std::printf("%8s %8s %8s | %8s %8s %8s %8s | %8s | %10s %10s | %9s %9s | %6s %6s\n", "clips", "print",
                "encode", "decode", "parse", "build", "realize", "DOM", "xml bytes", "file bytes", "held KiB",
                "DOM KiB", "read", "open");
    for (const auto& [clips, row] : g_rows) {
        if (row.runs == 0)
            continue;
        const double n = row.runs;
        const double ratio = row.domMs > 0 ? row.readMs / row.domMs : 0;
        const double openRatio = row.domMs > 0 ? (row.readMs + row.realizeMs) / row.domMs : 0;
        std::printf("%8d %8.2f %8.2f | %8.2f %8.2f %8.2f %8.2f | %8.2f | %10lld %10lld | %9ld %9ld | %5.2fx %5.2fx %s\n",
                    clips, row.printMs / n, row.encodeMs / n, row.decodeMs / n, row.parseMs / n,
                    (row.readMs - row.parseMs) / n, row.realizeMs / n, row.domMs / n, (long long)row.plainBytes,
                    (long long)row.fileBytes, row.readPeakKiB, row.domPeakKiB, ratio, openRatio,
                    openRatio <= kTargetRatio ? "met" : "missed");
    }
    std::printf("read: project read (parse + build) / bare DOM parse; open: read + realize (media files, channels,\n"
                "players, play lists) / bare DOM parse; target for open <= %.1fx\n",
                kTargetRatio);
    return 0;
}
