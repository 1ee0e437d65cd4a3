// Loading and saving media projects of 1k, 10k and 100k clips (100 clips a
// track, the clips sharing four small WAV files). Load is split into decode
// (decipher and inflate), parse (a bare token pass over the XML), build (the
// project's own read minus that pass) and realize (channels, players, media
// files); save into print and encode (compress and encipher). Beside them,
// in the same run, a bare QDomDocument parse of the same XML, which builds
// no project. Memory is the heap each side holds once its result is built
// (the project before realize, the parsed DOM), a floor of its peak.
//
// The undo history's rows, in the same run: 300 "Add Track" on a new
// project and 1,000 clip moves on a project of 30 tracks x 50 clips, each
// beside the save (print and encode) and the load (decode, read, realize)
// of its own final document, in CPU time of the bench thread. Memory is
// the growth of resident memory and of the heap held over the edits,
// beside the same edits without points; a history that outgrows
// kHistoryBudgetMiB stops early and says so. Each row's final document is
// also shown in parts: its read (the decoded text into a project), its
// realize (channels, players and their read-ahead rings, media files), and
// one undo and one redo of the history, each a read and a realize of the
// whole tree, in ms beside the read.
#include "benchrounds.h"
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
#include <unistd.h>
#include <vector>

namespace {

constexpr int kClipsPerTrack = 100;
constexpr int kSharedFiles = 4;
constexpr int kWaveRate = 1000;
constexpr int kWaveSeconds = 2;
// Reading a project may cost this much more than a bare DOM parse.
constexpr double kTargetRatio = 2.0;

// The history rows.
constexpr int kAddTrackEdits = 300;
constexpr int kMoveTracks = 30;
constexpr int kMoveClipsPerTrack = 50;
constexpr int kClipMoves = 1000;
// Targets: the history's memory, and an edit or an undo against the
// document's own save or load of the same size.
constexpr double kHistoryTargetMiB = 100.0;
constexpr double kHistoryTargetRatio = 1.5;
// A realize costs no more than the read before it; an undo or a redo no
// more than this much of the read and realize it repeats.
constexpr double kRealizeTargetRatio = 1.0;
constexpr double kUndoTargetRatio = 1.5;
// A history that holds more than this stops early (the machine is shared).
constexpr double kHistoryBudgetMiB = 3072.0;
// Edits of a growing project compared with the save of its final size:
// the last tenth.
constexpr int kLastEditsShare = 10;
constexpr int kUndoPairs = 5;
constexpr int kDocumentRounds = 5;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of this thread, kernel time included: on a shared machine the
// history's rows count the work done, not the waits for a turn.
double threadCpuMs()
{
    return threadCpuNs() / 1.0e6;
}

// Bytes of heap in use: what a side holds once it has built its result.
long heapKiB()
{
    return long(mallinfo2().uordblks / 1024);
}

// Resident memory of the process.
double residentMiB()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Heap held, large blocks included.
double heldMiB()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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
ZuMediaProject* buildProject(int clips, const QString& folder, int clipsPerTrack = kClipsPerTrack)
{
    auto* project = new ZuMediaProject;
    project->setProjectFolder(folder);
    project->setName(QStringLiteral("bench"));
    ZuMediaTrack* root = project->rootNode();
    for (int t = 0; t < clips / clipsPerTrack; ++t) {
        auto* track = new ZuMediaTrack(ZuMediaTrack::kAudio);
        track->setName(QStringLiteral("Track %1").arg(t + 1));
        track->setIndex(t);
        for (int c = 0; c < clipsPerTrack; ++c) {
            auto* clip = new ZuMediaClip(1);
            clip->setMediaFile(folder + QStringLiteral("/audio/shared%1.wav").arg(c % kSharedFiles));
            clip->setTimes(c * 2.5, 2.0, 0.0);
            track->ZuNode::addChild(clip);
        }
        root->ZuNode::addChild(track);
    }
    return project;
}

// The shared clip files of a project folder.
bool writeSharedWaves(const QString& folder)
{
    QDir().mkpath(folder + QStringLiteral("/audio"));
    for (int i = 0; i < kSharedFiles; ++i)
        if (!writeWave(folder + QStringLiteral("/audio/shared%1.wav").arg(i)))
            return false;
    return true;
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

// --- The undo history ------------------------------------------------------------------------

struct HistoryRow
{
    const char* name = "";
    int planned = 0;
    int edits = 0;
    bool stopped = false;
    // Growth over the edits with their points, and over the same edits
    // without points (recording suspended): the project's own part.
    double rssMiB = 0, heldMiB = 0, bareRssMiB = 0, projectMiB = 0;
    double editMs = 0, lastEditsMs = 0, bareEditMs = 0, undoMs = 0, redoMs = 0;
    double saveMs = 0, loadMs = 0;
    // Parts of the load: the read of the decoded text and the realize.
    double readMs = 0, realizeMs = 0;
    qint64 plainBytes = 0;
    int tracks = 0, clips = 0;
};

std::vector<HistoryRow> g_history;

// One way through the edits of a row.
struct EditRun
{
    double rssMiB = 0, heldMiB = 0;
    std::vector<double> times;
    bool stopped = false;
};

// The first point, then the edits, each timed; stops at the budget.
template<typename First, typename Edit>
EditRun runEdits(int count, First first, Edit edit)
{
    EditRun run;
    // What earlier rows freed goes back to the system first, or the
    // growth would hide in it.
    malloc_trim(0);
    const double rssBefore = residentMiB();
    const double heldBefore = heldMiB();
    first();
    run.times.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const double start = threadCpuMs();
        edit();
        run.times.push_back(threadCpuMs() - start);
        if (heldMiB() - heldBefore > kHistoryBudgetMiB) {
            run.stopped = true;
            break;
        }
    }
    run.rssMiB = residentMiB() - rssBefore;
    run.heldMiB = heldMiB() - heldBefore;
    return run;
}

double meanOf(const std::vector<double>& times, size_t from)
{
    if (from >= times.size())
        return 0;
    double sum = 0;
    for (size_t i = from; i < times.size(); ++i)
        sum += times[i];
    return sum / double(times.size() - from);
}

// Saves and loads the project's document as a file is written and read;
// the load also in its parts.
void timeDocument(ZuMediaProject* project, const QString& folder, ZuCryptor& cryptor, HistoryRow& row)
{
    std::vector<double> saves, loads, reads, realizes;
    for (int i = 0; i < kDocumentRounds; ++i) {
        double start = threadCpuMs();
        const QByteArray text = nodeDocumentText(project, QString());
        const QByteArray container = cryptor.encode(text);
        saves.push_back(threadCpuMs() - start);
        row.plainBytes = text.size();
        start = threadCpuMs();
        const QByteArray decoded = cryptor.decode(container);
        const double readStart = threadCpuMs();
        ZuMediaProject* read = ZuMediaProject::loadFromData(decoded, nullptr);
        const double realizeStart = threadCpuMs();
        if (read) {
            read->setProjectFolder(folder);
            read->realize(true);
        }
        const double end = threadCpuMs();
        loads.push_back(end - start);
        reads.push_back(realizeStart - readStart);
        realizes.push_back(end - realizeStart);
        if (read)
            read->release();
    }
    row.saveMs = median(saves);
    row.loadMs = median(loads);
    row.readMs = median(reads);
    row.realizeMs = median(realizes);
}

// A row: the edits with their points, one undo and one redo at a time, the
// document's own save and load; then the same edits on a fresh project
// with recording suspended. makeProject gives a realized project, makeEdit
// the edit for it (a new edit sequence each time).
template<typename MakeProject, typename MakeEdit>
void runHistory(HistoryRow& row, const QString& folder, bool startClean, MakeProject makeProject,
                MakeEdit makeEdit)
{
    ZuCryptor cryptor(true, true, QByteArrayLiteral("bench-document-key"));
    ZuMediaProject* project = makeProject();
    const auto first = [project, startClean] {
        if (startClean)
            project->addUndoPoint(QStringLiteral("Clean"));
    };
    const EditRun run = runEdits(row.planned, first, makeEdit(project));
    row.edits = int(run.times.size());
    row.stopped = run.stopped;
    row.rssMiB = run.rssMiB;
    row.heldMiB = run.heldMiB;
    row.editMs = meanOf(run.times, 0);
    row.lastEditsMs = meanOf(run.times, run.times.size() - std::max<size_t>(1, run.times.size() / kLastEditsShare));

    std::vector<double> undos, redos;
    for (int i = 0; i < kUndoPairs; ++i) {
        double start = threadCpuMs();
        project->undo();
        undos.push_back(threadCpuMs() - start);
        start = threadCpuMs();
        project->redo();
        redos.push_back(threadCpuMs() - start);
    }
    row.undoMs = median(undos);
    row.redoMs = median(redos);
    row.tracks = project->allTracks(ZuMediaTrack::kAllTypes).size();
    row.clips = project->rootNode() ? project->rootNode()->allClips().size() : 0;
    // The document's own figures, without the history's heap around them.
    project->clearUndo();
    malloc_trim(0);
    timeDocument(project, folder, cryptor, row);
    project->release();

    ZuMediaProject* bare = makeProject();
    bare->setUndoSuspended(true);
    const EditRun bareRun = runEdits(row.edits, [] {}, makeEdit(bare));
    row.bareRssMiB = bareRun.rssMiB;
    row.projectMiB = bareRun.heldMiB;
    row.bareEditMs = meanOf(bareRun.times, 0);
    bare->release();
}

void BM_UndoHistoryAddTrack(benchmark::State& state)
{
    ZuMediaProject::registerNodeClasses();
    QTemporaryDir dir;
    for (auto _ : state) {
        HistoryRow row;
        row.name = "Add Track";
        row.planned = kAddTrackEdits;
        const auto makeProject = [&dir] {
            auto* project = new ZuMediaProject;
            project->setProjectFolder(dir.path());
            project->realize(true);
            return project;
        };
        const auto makeEdit = [](ZuMediaProject* project) {
            return [project] { project->createTrack(ZuMediaTrack::kAudio, nullptr, 0); };
        };
        runHistory(row, dir.path(), false, makeProject, makeEdit);
        g_history.push_back(row);
        state.counters["rss_MiB"] = row.rssMiB;
    }
}

// A clip move as the workspace makes it: a copy at the new time in front,
// the source removed, then the point.
void moveClip(ZuMediaProject* project, ZuMediaTrack* track, ZuMediaClip* clip, double time)
{
    ZuMediaClip* copy = clip->clone();
    copy->setTime(time);
    track->addClip(copy);
    track->bringToFront(copy);
    track->removeClip(clip);
    project->addUndoPoint(QStringLiteral("Move clips"));
}

void BM_UndoHistoryClipMoves(benchmark::State& state)
{
    ZuMediaProject::registerNodeClasses();
    QTemporaryDir dir;
    if (!writeSharedWaves(dir.path())) {
        state.SkipWithError("the clip files were not written");
        return;
    }
    for (auto _ : state) {
        HistoryRow row;
        row.name = "clip moves";
        row.planned = kClipMoves;
        const auto makeProject = [&dir] {
            ZuMediaProject* project =
                buildProject(kMoveTracks * kMoveClipsPerTrack, dir.path(), kMoveClipsPerTrack);
            project->realize(true);
            return project;
        };
        // The same clips move by the same steps on either project.
        const auto makeEdit = [](ZuMediaProject* project) {
            return [project, seed = quint32(12345)]() mutable {
                const auto next = [&seed](quint32 range) {
                    seed = seed * 1664525u + 1013904223u;
                    return (seed >> 8) % range;
                };
                const QList<ZuMediaTrack*> tracks = project->tracks(ZuMediaTrack::kAllTypes);
                ZuMediaTrack* track = tracks.at(int(next(quint32(tracks.size()))));
                const QList<ZuMediaClip*> clips = track->clips();
                ZuMediaClip* clip = clips.at(int(next(quint32(clips.size()))));
                moveClip(project, track, clip, clip->time() + 0.25 * double(next(8) + 1));
            };
        };
        // As after a save, the history starts with the saved tree.
        runHistory(row, dir.path(), true, makeProject, makeEdit);
        g_history.push_back(row);
        state.counters["rss_MiB"] = row.rssMiB;
    }
}

void printHistory()
{
    if (g_history.empty())
        return;
    std::printf("\nundo history, same run; MiB grown over the edits, with the points and without (bare: the same\n"
                "edits with recording suspended); CPU ms of the bench thread: edit (mean), last (mean of the last\n"
                "tenth), bare edit, undo and redo (median of %d), save (print + encode) and load (decode + read +\n"
                "realize) of the final document (median of %d):\n",
                kUndoPairs, kDocumentRounds);
    std::printf("%-10s %5s %6s %5s | %7s %7s %7s %7s %7s | %7s %7s %7s %7s %7s | %7s %7s | %9s | %6s %6s\n",
                "history", "edits", "tracks", "clips", "RSS", "bare", "heap", "bare", "points", "edit", "last", "bare",
                "undo", "redo", "save", "load", "xml bytes", "edit", "undo");
    for (const HistoryRow& row : g_history) {
        const double points = row.heldMiB - row.projectMiB;
        const double resident = row.rssMiB - row.bareRssMiB;
        const double editRatio = row.saveMs > 0 ? row.lastEditsMs / row.saveMs : 0;
        const double undoRatio = row.loadMs > 0 ? row.undoMs / row.loadMs : 0;
        const bool met = !row.stopped && points < kHistoryTargetMiB && resident < kHistoryTargetMiB
                         && editRatio <= kHistoryTargetRatio && undoRatio <= kHistoryTargetRatio;
        std::printf("%-10s %5d %6d %5d | %7.1f %7.1f %7.1f %7.1f %7.1f | %7.2f %7.2f %7.2f %7.2f %7.2f | %7.2f "
                    "%7.2f | %9lld | %5.2fx %5.2fx %s\n",
                    row.name, row.edits, row.tracks, row.clips, row.rssMiB, row.bareRssMiB, row.heldMiB,
                    row.projectMiB, points, row.editMs, row.lastEditsMs, row.bareEditMs, row.undoMs, row.redoMs,
                    row.saveMs, row.loadMs, (long long)row.plainBytes, editRatio, undoRatio, met ? "met" : "missed");
        if (row.stopped) {
            const double each = points / std::max(1, row.edits);
            std::printf("%-10s stopped after %d of %d edits at the %.0f MiB budget: %.2f MiB of points an edit, "
                        "%.0f MiB for %d\n",
                        row.name, row.edits, row.planned, kHistoryBudgetMiB, each, each * row.planned, row.planned);
        }
    }
    std::printf("points: heap held with points - without; targets: points and RSS - bare RSS < %.0f MiB; last edit\n"
                "/ save and undo / load <= %.1fx\n",
                kHistoryTargetMiB, kHistoryTargetRatio);

    std::printf("\nthe final documents in parts, CPU ms of the bench thread: read (the decoded text into a project)\n"
                "and realize (median of %d), one undo and one redo of the history (median of %d):\n",
                kDocumentRounds, kUndoPairs);
    std::printf("%-10s %6s %5s | %8s %8s %8s %8s | %12s %13s %13s\n", "history", "tracks", "clips", "read",
                "realize", "undo", "redo", "realize/read", "undo/(r + r)", "redo/(r + r)");
    for (const HistoryRow& row : g_history) {
        const double opened = row.readMs + row.realizeMs;
        const double realizeRatio = row.readMs > 0 ? row.realizeMs / row.readMs : 0;
        const double undoRatio = opened > 0 ? row.undoMs / opened : 0;
        const double redoRatio = opened > 0 ? row.redoMs / opened : 0;
        const bool met = realizeRatio <= kRealizeTargetRatio && undoRatio <= kUndoTargetRatio
                         && redoRatio <= kUndoTargetRatio;
        std::printf("%-10s %6d %5d | %8.2f %8.2f %8.2f %8.2f | %11.2fx %12.2fx %12.2fx %s\n", row.name, row.tracks,
                    row.clips, row.readMs, row.realizeMs, row.undoMs, row.redoMs, realizeRatio, undoRatio, redoRatio,
                    met ? "met" : "missed");
    }
    std::printf("targets: realize / read <= %.1fx; undo and redo / (read + realize) <= %.1fx\n", kRealizeTargetRatio,
                kUndoTargetRatio);
}

} // namespace

BENCHMARK(BM_MediaProjectLoadSave)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UndoHistoryAddTrack)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UndoHistoryClipMoves)->Unit(benchmark::kMillisecond)->Iterations(1);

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
    printHistory();
    return 0;
}
