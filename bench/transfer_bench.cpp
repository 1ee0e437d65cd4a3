// Whole-file transfers through the storage transferer beside curl, against
// the same local cloud service in the same run: PUT and GET of 1 MiB,
// 100 MiB and 1 GiB, five rounds, the side that goes first turning with
// each round; min/median/max of each side and the ratio of the medians
// beside its target. Each transfer runs in a process of its own (this
// program again, or curl), so every case has its own memory peak.
// "--sizes=1,100" (MiB), "--rounds=N" and "--directions=get" narrow a run
// for profiling (a GET reads what an earlier PUT of the run stored).
//
// Transferer time: from queueing the job to its informer call, so it holds
// the size query, the storage address request and the traffic report.
// curl time: the same storage address request plus curl's own total time
// (connection, TLS and transfer; not its process start). Both read the
// same sparse source file and write the download to a file in the same
// folder. ORVANTA_BENCH_TRANSFER_PRIORITY=normal runs the transfer thread
// at normal priority instead of its idle one.
#include "cloud/inetfileinformer.h"
#include "cloud/zuawss3.h"
#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetfiles.h"
#include "cloudservice.h"

#include "benchcloud.h"
#include "benchrounds.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <sched.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kSizes[] = {kMiB, 100 * kMiB, 1024 * kMiB};
constexpr double kTargetRatio = 0.8;
constexpr int kClientTimeoutMs = 600000;
constexpr int kChildLimitMs = 900000;
constexpr int kRequestUploadAddress = 37;
constexpr int kRequestDownloadAddress = 36;
constexpr char kChildFlag[] = "--transfer-child";
constexpr char kLauncherFlag[] = "--peak-of";
constexpr char kPeakWord[] = "peak";
constexpr char kPriorityVariable[] = "ORVANTA_BENCH_TRANSFER_PRIORITY";
constexpr char kUser[] = "bench";
constexpr char kPassword[] = "secret1";
constexpr char kUploadType[] = "Content-Type: application/octet-stream;charset=UTF-8";
constexpr char kResetPeak[] = "5";

// "VmRSS" or "VmHWM" of this process in KiB; 0 when unknown.
qint64 statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Sets the peak (VmHWM) back to the current resident size.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write(kResetPeak);
}

struct ChildRun
{
    bool ok = false;
    QByteArray output;
    qint64 maxRssKiB = 0;
    // User and system time of the child.
    double cpuSeconds = 0;
};

// The launcher: runs argv[2..] in a forked child and adds "peak <KiB>" of
// it to standard output. A child made straight from the benchmark would
// count the benchmark's own resident size in its peak (the kernel keeps a
// peak across exec); forked from this small process it counts only its own.
int peakLauncher(char** argv)
{
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0)
        return 1;
    if (pid == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return 1;
    const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::printf("\n%s %ld %.6f\n", kPeakWord, usage.ru_maxrss, cpu);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// Runs a program through the launcher with standard output to a file.
ChildRun runChild(const QString& self, const QString& program, const QStringList& arguments, const QString& outputFile)
{
    ChildRun run;
    std::vector<std::string> words{self.toStdString(), kLauncherFlag, program.toStdString()};
    for (const QString& argument : arguments)
        words.push_back(argument.toStdString());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = outputFile.toStdString();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return run;
    QFile result(outputFile);
    if (result.open(QIODevice::ReadOnly))
        run.output = result.readAll().trimmed();
    const int last = run.output.lastIndexOf('\n');
    const QList<QByteArray> peak = run.output.mid(last + 1).split(' ');
    if (peak.size() != 3 || peak.at(0) != kPeakWord)
        return run;
    run.maxRssKiB = peak.at(1).toLongLong();
    run.cpuSeconds = peak.at(2).toDouble();
    run.output = last >= 0 ? run.output.left(last).trimmed() : QByteArray();
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// The transfer thread runs at idle priority, which Linux schedules only
// when a core has nothing else to do. On a busy machine that, not the
// transfer, sets the pace; with this variable set to "normal" the children
// raise it, to tell the two apart.
bool normalPriority()
{
    return qEnvironmentVariable(kPriorityVariable) == QLatin1String("normal");
}

// The scheduling policy the transfer thread really runs at, found by the
// name it gives itself.
const char* transferThreadPolicy()
{
    const QByteArray name("ZuNetFileTransferer");
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        const QByteArray shown = comm.readAll().trimmed();
        if (shown.isEmpty() || !name.startsWith(shown))
            continue;
        const int policy = sched_getscheduler(task.toInt());
        return policy == SCHED_IDLE ? "SCHED_IDLE" : policy == SCHED_OTHER ? "SCHED_OTHER" : "other";
    }
    return "unknown";
}

// Quits the waiting loop at the job's one informer call.
class QuitInformer : public INetFileInformer
{
public:
    explicit QuitInformer(QEventLoop* loop)
        : m_loop(loop)
    {
    }
    void fileTransferred(const QString&, const QString&, bool, const QString& message) override
    {
        m_message = message;
        QMetaObject::invokeMethod(m_loop, "quit", Qt::QueuedConnection);
    }
    QString m_message;

private:
    QEventLoop* m_loop;
};

// The child: logs in, runs one transfer through the transferer and prints
// "<seconds> <resident KiB before> <peak KiB during>".
int transferChild(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 7)
        return 2;
    const QString direction = args.at(2);
    const QString address = args.at(3);
    const int port = args.at(4).toInt();
    const QString remote = args.at(5);
    const QString local = args.at(6);
    const std::unique_ptr<ZuMediaProjectClient> made = makeBenchClient(address, port);
    ZuMediaProjectClient& client = *made;
    client.setTimeout(kClientTimeoutMs);
    if (!client.login(QLatin1String(kUser), QLatin1String(kPassword))) {
        std::fprintf(stderr, "transfer child: login failed\n");
        return 1;
    }
    auto* files = static_cast<QObject&>(client).findChild<ZuNetFiles*>();
    auto* thread = files ? dynamic_cast<QThread*>(files->transferer()) : nullptr;
    if (thread && normalPriority())
        thread->setPriority(QThread::NormalPriority);
    QEventLoop loop;
    QuitInformer informer(&loop);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    const qint64 before = statusKiB("VmRSS");
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    if (direction == QLatin1String("put"))
        client.queueUpload(remote, local, &informer);
    else
        client.queueDownload(remote, local, &informer);
    limit.start(kChildLimitMs);
    loop.exec();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const qint64 peak = statusKiB("VmHWM");
    if (!limit.isActive() || !informer.m_message.isEmpty()) {
        std::fprintf(stderr, "transfer child: %s\n", qPrintable(informer.m_message));
        return 1;
    }
    const char* priority = transferThreadPolicy();
    std::printf("%.6f %lld %lld %s\n", seconds, static_cast<long long>(before), static_cast<long long>(peak), priority);
    return 0;
}

