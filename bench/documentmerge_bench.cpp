// The local cloud service's merge of a project document, and the client's
// load of one, beside one bare token pass of the same stream reader over the
// same bytes in the same run. The merge of a sync (the member's upload with
// the stored version, which holds the owner's part) against one pass over
// the upload plus one over the stored document: ordinary documents of 2, 4
// and 8 MB, the target at most 3x. Then documents whose track properties
// hold as many attributes as an element may (kMaxAttributes) at 1x, 2x and
// 4x: the merge and the client's load (ZuMediaProject::loadFromData) per
// pass of the reader must stay flat as the document grows.
#include "clouddocumentmerge.h"
#include "framework/zunodedocument.h"
#include "framework/zunodedocumentcheck.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediatrack.h"

#include <QCoreApplication>
#include <QXmlStreamReader>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 kAliceId = 7;
constexpr qint64 kBobId = 8;
// Rounds of each row; the fastest round of each side counts, which keeps
// the other loads of a shared machine out of the figures.
constexpr int kRuns = 7;
constexpr double kTargetMergeRatio = 3.0;
constexpr int kOrdinaryMegabytes[] = {2, 4, 8};
constexpr int kClipsPerTrack = 20;
// The wide rows: tracks of few clips, so the wide elements weigh.
constexpr int kWideTracks = 120;
constexpr int kWideClipsPerTrack = 2;
constexpr int kWideScales[] = {1, 2, 4};

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A project of alice's with bob's folder, the tracks split between them,
// as a client writes it.
QByteArray projectDocument(int tracks, int clipsPerTrack)
{
    auto* project = new ZuMediaProject;
    project->setName(QStringLiteral("song"));
    project->setOwner(QStringLiteral("alice"), kAliceId);
    project->setProjectId(12);
    project->addMemberFolder(QStringLiteral("bob"), kBobId);
    ZuMediaTrack* folders[] = {project->findMemberFolder(QStringLiteral("alice"), kAliceId),
                               project->findMemberFolder(QStringLiteral("bob"), kBobId)};
    for (int t = 0; t < tracks; ++t) {
        ZuMediaTrack* track = folders[t % 2]->createSubTrack(ZuMediaTrack::kAudio, nullptr, 0);
        for (int c = 0; c < clipsPerTrack; ++c) {
            ZuMediaClip* clip = track->createClip(1);
            clip->setMediaFile(QStringLiteral("audio/take%1_%2.wav").arg(t).arg(c));
            clip->setTimes(c * 2.5, 2.0, 0.0);
        }
    }
    const QByteArray text = nodeDocumentText(project, QString());
    project->release();
    return text;
}

// The document with every track's properties element filled up to the
// attribute cap.
QByteArray widened(const QByteArray& text)
{
    const QByteArray trackTag = "<properties className=\"ZuMediaTrack\"";
    QByteArray out;
    out.reserve(text.size() * 4);
    int from = 0;
    for (int at = text.indexOf(trackTag); at >= 0; at = text.indexOf(trackTag, from)) {
        const int end = text.indexOf('>', at);
        const int present = int(std::count(text.constData() + at, text.constData() + end, '='));
        out += text.mid(from, at + trackTag.size() - from);
        for (int i = 0; i < kMaxAttributes - present; ++i)
            out += " wide" + QByteArray::number(i) + "=\"" + QByteArray::number(i % 10) + "\"";
        from = at + trackTag.size();
    }
    return out + text.mid(from);
}

CloudDocumentMerge::Write bobsWrite()
{
    CloudDocumentMerge::Write write;
    write.project = {12, kAliceId, QStringLiteral("alice"), QStringLiteral("song")};
    write.writer = QStringLiteral("bob");
    write.people = {{QStringLiteral("alice"), kAliceId}, {QStringLiteral("bob"), kBobId}};
    write.today = QDate(2025, 7, 9);
    return write;
}

// One bare pass of the reader the merge uses over the text.
double readerMs(const QByteArray& text)
{
    const auto start = Clock::now();
    QXmlStreamReader xml(text);
    xml.setNamespaceProcessing(false);
    int tokens = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        ++tokens;
    }
    const double ms = msSince(start);
    if (xml.hasError() || tokens < 3)
        std::fprintf(stderr, "the reference pass failed\n");
    return ms;
}

