// The real program as a user meets it, against a local cloud service: the
// built orvanta runs on a private X server with a home of its own and its
// registry pointing at the in-process service. Per round it measures
//  - start until the log-in page is painted, beside a bare Qt window with
//    the same kind of widgets started and painted alike (its own small
//    program, standalonebarewindow.cpp);
//  - the log-in click until the tabs are painted;
//  - the CPU time and the wake-ups (voluntary context switches of all its
//    threads) of the idle program on the log-in page, on the tabs page and
//    on the stopped workspace.
// Screens are watched through one pixel each: the log-in button, the
// selected "Projects" tab, the selected "Workspace" tab. Rounds alternate
// which side starts first; min / median / max beside the targets.
//
// Offscreen (QT_QPA_PLATFORM=offscreen), where no server, service or pixel
// polling shares the time, it first times exec until the first paint of
// the log-in page against the bare window's first paint, both children
// pinned to one core and taking turns: a small library loaded into both
// before their Qt application (standalonepainthook.cpp) reports the moment.
//
// Options: --start-only measures the starts alone (no log-in, no idle
// samples); --offscreen-only measures the offscreen starts alone; --rounds N
// (the offscreen row takes kOffscreenRoundsPerRound times as many);
// --baseline PATH starts another build of the program in every round as
// well (start only), for a before / after ratio taken in the same run.
#include "benchrounds.h"
#include "cloudaccounttool.h"
#include "cloudservice.h"
#include "support/testxserver.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sched.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

const char kStartOnlyFlag[] = "--start-only";
const char kRoundsFlag[] = "--rounds";
const char kBaselineFlag[] = "--baseline";
const char kOffscreenOnlyFlag[] = "--offscreen-only";
const char kHooksOption[] = "--orvanta-hooks=";
const char kPaintedLine[] = "painted ";
const char kLoginPageMark[] = "log-in";
constexpr double kNsPerMs = 1e6;
// Offscreen starts are short: more rounds for a steady median.
constexpr int kOffscreenRoundsPerRound = 4;
// Where the pages show themselves, in screen pixels of the window at (0, 0).
constexpr int kLoginButtonX = 400;
constexpr int kLoginButtonY = 418;
constexpr int kUserFieldX = 512;
constexpr int kUserFieldY = 232;
constexpr int kPasswordFieldX = 512;
constexpr int kPasswordFieldY = 302;
constexpr int kProjectsTabX = 300;
constexpr int kProjectsTabY = 27;
constexpr int kWorkspaceTabX = 760;
constexpr int kWorkspaceTabY = 27;
// A painted button is brighter than this; the pages' background is darker.
constexpr int kLitLevel = 100;
constexpr int kSelectedTabLevel = 200;
constexpr int kWaitMs = 60000;
constexpr int kPollUs = 500;
// Settling before an idle sample: the program's timers rest after a second.
constexpr int kSettleMs = 2500;
constexpr int kIdleSampleMs = 5000;
const char kServiceHost[] = "127.0.3.1";
const char kUser[] = "benchuser";
const char kPassword[] = "bench-secret-1";

constexpr double kTargetStartRatio = 1.5;
constexpr double kTargetLoginMs = 150.0;
constexpr double kTargetIdleCpuPercent = 1.0;
constexpr double kTargetWakeups = 100.0;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// --- The X server's side ---------------------------------------------------------------

class ScreenWatch
{
public:
    explicit ScreenWatch(orvanta::test::TestXServer& server)
        : m_display(server.connection())
    {
    }

    // 0 to 255: the brightest channel of the pixel.
    int level(int x, int y)
    {
        XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        const int r = int((pixel >> 16) & 0xff);
        const int g = int((pixel >> 8) & 0xff);
        const int b = int(pixel & 0xff);
        return std::max({r, g, b});
    }

    // Milliseconds from start until the pixel is at least at that level; -1 on time-out.
    double waitForLevel(int x, int y, int atLeast, Clock::time_point start)
    {
        while (msSince(start) < kWaitMs) {
            if (level(x, y) >= atLeast)
                return msSince(start);
            usleep(kPollUs);
        }
        return -1.0;
    }

    // The next start must find the screen dark there again.
    bool waitForDark(int x, int y)
    {
        const Clock::time_point start = Clock::now();
        while (msSince(start) < kWaitMs) {
            if (level(x, y) < kLitLevel)
                return true;
            usleep(kPollUs);
        }
        std::fprintf(stderr, "the window stayed on the screen\n");
        return false;
    }