struct Figure
{
    double seconds = 0;
    // Growth of the resident size during the transfer, and the process's peak.
    qint64 growthKiB = -1;
    qint64 peakKiB = 0;
    double cpuSeconds = 0;
    bool ok = false;
};

struct Setup
{
    QTemporaryDir state;
    QTemporaryDir files;
    std::unique_ptr<CloudService> service;
    std::unique_ptr<ZuMediaProjectClient> client;
    QString self;
    QString curl;
    QString caFile;
    quint64 userId = 0;
};

Setup* g_setup = nullptr;
QString g_priority = QStringLiteral("unknown");

QString key(const char* direction, const char* side, qint64 size)
{
    return QStringLiteral("%1 %2 %3").arg(QLatin1String(direction), QLatin1String(side)).arg(size);
}

QString remotePath(const char* side, qint64 size)
{
    return QStringLiteral("u%1_%2/%3-%4.bin").arg(g_setup->userId).arg(QLatin1String(kUser), QLatin1String(side)).arg(size);
}

QString sourceFile(qint64 size)
{
    return g_setup->files.filePath(QStringLiteral("source-%1.bin").arg(size));
}

QString targetFile(const char* side, qint64 size)
{
    return g_setup->files.filePath(QStringLiteral("back-%1-%2.bin").arg(QLatin1String(side)).arg(size));
}

Figure transfererCase(const char* direction, qint64 size)
{
    const bool put = QLatin1String(direction) == QLatin1String("put");
    const QString local = put ? sourceFile(size) : targetFile("transferer", size);
    const ChildRun run = runChild(g_setup->self, g_setup->self,
                                  {QLatin1String(kChildFlag), QLatin1String(direction),
                                   g_setup->service->serviceAddress(), QString::number(g_setup->service->port()),
                                   remotePath("transferer", size), local},
                                  g_setup->files.filePath(QStringLiteral("child.out")));
    if (!put)
        QFile::remove(local);
    Figure figure;
    const QList<QByteArray> words = run.output.trimmed().split(' ');
    if (!run.ok || words.size() != 4)
        return figure;
    g_priority = QString::fromLatin1(words.at(3));
    figure.seconds = words.at(0).toDouble();
    figure.growthKiB = words.at(2).toLongLong() - words.at(1).toLongLong();
    figure.peakKiB = run.maxRssKiB;
    figure.cpuSeconds = run.cpuSeconds;
    figure.ok = true;
    return figure;
}

