// What kept copies beside a project's file cost the window: "Sync Project"
// and "Open Project" of a 3,200-clip project against the local cloud
// service, with ten kept copies of the document beside its file and
// without them, in alternating rounds of the same run. Each figure is the
// GUI thread's own time: the call (the window waits for it) and the GUI
// thread's CPU time from the call to the synchronisation's end. The copies
// are moved in and out between rounds, so every round reads them afresh.
#include "audio/files/zumediafile.h"
#include "benchcloudrun.h"
#include "benchrounds.h"
#include "benchwave.h"
#include "cloud/zumediaprojectclient.h"
#include "cloudservice.h"
#include "cloudstore.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediaprojectproperties.h"
#include "media/zumediatrack.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <functional>

namespace {

constexpr int kTracks = 32;
constexpr int kClipsPerTrack = 100;
constexpr int kKeptCopies = 10;
constexpr int kWaveRate = 8000;
constexpr int kWaitMs = 600000;
constexpr double kTargetRatio = 3.0;

// One action's cost to the GUI thread.
struct Cost
{
    double call = 0;
    double cpu = 0;
};

} // namespace

int main(int argc, char** argv)
{
    BenchCloudRun run(argc, argv);
    CloudService* service = run.service();
    if (!service)
        return 1;
    auto* handler = new ZuMediaProjectHandler(nullptr, nullptr);
    int completed = 0;
    auto client = loggedInBenchClient(*service, QStringLiteral("bea"), QStringLiteral("ann"), &completed);
    if (!client)
        return 1;
    const quint64 ann = client->userId();

    // The project: 32 tracks of 100 clips in ann's part on 32 files, saved
    // here, then opened, which merges it, and synchronised.
    ZuMediaProject* created = client->createProject(QStringLiteral("big"));
    if (!created) {
        std::fprintf(stderr, "the project was not created\n");
        return 1;
    }
    const qint64 id = created->projectId();
    const QString folder = client->localProjectFolder(created);
    const QString file = created->filePath();
    handler->closeProject();
    service->store().addMember(id, qint64(benchUserId(service->store(), QStringLiteral("bea"))));
    {
        auto* big = new ZuMediaProject;
        big->setName(QStringLiteral("big"));
        big->setProjectId(id);
        big->setOwner(QStringLiteral("ann"), ann);
        ZuMediaTrack* part = big->findMemberFolder(QStringLiteral("ann"), ann);
        for (int t = 0; part && t < kTracks; ++t) {
            const QString media = QStringLiteral("audio/ann/t%1.wav").arg(t);
            writeBenchWave(folder + QLatin1Char('/') + media, 1, 16, kWaveRate, 1,
                           [t](int, qint64 frame) { return float((frame + t) % 64) / 64.0f; });
            ZuMediaTrack* track = part->createSubTrack(ZuMediaTrack::kAudio, nullptr, 0);
            for (int c = 0; c < kClipsPerTrack; ++c) {
                ZuMediaClip* clip = track->createClip(ZuMediaFile::kAudio);
                clip->setMediaFile(media);
                clip->setTimes(c * 2.0, 0.5, 0.0);
            }
        }
        const bool saved = part && big->saveAs(file, QString(), handler);
        big->removeChildren();
        big->release();
        if (!saved) {
            std::fprintf(stderr, "the project was not saved\n");
            return 1;
        }
    }
    ZuMediaProjectProperties* record = client->cloudProjectByIdFetched(quint64(id));
    if (!record || !client->openCloudProject(record, nullptr)) {
        std::fprintf(stderr, "the project was not opened\n");
        return 1;
    }
    completed = 0;
    if (!client->syncProject(handler->currentProject(), nullptr)
        || !spinBenchUntil([&] { return completed > 0; }, kWaitMs)) {
        std::fprintf(stderr, "the first synchronisation did not complete\n");
        return 1;
    }

    // Ten copies of the document as other accounts' openings keep them.
    QFile saved(file);
    if (!saved.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no project file\n");
        return 1;
    }
    const QByteArray document = saved.readAll();
    saved.close();
    const QString aside = run.homePath() + QStringLiteral("/aside");
    QDir().mkpath(aside);
    QStringList copies;
    for (int i = 1; i <= kKeptCopies; ++i) {
        const QString name = QFileInfo(file).fileName() + QStringLiteral(".saved-by-bea")
                             + (i == 1 ? QString() : QStringLiteral(".%1").arg(i));
        copies.append(name);
        writeBenchFile(aside + QLatin1Char('/') + name, document);
    }
    const auto placeCopies = [&](bool beside) {
        for (const QString& name : qAsConst(copies)) {
            const QString from = (beside ? aside : folder) + QLatin1Char('/') + name;
            const QString to = (beside ? folder : aside) + QLatin1Char('/') + name;
            if (!QFile::rename(from, to))
                return false;
        }
        return true;
    };

    // The GUI thread's cost of an action that ends with a synchronisation.
    const auto measure = [&](const std::function<bool()>& action, Cost* cost) {
        completed = 0;
        const double cpu = threadCpuNs() / 1e9;
        QElapsedTimer timer;
        timer.start();
        const bool started = action();
        cost->call = double(timer.nsecsElapsed()) / 1e9;
        const bool ended = started && spinBenchUntil([&] { return completed > 0; }, kWaitMs);
        cost->cpu = threadCpuNs() / 1e9 - cpu;
        return ended;
    };
    const auto sync = [&] { return client->syncProject(handler->currentProject(), nullptr); };
    const auto open = [&] {
        ZuMediaProjectProperties* record = client->cloudProjectByIdFetched(quint64(id));
        return record && client->openCloudProject(record, nullptr) != nullptr;
    };

    struct Row
    {
        const char* name;
        std::function<bool()> action;
        RoundFigures call[2];
        RoundFigures cpu[2];
    } rows[] = {{"Sync Project", sync, {}, {}}, {"Open Project", open, {}, {}}};
    for (int round = 0; round < kBenchRounds; ++round) {
        // Without the copies first in even rounds, second in odd ones.
        const int order[] = {round % 2, 1 - round % 2};
        for (const int with : order) {
            if (with && !placeCopies(true)) {
                std::fprintf(stderr, "the kept copies could not be placed\n");
                return 1;
            }
            for (Row& row : rows) {
                Cost cost;
                if (!measure(row.action, &cost)) {
                    std::fprintf(stderr, "%s did not complete\n", row.name);
                    return 1;
                }
                row.call[with].values.push_back(cost.call);
                row.cpu[with].values.push_back(cost.cpu);
            }
            if (with && !placeCopies(false)) {
                std::fprintf(stderr, "the kept copies could not be moved away\n");
                return 1;
            }
        }
    }
    handler->closeProject();
    client->logout();
    service->stop();

    std::printf("GUI thread per action, %d-clip project, %d kept copies of %lld bytes each; medians of %d rounds\n",
                kTracks * kClipsPerTrack, kKeptCopies, static_cast<long long>(document.size()), kBenchRounds);
    std::printf("%-14s %-9s %12s %12s\n", "", "", "no copies", "10 copies");
    std::printf("%-14s %-9s %12s %12s %8s\n", "action", "measure", "ms", "ms", "ratio");
    for (const Row& row : rows) {
        for (const bool cpu : {false, true}) {
            const double without = (cpu ? row.cpu[0] : row.call[0]).median() * 1000;
            const double withCopies = (cpu ? row.cpu[1] : row.call[1]).median() * 1000;
            std::printf("%-14s %-9s %12.1f %12.1f %7.2fx (target %.1fx)\n", row.name, cpu ? "GUI CPU" : "call",
                        without, withCopies, without > 0 ? withCopies / without : 0.0, kTargetRatio);
        }
    }
    delete handler;
    return 0;
}