    void click(int x, int y)
    {
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XSync(m_display, False);
    }

    void type(const char* text)
    {
        for (const char* c = text; *c; ++c) {
            char name[2] = {*c, 0};
            KeySym sym = XStringToKeysym(name);
            if (*c == '-')
                sym = XK_minus;
            const KeyCode code = XKeysymToKeycode(m_display, sym);
            if (!code)
                continue;
            XTestFakeKeyEvent(m_display, code, True, CurrentTime);
            XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        }
        XSync(m_display, False);
    }

private:
    Display* m_display;
};

// --- The program's CPU time and wake-ups ---------------------------------------------------

struct Usage
{
    double cpuSeconds = 0.0;
    qint64 wakeups = 0;
};

Usage usageOf(qint64 pid)
{
    Usage usage;
    const double tick = double(sysconf(_SC_CLK_TCK));
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray line = stat.readAll();
            // Fields after the name in parentheses: utime and stime are the 12th and 13th.
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 12)
                usage.cpuSeconds += (fields.at(11).toDouble() + fields.at(12).toDouble()) / tick;
        }
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (line.startsWith("voluntary_ctxt_switches:"))
                    usage.wakeups += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
            }
        }
    }
    return usage;
}

// Percent of a core and wake-ups a second over the sample.
void sampleIdle(qint64 pid, RoundFigures& cpu, RoundFigures& wakeups)
{
    QThread::msleep(kSettleMs);
    const Usage before = usageOf(pid);
    const Clock::time_point start = Clock::now();
    QThread::msleep(kIdleSampleMs);
    const Usage after = usageOf(pid);
    const double seconds = msSince(start) / 1000.0;
    cpu.values.push_back(100.0 * (after.cpuSeconds - before.cpuSeconds) / seconds);
    wakeups.values.push_back(double(after.wakeups - before.wakeups) / seconds);
}

// --- The rounds ---------------------------------------------------------------------------

struct Figures
{
    RoundFigures programStart;
    RoundFigures bareStart;
    RoundFigures baselineStart;
    RoundFigures login;
    RoundFigures cpu[3];
    RoundFigures wakeups[3];
};

const char* const kIdlePages[3] = {"log-in page", "tabs page", "stopped workspace"};

void stopProcess(QProcess& process)
{
    process.terminate();
    if (!process.waitForFinished(kWaitMs)) {
        process.kill();
        process.waitForFinished(kWaitMs);
    }
}

bool bareRound(ScreenWatch& screen, const QProcessEnvironment& environment, Figures& figures)
{
    QProcess bare;
    bare.setProcessEnvironment(environment);
    bare.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const Clock::time_point start = Clock::now();
    bare.start(QStringLiteral(ORVANTA_BENCH_BARE_WINDOW), QStringList());
    const double painted = screen.waitForLevel(kLoginButtonX, kLoginButtonY, kLitLevel, start);
    stopProcess(bare);
    if (painted < 0)
        return false;
    figures.bareStart.values.push_back(painted);
    return screen.waitForDark(kLoginButtonX, kLoginButtonY);
}

// Starts a build of the program and waits for its log-in page; -1 when it
// never showed.
double startProgram(QProcess& program, const QString& path, ScreenWatch& screen,
                    const QProcessEnvironment& environment)
{
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const Clock::time_point start = Clock::now();
    program.start(path, QStringList());
    const double painted = screen.waitForLevel(kLoginButtonX, kLoginButtonY, kLitLevel, start);
    if (painted < 0)
        std::fprintf(stderr, "the log-in page of %s never showed\n", qPrintable(path));
    return painted;
}

bool baselineRound(ScreenWatch& screen, const QProcessEnvironment& environment, const QString& path,
                   Figures& figures)
{
    QProcess program;
    const double painted = startProgram(program, path, screen, environment);
    stopProcess(program);
    if (painted < 0)
        return false;
    figures.baselineStart.values.push_back(painted);
    return screen.waitForDark(kLoginButtonX, kLoginButtonY);
}

