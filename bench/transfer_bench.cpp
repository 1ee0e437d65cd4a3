// Whole-file transfers through the storage transferer beside curl, against
// the same local cloud service in the same run: PUT and GET of 1 MiB,
// 100 MiB and 1 GiB. Each transfer runs in a process of its own (this
// program again, or curl), so every case has its own memory peak.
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
#include "collectingreporter.h"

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
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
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
    std::printf("\n%s %ld\n", kPeakWord, usage.ru_maxrss);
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
    if (peak.size() != 2 || peak.at(0) != kPeakWord)
        return run;
    run.maxRssKiB = peak.at(1).toLongLong();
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
    if (normalPriority()) {
        auto* files = static_cast<QObject&>(client).findChild<ZuNetFiles*>();
        if (auto* thread = files ? dynamic_cast<QThread*>(files->transferer()) : nullptr)
            thread->setPriority(QThread::NormalPriority);
    }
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
    std::printf("%.6f %lld %lld\n", seconds, static_cast<long long>(before), static_cast<long long>(peak));
    return 0;
}

struct Figure
{
    double seconds = 0;
    // Growth of the resident size during the transfer, and the process's peak.
    qint64 growthKiB = -1;
    qint64 peakKiB = 0;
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
// Figures by "<direction> <side> <size>".
std::map<QString, Figure> g_figures;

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
    if (!run.ok || words.size() != 3)
        return figure;
    figure.seconds = words.at(0).toDouble();
    figure.growthKiB = words.at(2).toLongLong() - words.at(1).toLongLong();
    figure.peakKiB = run.maxRssKiB;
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
    figure.ok = true;
    return figure;
}

void BM_Transfer(benchmark::State& state, const char* direction, const char* side)
{
    const qint64 size = state.range(0);
    const bool transferer = QLatin1String(side) == QLatin1String("transferer");
    if (!transferer && g_setup->curl.isEmpty()) {
        state.SkipWithError("no curl program installed");
        return;
    }
    Figure figure;
    for (auto _ : state) {
        figure = transferer ? transfererCase(direction, size) : curlCase(direction, size);
        if (!figure.ok) {
            state.SkipWithError("transfer failed");
            break;
        }
        state.SetIterationTime(figure.seconds);
    }
    if (!figure.ok)
        return;
    state.SetBytesProcessed(size);
    state.counters["peak_MiB"] = double(figure.peakKiB) / 1024.0;
    g_figures[key(direction, side, size)] = figure;
}

void registerCases()
{
    // PUT before GET: the downloads read what the uploads stored.
    for (const char* direction : {"put", "get"}) {
        for (const char* side : {"transferer", "curl"}) {
            auto* bench = benchmark::RegisterBenchmark(
                QStringLiteral("BM_%1/%2").arg(QLatin1String(direction), QLatin1String(side)).toStdString().c_str(),
                [direction, side](benchmark::State& state) { BM_Transfer(state, direction, side); });
            for (const qint64 size : kSizes)
                bench->Arg(size);
            bench->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
        }
    }
}

QString sizeName(qint64 size)
{
    return size >= 1024 * kMiB ? QStringLiteral("%1 GiB").arg(size / (1024 * kMiB))
                               : QStringLiteral("%1 MiB").arg(size / kMiB);
}

void printTable()
{
    std::printf("\nWhole-file transfers (MiB/s; memory in MiB: growth of the transferer's process during the\n"
                "transfer, and each process's peak resident size)\n");
    std::printf("Transfer thread: %s priority (%s=normal raises it)\n", normalPriority() ? "normal" : "idle",
                kPriorityVariable);
    std::printf("%-4s %-8s %12s %10s %8s %10s %12s %12s %10s\n", "", "size", "transferer", "curl", "ratio", "target",
                "growth", "peak", "curl peak");
    for (const char* direction : {"put", "get"}) {
        for (const qint64 size : kSizes) {
            const auto t = g_figures.find(key(direction, "transferer", size));
            const auto c = g_figures.find(key(direction, "curl", size));
            const double mib = double(size) / double(kMiB);
            const double tRate = t != g_figures.end() ? mib / t->second.seconds : 0;
            const double cRate = c != g_figures.end() ? mib / c->second.seconds : 0;
            char ratio[32] = "-";
            if (tRate > 0 && cRate > 0)
                std::snprintf(ratio, sizeof ratio, "%.2fx", tRate / cRate);
            std::printf("%-4s %-8s %12.1f %10.1f %8s %9.1fx %12.1f %12.1f %10.1f\n", direction,
                        qPrintable(sizeName(size)), tRate, cRate, ratio, kTargetRatio,
                        t != g_figures.end() ? double(t->second.growthKiB) / 1024.0 : 0.0,
                        t != g_figures.end() ? double(t->second.peakKiB) / 1024.0 : 0.0,
                        c != g_figures.end() ? double(c->second.peakKiB) / 1024.0 : 0.0);
        }
    }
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
    for (const qint64 size : kSizes) {
        QFile source(setup.files.filePath(QStringLiteral("source-%1.bin").arg(size)));
        if (!source.open(QIODevice::WriteOnly) || !source.resize(size)) {
            std::fprintf(stderr, "cannot make a %lld byte file\n", static_cast<long long>(size));
            return 1;
        }
    }
    g_setup = &setup;

    registerCases();
    benchmark::Initialize(&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printTable();

    g_setup = nullptr;
    setup.client.reset();
    setup.service->stop();
    return 0;
}
