// A synchronisation of 200 media files (100 up, 100 down) against the local
// cloud service, beside the same 200 transfers queued directly on the
// transfer thread: total time and service requests per file of both, in
// the same run over the same bytes. Then the log-in time when the first
// server address is black-holed, beside a log-in at the good address.
#include "audio/files/zumediafile.h"
#include "benchcloudrun.h"
#include "cloud/zumediaprojectclient.h"
#include "cloudrequestlog.h"
#include "cloudservice.h"
#include "cloudstore.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediatrack.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

namespace {

constexpr int kFilesEachWay = 100;
// With 200 files this makes 3,276,800 bytes of content for each of the two compared runs.
constexpr int kFileBytes = 16 * 1024;
// Ten minutes, granted separately to the synchronisation and to the direct transfers. Running out
// of it ends the program with exit code 1.
constexpr int kWaitMs = 600000;
constexpr int kLoginTimeoutMs = 2000;
// Only printed beside the measured ratio; missing it does not change the exit code.
constexpr double kTargetSyncRatio = 2.0;

// Byte i is seed + 7 * i, cut to eight bits: seed 3 gives 3, 10, 17 and so on. The sequence
// repeats every 256 bytes, and the seeds used here (0 to 100) each give different content.
QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 7);
    return bytes;
}



// Counts finished transfers of the direct run.
class CountingInformer : public INetFileInformer
{
public:
    void fileTransferred(const QString&, const QString&, bool, const QString& message) override
    {
        // An empty message counts as success, any other text as a failure; the bool is ignored.
        if (message.isEmpty())
            ++m_done;
        else
            ++m_failed;
    }
    // Atomic because the count may be raised on the transfer thread while main polls it.
    std::atomic<int> m_done{0};
    std::atomic<int> m_failed{0};
};

// Wall-clock time, and the growth of the service's request log over the same span.
struct Run
{
    double seconds = 0;
    int requests = 0;
};

} // namespace