bool programRound(ScreenWatch& screen, const QProcessEnvironment& environment, bool startOnly, Figures& figures)
{
    QProcess program;
    const double painted = startProgram(program, QString::fromLatin1(ORVANTA_BENCH_PROGRAM), screen, environment);
    if (painted < 0) {
        stopProcess(program);
        return false;
    }
    figures.programStart.values.push_back(painted);
    if (startOnly) {
        stopProcess(program);
        return screen.waitForDark(kLoginButtonX, kLoginButtonY);
    }
    const qint64 pid = program.processId();
    sampleIdle(pid, figures.cpu[0], figures.wakeups[0]);

    screen.click(kUserFieldX, kUserFieldY);
    screen.type(kUser);
    screen.click(kPasswordFieldX, kPasswordFieldY);
    screen.type(kPassword);
    const Clock::time_point click = Clock::now();
    screen.click(kLoginButtonX, kLoginButtonY);
    const double loggedIn = screen.waitForLevel(kProjectsTabX, kProjectsTabY, kSelectedTabLevel, click);
    if (loggedIn < 0) {
        std::fprintf(stderr, "the tabs never showed after the log-in click\n");
        stopProcess(program);
        return false;
    }
    figures.login.values.push_back(loggedIn);
    sampleIdle(pid, figures.cpu[1], figures.wakeups[1]);

    const Clock::time_point tab = Clock::now();
    screen.click(kWorkspaceTabX, kWorkspaceTabY);
    if (screen.waitForLevel(kWorkspaceTabX, kWorkspaceTabY, kSelectedTabLevel, tab) < 0) {
        std::fprintf(stderr, "the workspace never showed\n");
        stopProcess(program);
        return false;
    }
    sampleIdle(pid, figures.cpu[2], figures.wakeups[2]);
    stopProcess(program);
    return screen.waitForDark(kLoginButtonX, kLoginButtonY);
}

QProcessEnvironment childEnvironment(const QTemporaryDir& home, const QString& display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/run"));
    // The single-instance guard's key file: none of another program's.
    environment.insert(QStringLiteral("TMPDIR"), home.path() + QStringLiteral("/tmp"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return environment;
}

bool writeRegistry(const QTemporaryDir& home, const QString& host, int port)
{
    QDir().mkpath(home.path() + QStringLiteral("/config/Tarvik"));
    QDir().mkpath(home.path() + QStringLiteral("/data"));
    QDir().mkpath(home.path() + QStringLiteral("/cache"));
    QDir().mkpath(home.path() + QStringLiteral("/run"));
    QDir().mkpath(home.path() + QStringLiteral("/tmp"));
    QFile::setPermissions(home.path() + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile file(home.path() + QStringLiteral("/config/Tarvik/registry.ini"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarvik\\Orvanta\\Cloud]\nPrimary=https://%1/\nPort=%2\n")
                   .arg(host)
                   .arg(port)
                   .toUtf8());
    return true;
}

void printIdle(const Figures& figures)
{
    for (int page = 0; page < 3; ++page) {
        const QByteArray cpu = QStringLiteral("idle CPU %, %1").arg(QLatin1String(kIdlePages[page])).toLatin1();
        const QByteArray wake = QStringLiteral("wake-ups/s, %1").arg(QLatin1String(kIdlePages[page])).toLatin1();
        printTarget(cpu.constData(), figures.cpu[page], kTargetIdleCpuPercent, false);
        printTarget(wake.constData(), figures.wakeups[page], kTargetWakeups, false);
    }
}

// --- Offscreen starts ----------------------------------------------------------------------

// Per side: exec to the first paint, and the CPU time the process had
// spent by then (all its threads), both in ms.
struct OffscreenSide
{
    RoundFigures start;
    RoundFigures cpu;
};

struct OffscreenFigures
{
    OffscreenSide program;
    OffscreenSide bare;
    OffscreenSide baseline;
};

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Pins the calling thread, and so every process it starts, to one of the
// cores it may run on (the last); the old set comes back at the end.
class OneCore
{
public:
    OneCore()
    {
        CPU_ZERO(&m_previous);
        if (sched_getaffinity(0, sizeof(m_previous), &m_previous) != 0)
            return;
        int last = -1;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &m_previous))
                last = cpu;
        }
        if (last < 0)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(last, &one);
        if (sched_setaffinity(0, sizeof(one), &one) == 0)
            m_core = last;
    }
    ~OneCore()
    {
        if (m_core >= 0)
            sched_setaffinity(0, sizeof(m_previous), &m_previous);
    }
    OneCore(const OneCore&) = delete;
    OneCore& operator=(const OneCore&) = delete;

    // -1 when the thread could not be pinned.
    int core() const { return m_core; }

private:
    cpu_set_t m_previous;
    int m_core = -1;
};