Figure curlCase(const char* direction, qint64 size)
{
    Figure figure;
    const bool put = QLatin1String(direction) == QLatin1String("put");
    ZuMediaProjectClient& client = *g_setup->client;
    const QString remote = remotePath("curl", size);
    // The storage address, asked for as the transferer asks.
    QElapsedTimer timer;
    timer.start();
    const int code = put ? kRequestUploadAddress : kRequestDownloadAddress;
    const QStringList values = put ? QStringList{remote, QString::number(size)} : QStringList{remote};
    const QDomElement result = client.call(code, client.payload(code, values), false);
    const double askSeconds = double(timer.nsecsElapsed()) / 1e9;
    const QDomElement success = result.firstChildElement(QStringLiteral("success"));
    if (success.isNull())
        return figure;
    const QString address = ZuAwsS3::decodeAddress(success.firstChildElement(QStringLiteral("url")).text());
    const QString target = targetFile("curl", size);
    QStringList arguments{QStringLiteral("--silent"), QStringLiteral("--show-error"), QStringLiteral("--cacert"),
                          g_setup->caFile, QStringLiteral("-w"), QStringLiteral("%{http_code} %{time_total}")};
    if (put) {
        arguments << QStringLiteral("-T") << sourceFile(size) << QStringLiteral("-H") << QLatin1String(kUploadType)
                  << QStringLiteral("-H") << QStringLiteral("Expect:") << QStringLiteral("-o")
                  << QStringLiteral("/dev/null");
    } else {
        arguments << QStringLiteral("-o") << target;
    }
    arguments << address;
    const ChildRun run = runChild(g_setup->self, g_setup->curl, arguments, g_setup->files.filePath(QStringLiteral("curl.out")));
    QFile::remove(target);
    const QList<QByteArray> words = run.output.trimmed().split(' ');
    if (!run.ok || words.size() != 2 || words.at(0) != "200")
        return figure;
    figure.seconds = askSeconds + words.at(1).toDouble();
    figure.peakKiB = run.maxRssKiB;
    figure.cpuSeconds = run.cpuSeconds;
    figure.ok = true;
    return figure;
}

struct Case
{
    RoundFigures seconds;
    // CPU time of the whole process (transferer: log-in included).
    RoundFigures cpuSeconds;
    qint64 maxGrowthKiB = 0;
    qint64 maxPeakKiB = 0;
    bool failed = false;
};

// Cases by "<direction> <side> <size>".
std::map<QString, Case> g_cases;

void runCase(const char* direction, const char* side, qint64 size)
{
    Case& c = g_cases[key(direction, side, size)];
    if (c.failed)
        return;
    const bool transferer = QLatin1String(side) == QLatin1String("transferer");
    const Figure figure = transferer ? transfererCase(direction, size) : curlCase(direction, size);
    if (!figure.ok) {
        std::fprintf(stderr, "%s %s of %lld bytes failed\n", side, direction, static_cast<long long>(size));
        c.failed = true;
        return;
    }
    c.seconds.values.push_back(figure.seconds);
    c.maxGrowthKiB = qMax(c.maxGrowthKiB, figure.growthKiB);
    c.maxPeakKiB = qMax(c.maxPeakKiB, figure.peakKiB);
    c.cpuSeconds.values.push_back(figure.cpuSeconds);
}

QString sizeName(qint64 size)
{
    return size >= 1024 * kMiB ? QStringLiteral("%1 GiB").arg(size / (1024 * kMiB))
                               : QStringLiteral("%1 MiB").arg(size / kMiB);
}

// MiB/s of each of the case's rounds; none for a failed case.
RoundFigures rates(const Case& c, qint64 size)
{
    RoundFigures out;
    if (c.failed)
        return out;
    const double mib = double(size) / double(kMiB);
    for (const double seconds : c.seconds.values)
        out.values.push_back(mib / seconds);
    return out;
}