int main(int argc, char** argv)
{
    BenchCloudRun run(argc, argv);
    if (!run.service())
        return 1;
    CloudService& service = *run.service();

    // The 200-file synchronisation.
    Run sync;
    Run direct;
    {
        // Declared before the client, which is set up with its address, so that it is still alive
        // when the client is destroyed.
        int completed = 0;
        auto client = loggedInBenchClient(service, QStringLiteral("bob"), QStringLiteral("alice"), &completed);
        if (!client)
            return 1;
        CloudStore& store = service.store();
        const quint64 alice = client->userId();
        const quint64 bob = benchUserId(store, QStringLiteral("bob"));
        const qint64 projectId = store.addProject(qint64(alice), QStringLiteral("song"));
        store.addMember(projectId, qint64(bob));

        auto* project = new ZuMediaProject;
        project->setName(QStringLiteral("song"));
        project->setOwner(QStringLiteral("alice"), alice);
        project->addMemberFolder(QStringLiteral("bob"), bob);
        ZuMediaTrack* mine = project->findMemberFolder(QStringLiteral("alice"), alice)
                                 ->createSubTrack(ZuMediaTrack::kAudio, nullptr, 0);
        ZuMediaTrack* his = project->findMemberFolder(QStringLiteral("bob"), bob)
                                ->createSubTrack(ZuMediaTrack::kAudio, nullptr, 0);
        project->setProjectId(projectId);
        // Both paths are taken while the project is still in main's hands: the direct run below
        // needs them after the project has been handed over.
        const QString localFolder = client->localProjectFolder(project);
        const QString remoteFolder = client->remoteProjectFolder(project);
        // Each pass prepares one file per direction. For i = 3, up3.wav exists only in the local
        // folder and down3.wav only in the store, so the synchronisation has to send the first and
        // fetch the second.
        for (int i = 0; i < kFilesEachWay; ++i) {
            const QString up = QStringLiteral("audio/alice/up%1.wav").arg(i);
            const QString down = QStringLiteral("audio/bob/down%1.wav").arg(i);
            mine->createClip(ZuMediaFile::kAudio)->setMediaFile(up);
            his->createClip(ZuMediaFile::kAudio)->setMediaFile(down);
            writeBenchFile(localFolder + QLatin1Char('/') + up, pattern(kFileBytes, i));
            // The content is written to a fresh blob path first; putFile then enters that blob
            // under its remote name.
            const QString blob = store.newBlobPath();
            writeBenchFile(blob, pattern(kFileBytes, i + 1));
            store.putFile(remoteFolder + QLatin1Char('/') + down, qint64(alice), blob);
        }
        project->setProjectId(projectId);

        // The log already holds earlier requests such as the log-in, so only its growth from here
        // on is counted.
        int before = service.log().entries().size();
        QElapsedTimer timer;
        timer.start();
        client->handOverSyncProject(project, nullptr);
        // The client reports completion through the counter, which is why the wait has to keep
        // spinning.
        if (!spinBenchUntil([&] { return completed > 0; }, kWaitMs)) {
            std::fprintf(stderr, "the synchronisation did not complete\n");
            return 1;
        }
        sync.seconds = double(timer.nsecsElapsed()) / 1e9;
        sync.requests = service.log().entries().size() - before;

        // The same transfers, queued directly: new names up, the same down.
        CountingInformer informer;
        // A folder of their own keeps the direct downloads from overwriting the files the
        // synchronisation fetched.
        QDir().mkpath(localFolder + QStringLiteral("/direct"));
        before = service.log().entries().size();
        timer.restart();
        for (int i = 0; i < kFilesEachWay; ++i) {
            // New names, since the store may already hold up0.wav to up99.wav from the
            // synchronisation; the seed, and so the bytes, stay the same.
            const QString up = QStringLiteral("audio/alice/again%1.wav").arg(i);
            writeBenchFile(localFolder + QLatin1Char('/') + up, pattern(kFileBytes, i));
            client->queueUpload(remoteFolder + QLatin1Char('/') + up, localFolder + QLatin1Char('/') + up, &informer);
            const QString down = QStringLiteral("audio/bob/down%1.wav").arg(i);
            client->queueDownload(remoteFolder + QLatin1Char('/') + down,
                                  localFolder + QStringLiteral("/direct/down%1.wav").arg(i), &informer);
        }
        // Failures count towards the 200 as well, so a failed transfer does not hold the wait
        // until its time-out.
        if (!spinBenchUntil([&] { return informer.m_done + informer.m_failed >= 2 * kFilesEachWay; }, kWaitMs)) {
            std::fprintf(stderr, "the direct transfers did not finish\n");
            return 1;
        }
        direct.seconds = double(timer.nsecsElapsed()) / 1e9;
        direct.requests = service.log().entries().size() - before;
        if (informer.m_failed > 0)
            std::fprintf(stderr, "%d direct transfers failed\n", int(informer.m_failed));
    }

    // Log-in behind a black-holed first address.
    double blackHoled = 0;
    double straight = 0;
    // The first pass tries the black hole and then the good address, the second the good address
    // alone. Each builds a new client, so nothing one client learned about the addresses helps the
    // other.
    for (bool first : {true, false}) {
        QStringList addresses{service.serviceAddress()};
        if (first)
            addresses.prepend(service.blackHoleAddress());
        ZuMediaProjectClient client(nullptr, addresses, service.port(), QStringLiteral("cova"));
        client.setTimeout(kLoginTimeoutMs);
        QElapsedTimer timer;
        timer.start();
        // The clock stops before the result is looked at: a failed log-in is reported on stderr,
        // yet its time still goes into the table.
        const bool ok = client.login(QStringLiteral("alice"), QLatin1String(benchPassword()));
        (first ? blackHoled : straight) = double(timer.nsecsElapsed()) / 1e9;
        if (!ok)
            std::fprintf(stderr, "log-in %s failed\n", first ? "behind the black hole" : "at the good address");
    }
    service.stop();

    const int files = 2 * kFilesEachWay;
    std::printf("Synchronisation of %d files of %d bytes (%d up, %d down)\n", files, kFileBytes, kFilesEachWay,
                kFilesEachWay);
    std::printf("%-34s %10s %14s\n", "", "seconds", "requests/file");
    std::printf("%-34s %10.3f %14.2f\n", "media sync", sync.seconds, double(sync.requests) / files);
    std::printf("%-34s %10.3f %14.2f\n", "transfers queued directly", direct.seconds,
                double(direct.requests) / files);
    // Guards the division. 3 s of synchronisation against 2 s of direct transfers would print
    // 1.50x.
    if (direct.seconds > 0)
        std::printf("sync / direct time: %.2fx (target %.1fx)\n", sync.seconds / direct.seconds, kTargetSyncRatio);
    std::printf("\nLog-in (request time-out %d ms)\n", kLoginTimeoutMs);
    std::printf("%-34s %10.3f s\n", "first address black-holed", blackHoled);
    std::printf("%-34s %10.3f s\n", "good address only", straight);
    // The time-out is printed alongside because a log-in that waits out one dead address should
    // take about that much longer: 0.1 s straight would become about 2.1 s, or 21x.
    if (straight > 0)
        std::printf("black-holed / straight: %.2fx (the time-out of one attempt: %.3f s)\n", blackHoled / straight,
                    kLoginTimeoutMs / 1000.0);
    return 0;
}