// Adds the child's start (exec until its first paint, which must show the
// log-in page) and its CPU time by then; false when it never showed.
bool offscreenStart(const QString& path, const QStringList& arguments, const QProcessEnvironment& environment,
                    OffscreenSide& side)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 start = monotonicNs();
    child.start(path, arguments);
    QElapsedTimer waited;
    waited.start();
    qint64 painted = -1;
    qint64 cpu = -1;
    QByteArray page;
    while (painted < 0 && waited.elapsed() < kWaitMs) {
        if (!child.canReadLine() && !child.waitForReadyRead(int(kWaitMs - waited.elapsed())))
            break;
        while (painted < 0 && child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            if (!line.startsWith(kPaintedLine))
                continue;
            const QList<QByteArray> fields = line.mid(int(sizeof(kPaintedLine)) - 1).split(' ');
            painted = fields.value(0).toLongLong();
            page = fields.value(1);
            cpu = fields.value(2).toLongLong();
        }
    }
    stopProcess(child);
    if (painted < 0) {
        std::fprintf(stderr, "%s never painted offscreen\n", qPrintable(path));
        return false;
    }
    if (page != kLoginPageMark) {
        std::fprintf(stderr, "the first paint of %s showed no log-in page\n", qPrintable(path));
        return false;
    }
    side.start.values.push_back(double(painted - start) / kNsPerMs);
    side.cpu.values.push_back(double(cpu) / kNsPerMs);
    return true;
}

// Each side's start per round, the side that goes first turning; false
// when a start failed.
bool offscreenRounds(int rounds, const QProcessEnvironment& environment, const QString& baseline,
                     OffscreenFigures& figures, int& core)
{
    const OneCore pinned;
    core = pinned.core();
    const QString hooks = QString::fromLatin1(kHooksOption) + QStringLiteral(ORVANTA_BENCH_PAINT_HOOK);
    const QStringList bareArguments{QStringLiteral(ORVANTA_BENCH_PAINT_HOOK)};
    auto bare = [&] {
        return offscreenStart(QStringLiteral(ORVANTA_BENCH_BARE_WINDOW), bareArguments, environment, figures.bare);
    };
    auto program = [&] {
        return offscreenStart(QString::fromLatin1(ORVANTA_BENCH_PROGRAM), {hooks}, environment, figures.program);
    };
    auto base = [&] {
        return baseline.isEmpty() || offscreenStart(baseline, {hooks}, environment, figures.baseline);
    };
    for (int round = 0; round < rounds; ++round) {
        const bool ok = round % 2 == 1 ? bare() && base() && program() : program() && base() && bare();
        if (!ok)
            return false;
    }
    return true;
}