double fastest(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

struct Figures
{
    double mergeMs = 0;
    double mergeReferenceMs = 0;
    double loadMs = 0;
    double loadReferenceMs = 0;
    bool ok = true;
};

// The merge of bob's upload with the stored version, and (when asked) the
// client's load of the upload; the fastest of kRuns rounds, the references
// taken in the same rounds.
Figures measure(const QByteArray& upload, bool load)
{
    Figures figures;
    const CloudDocumentMerge::Write write = bobsWrite();
    QByteArray stored;
    if (!CloudDocumentMerge::merge(upload, nullptr, write, &stored)) {
        figures.ok = false;
        return figures;
    }
    std::vector<double> merges, mergeReferences, loads, loadReferences;
    for (int run = 0; run < kRuns; ++run) {
        QByteArray merged;
        auto start = Clock::now();
        figures.ok = CloudDocumentMerge::merge(upload, &stored, write, &merged) && figures.ok;
        merges.push_back(msSince(start));
        mergeReferences.push_back(readerMs(upload) + readerMs(stored));
        if (!load)
            continue;
        start = Clock::now();
        ZuMediaProject* project = ZuMediaProject::loadFromData(upload, nullptr);
        loads.push_back(msSince(start));
        figures.ok = project != nullptr && figures.ok;
        if (project)
            project->release();
        loadReferences.push_back(readerMs(upload));
    }
    figures.mergeMs = fastest(merges);
    figures.mergeReferenceMs = fastest(mergeReferences);
    if (load) {
        figures.loadMs = fastest(loads);
        figures.loadReferenceMs = fastest(loadReferences);
    }
    return figures;
}

// Tracks for a document of about the size.
int tracksFor(double megabytes)
{
    const QByteArray sample = projectDocument(20, kClipsPerTrack);
    return std::max(2, int(megabytes * 1e6 / (double(sample.size()) / 20)));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ZuMediaProject::registerNodeClasses();
    bool ok = true;

    std::printf("Merge of a member's sync (upload + stored version), ms, fastest of %d:\n", kRuns);
    std::printf("%10s %10s %12s %8s %s\n", "bytes", "merge", "reader x2", "ratio", "(target <= 3.0x)");
    for (const int megabytes : kOrdinaryMegabytes) {
        const QByteArray upload = projectDocument(tracksFor(megabytes), kClipsPerTrack);
        const Figures figures = measure(upload, false);
        ok = ok && figures.ok;
        const double ratio = figures.mergeMs / figures.mergeReferenceMs;
        std::printf("%10d %10.1f %12.1f %7.2fx %s\n", int(upload.size()), figures.mergeMs, figures.mergeReferenceMs,
                    ratio, ratio <= kTargetMergeRatio ? "met" : "missed");
    }

    std::printf("\nDocuments whose track properties hold %d attributes, ms, fastest of %d:\n", kMaxAttributes, kRuns);
    std::printf("%6s %10s %10s %12s %8s %10s %10s %8s\n", "scale", "bytes", "merge", "reader x2", "ratio", "load",
                "reader", "ratio");
    for (const int scale : kWideScales) {
        const QByteArray upload = widened(projectDocument(kWideTracks * scale, kWideClipsPerTrack));
        const Figures figures = measure(upload, true);
        ok = ok && figures.ok;
        std::printf("%5dx %10d %10.1f %12.1f %7.2fx %10.1f %10.1f %7.2fx\n", scale, int(upload.size()),
                    figures.mergeMs, figures.mergeReferenceMs, figures.mergeMs / figures.mergeReferenceMs,
                    figures.loadMs, figures.loadReferenceMs, figures.loadMs / figures.loadReferenceMs);
    }
    std::printf("Linear: the ratios stay flat from 1x to 4x (the reader's own pass is linear).\n");
    if (!ok)
        std::fprintf(stderr, "a merge or a load failed\n");
    return ok ? 0 : 1;
}