void printTable(const std::vector<qint64>& sizes, int rounds)
{
    std::printf("\nWhole-file transfers, %d rounds, the first side turning (MiB/s min/median/max; memory in MiB:\n"
                "largest growth of the transferer's process during a transfer, largest peak resident size; median CPU\n"
                "time of each side's process per MiB, transferer/curl)\n",
                rounds);
    std::printf("Transfer thread ran at scheduling policy %s (%s=normal raises it)\n", qPrintable(g_priority),
                kPriorityVariable);
    std::printf("%-4s %-8s %22s %22s %8s %8s %8s %8s %9s %13s\n", "", "size", "transferer", "curl", "ratio", "target",
                "growth", "peak", "curl peak", "cpu ms/MiB");
    for (const char* direction : {"put", "get"}) {
        for (const qint64 size : sizes) {
            const Case& t = g_cases[key(direction, "transferer", size)];
            const Case& c = g_cases[key(direction, "curl", size)];
            const RoundFigures tRate = rates(t, size);
            const RoundFigures cRate = rates(c, size);
            char ratio[32] = "-";
            if (tRate.median() > 0 && cRate.median() > 0)
                std::snprintf(ratio, sizeof ratio, "%.2fx", tRate.median() / cRate.median());
            const double mib = double(size) / double(kMiB);
            std::printf("%-4s %-8s %6.0f/%7.1f/%6.0f %6.0f/%7.1f/%6.0f %8s %7.1fx %8.1f %8.1f %9.1f %6.2f/%6.2f\n",
                        direction, qPrintable(sizeName(size)), tRate.min(), tRate.median(), tRate.max(), cRate.min(),
                        cRate.median(), cRate.max(), ratio, kTargetRatio, double(t.maxGrowthKiB) / 1024.0,
                        double(t.maxPeakKiB) / 1024.0, double(c.maxPeakKiB) / 1024.0,
                        1000.0 * t.cpuSeconds.median() / mib, 1000.0 * c.cpuSeconds.median() / mib);
        }
    }
}

// The value of "--name=" among the arguments, or the fallback.
QString option(const QStringList& arguments, const QString& name, const QString& fallback)
{
    const QString prefix = QStringLiteral("--%1=").arg(name);
    for (const QString& argument : arguments) {
        if (argument.startsWith(prefix))
            return argument.mid(prefix.size());
    }
    return fallback;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::string(argv[1]) == kLauncherFlag)
        return peakLauncher(argv);
    if (argc > 1 && std::string(argv[1]) == kChildFlag)
        return transferChild(argc, argv);

    // Settings and state of this run stay in a folder of its own; the
    // children inherit it.
    QTemporaryDir home;
    useBenchHome(home);
    QCoreApplication app(argc, argv);

    std::vector<qint64> sizes;
    for (const QString& mib : option(app.arguments(), QStringLiteral("sizes"), QString()).split(QLatin1Char(','), Qt::SkipEmptyParts))
        sizes.push_back(mib.toLongLong() * kMiB);
    if (sizes.empty())
        sizes.assign(std::begin(kSizes), std::end(kSizes));
    const int rounds = qMax(1, option(app.arguments(), QStringLiteral("rounds"), QString::number(kBenchRounds)).toInt());
    const QString directions = option(app.arguments(), QStringLiteral("directions"), QStringLiteral("put,get"));

    Setup setup;
    setup.self = QCoreApplication::applicationFilePath();
    setup.curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    setup.caFile = CloudServiceConfig::defaultCertificateDir() + QStringLiteral("/ca.pem");
    setup.service = startBenchService(setup.state.path());
    if (!setup.service)
        return 1;
    setup.client = makeBenchClient(setup.service->serviceAddress(), setup.service->port());
    setup.client->setTimeout(kClientTimeoutMs);
    ZuMediaProjectClient::RegisterInfo info;
    info.userName = QLatin1String(kUser);
    info.password = QLatin1String(kPassword);
    info.email = QStringLiteral("bench@example.org");
    info.cloudService = QLatin1String(ZuAwsS3::kServiceName);
    if (!setup.client->registerUser(info) || !setup.client->login(info.userName, info.password)) {
        std::fprintf(stderr, "cloud service: cannot register and log in\n");
        return 1;
    }
    setup.userId = setup.client->userId();
    for (const qint64 size : sizes) {
        QFile source(setup.files.filePath(QStringLiteral("source-%1.bin").arg(size)));
        if (!source.open(QIODevice::WriteOnly) || !source.resize(size)) {
            std::fprintf(stderr, "cannot make a %lld byte file\n", static_cast<long long>(size));
            return 1;
        }
    }
    g_setup = &setup;

    std::vector<const char*> sides{"transferer"};
    if (!setup.curl.isEmpty())
        sides.push_back("curl");
    else
        std::fprintf(stderr, "no curl program installed: the transferer alone\n");
    for (int round = 0; round < rounds; ++round) {
        // PUT before GET: the downloads read what the uploads stored.
        for (const char* direction : {"put", "get"}) {
            // A GET alone still needs the file stored once.
            const bool wanted = directions.contains(QLatin1String(direction));
            if (!wanted && (round > 0 || QLatin1String(direction) == QLatin1String("get")))
                continue;
            for (const qint64 size : sizes) {
                for (size_t k = 0; k < sides.size(); ++k)
                    runCase(direction, sides[(size_t(round) + k) % sides.size()], size);
            }
        }
        std::fprintf(stderr, "round %d of %d done\n", round + 1, rounds);
    }
    printTable(sizes, rounds);

    g_setup = nullptr;
    setup.client.reset();
    setup.service->stop();
    return 0;
}