void printOffscreen(const OffscreenFigures& figures, int core, bool withBaseline)
{
    std::printf("\nOffscreen, exec to the first paint, %zu rounds taking turns on core %d (min / median / max)\n",
                figures.program.start.values.size(), core);
    printFigures("offscreen, start to log-in painted", figures.program.start, "ms");
    printFigures("offscreen bare window, to painted", figures.bare.start, "ms");
    printTarget("offscreen, program / bare window", ratios(figures.program.start, figures.bare.start),
                kTargetStartRatio, false);
    if (withBaseline) {
        printFigures("offscreen baseline, to painted", figures.baseline.start, "ms");
        printFigures("offscreen, baseline / bare window", ratios(figures.baseline.start, figures.bare.start), "");
        printFigures("offscreen, program / baseline", ratios(figures.program.start, figures.baseline.start), "");
    }
    // A busy core stretches the times above; the CPU spent by the paint
    // less so.
    printFigures("CPU by the paint, program", figures.program.cpu, "ms");
    printFigures("CPU by the paint, bare window", figures.bare.cpu, "ms");
    printFigures("CPU by the paint, program / bare", ratios(figures.program.cpu, figures.bare.cpu), "");
    if (withBaseline) {
        printFigures("CPU by the paint, baseline", figures.baseline.cpu, "ms");
        printFigures("CPU by the paint, program / base", ratios(figures.program.cpu, figures.baseline.cpu), "");
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    bool startOnly = false;
    bool offscreenOnly = false;
    int rounds = kBenchRounds;
    QString baseline;
    const QStringList arguments = QCoreApplication::arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String(kStartOnlyFlag)) {
            startOnly = true;
        } else if (arguments.at(i) == QLatin1String(kOffscreenOnlyFlag)) {
            offscreenOnly = true;
        } else if (arguments.at(i) == QLatin1String(kRoundsFlag) && i + 1 < arguments.size()) {
            rounds = std::max(1, arguments.at(++i).toInt());
        } else if (arguments.at(i) == QLatin1String(kBaselineFlag) && i + 1 < arguments.size()) {
            baseline = arguments.at(++i);
        } else {
            std::fprintf(stderr, "usage: standalone_bench [--start-only | --offscreen-only] [--rounds N] "
                                 "[--baseline PROGRAM]\n");
            return 1;
        }
    }
    QTemporaryDir home;
    QTemporaryDir state;
    CloudServiceConfig config;
    config.stateDir = state.path();
    config.requestTable = CloudServiceConfig::defaultRequestTable();
    config.certificateDir = CloudServiceConfig::defaultCertificateDir();
    // Off the address other runs use; a free port.
    config.host = QString::fromLatin1(kServiceHost);
    config.blackHoleHost.clear();
    QBuffer password;
    password.setData(QByteArray(kPassword) + '\n');
    password.open(QIODevice::ReadOnly);
    QString message;
    if (CloudAccountTool::addUser(config, QString::fromLatin1(kUser), QStringLiteral("bench@example.org"), &password,
                                  &message)
        != 0) {
        std::fprintf(stderr, "cannot add the user: %s\n", qPrintable(message));
        return 1;
    }
    CloudService service(config);
    QString error;
    if (!service.start(&error)) {
        std::fprintf(stderr, "cloud service: %s\n", qPrintable(error));
        return 1;
    }
    if (!writeRegistry(home, config.host, service.port()))
        return 1;

    // Before the X server exists: nothing else of the bench runs meanwhile.
    QProcessEnvironment offscreen = childEnvironment(home, QString());
    offscreen.remove(QStringLiteral("DISPLAY"));
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    OffscreenFigures offscreenFigures;
    int core = -1;
    if (!offscreenRounds(rounds * kOffscreenRoundsPerRound, offscreen, baseline, offscreenFigures, core))
        return 1;
    if (offscreenOnly) {
        printOffscreen(offscreenFigures, core, !baseline.isEmpty());
        return 0;
    }

    orvanta::test::TestXServer server;
    if (!server.start()) {
        std::fprintf(stderr, "X server: %s\n", qPrintable(server.error()));
        return 1;
    }
    const QProcessEnvironment environment = childEnvironment(home, server.displayName());
    ScreenWatch screen(server);

    Figures figures;
    for (int round = 0; round < rounds; ++round) {
        const bool bareFirst = round % 2 == 1;
        if (bareFirst && !bareRound(screen, environment, figures))
            return 1;
        if (!baseline.isEmpty() && bareFirst && !baselineRound(screen, environment, baseline, figures))
            return 1;
        if (!programRound(screen, environment, startOnly, figures))
            return 1;
        if (!baseline.isEmpty() && !bareFirst && !baselineRound(screen, environment, baseline, figures))
            return 1;
        if (!bareFirst && !bareRound(screen, environment, figures))
            return 1;
        std::fprintf(stderr, "round %d: start %.0f ms (bare %.0f ms", round + 1, figures.programStart.values.back(),
                     figures.bareStart.values.back());
        if (!baseline.isEmpty())
            std::fprintf(stderr, ", baseline %.0f ms", figures.baselineStart.values.back());
        if (!startOnly)
            std::fprintf(stderr, "), log-in %.0f ms\n", figures.login.values.back());
        else
            std::fprintf(stderr, ")\n");
    }

    std::printf("\nThe stand-alone program on a private X server against a local service, %d rounds "
                "(min / median / max)\n",
                rounds);
    printFigures("start to log-in page painted", figures.programStart, "ms");
    printFigures("bare Qt window, start to painted", figures.bareStart, "ms");
    printTarget("start, program / bare window", ratios(figures.programStart, figures.bareStart), kTargetStartRatio,
                false);
    if (!baseline.isEmpty()) {
        printFigures("baseline, start to painted", figures.baselineStart, "ms");
        printFigures("start, baseline / bare window", ratios(figures.baselineStart, figures.bareStart), "");
        printFigures("start, program / baseline", ratios(figures.programStart, figures.baselineStart), "");
    }
    if (!startOnly) {
        printTarget("log-in click to tabs painted, ms", figures.login, kTargetLoginMs, false);
        printIdle(figures);
    }
    printOffscreen(offscreenFigures, core, !baseline.isEmpty());
    return 0;
}
