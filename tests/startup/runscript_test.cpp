// scripts/run on what this build made, without a display: the program on
// a virtual screen beside the local cloud service. A second run uses the
// service the first started; a signal to the first, or the program's own
// end, stops everything the run started. A service another user keeps on
// the address is used without an account of its own, and the service's log
// keeps the earlier runs. Two users share one service as the README says:
// started alone, it outlives either user's run; a moved address reaches
// each HOME's program through its registry file, and the storage follows
// the port. A state folder has one service, which --service-only takes
// over from a program run; a registry file the run may not write, or a link
// that leads to no file, stays as it is, and a host no service can take
// (0.0.0.0) is refused. The build step asks only for the program's targets,
// with the job limit, and says what runs while nothing moves. Whatever ends
// a run, at any step, it stops all it started (the build, its X server and
// folder) but a service it is to leave, never waits for its own lock, and
// signals a service only while its process is still that service; it
// leaves no file it writes beside its place. A second run waits for a build
// under way in its build folder. An end that waits long says for what, and
// a further Ctrl+C then stops the service, never the program.
#include "support/testenv.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kStartMs = 120000;
const QString kWindowLine = QStringLiteral("window: Orvanta 1024x730");

// A port nothing listens on at the service's address just now.
int freePort()
{
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.2", &address.sin_addr);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(probe);
    return port;
}

// The program's registry file below the HOME.
QString registryIn(const QString& home)
{
    return home + QStringLiteral("/.config/Tarvik/registry.ini");
}

bool writeRegistry(const QString& registry, const QByteArray& contents)
{
    return QDir().mkpath(QFileInfo(registry).path()) && orvanta::test::writeFile(registry, contents);
}

// A script of a fake command, its owner allowed to run it.
bool writeExecutable(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() &&
           file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// A free port other than the one given.
int freePortBut(int taken)
{
    int port = freePort();
    while (port == taken)
        port = freePort();
    return port;
}

// A process: its id and start time, which tell it from a later one with
// the same id.
struct Process
{
    qint64 pid = 0;
    QByteArray started;
    QByteArray command;
};

// Fields of /proc/<pid>/stat after the command name: state, parent, ...
QList<QByteArray> statFields(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    return text.mid(text.lastIndexOf(')') + 2).split(' ');
}

constexpr int kStateField = 0;
constexpr int kParentField = 1;
constexpr int kStartField = 19;

QByteArray commandLine(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll().replace('\0', ' ') : QByteArray();
}

QList<Process> processes()
{
    QList<Process> all;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        const QList<QByteArray> fields = number ? statFields(pid) : QList<QByteArray>();
        if (fields.size() > kStartField)
            all.append({pid, fields.at(kStartField), commandLine(pid)});
    }
    return all;
}

// Every process below the given one.
QList<Process> descendants(qint64 root)
{
    QList<qint64> family{root};
    QList<Process> found;
    bool grew = true;
    const QList<Process> all = processes();
    while (grew) {
        grew = false;
        for (const Process& process : all) {
            const QList<QByteArray> fields = statFields(process.pid);
            if (fields.size() > kParentField && family.contains(fields.at(kParentField).toLongLong()) &&
                !family.contains(process.pid)) {
                family.append(process.pid);
                found.append(process);
                grew = true;
            }
        }
    }
    return found;
}

// A process that has ended and waits to be reaped (by an init that reaps
// late, for one) is not alive.
bool isAlive(const Process& process)
{
    const QList<QByteArray> fields = statFields(process.pid);
    return fields.size() > kStartField && fields.at(kStartField) == process.started && fields.at(kStateField) != "Z";
}

// Waits for the condition (generous bound); whether it came.
bool waitFor(const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > kStartMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

QString serviceState()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Tarvik/Orvanta/cloud-service"));
}

// The services running on the state folder (not an --add-user beside them).
QList<Process> servicesOn(const QString& stateDir)
{
    QList<Process> found;
    const QByteArray state = QFile::encodeName(stateDir);
    for (const Process& process : processes()) {
        if (process.command.contains("orvanta-cloud-service") && process.command.contains("--state-dir " + state + ' ') &&
            !process.command.contains("--add-user"))
            found.append(process);
    }
    return found;
}

int servicesOnState()
{
    return int(servicesOn(serviceState()).size());
}

using Adjust = std::function<void(QProcessEnvironment&)>;

// Leads a process group of its own, as a command started in a terminal
// does: Ctrl+C there reaches the whole group, the script and the command it
// waits for.
class GroupLeader : public QProcess
{
protected:
    void setupChildProcess() override { ::setpgid(0, 0); }
};

// One scripts/run of this build, without a display, with the launcher
// hooks reporting the window.
class ScriptRun
{
public:
    // quitFile: the program quits once it exists; adjust changes the run's
    // environment last.
    ScriptRun(int port, int quitMs, int exitCode = 0, const QString& quitFile = QString(),
              const Adjust& adjust = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
            env.remove(name);
        env.insert("ORVANTA_RUN_BUILT", "1");
        env.insert("ORVANTA_BUILD_DIR", orvanta::test::buildDir());
        env.insert("ORVANTA_CLOUD_LISTEN", QStringLiteral("127.0.0.2:%1").arg(port));
        env.insert("ORVANTA_HOOK_QUIT_MS", QString::number(quitMs));
        env.insert("ORVANTA_HOOK_EXIT_CODE", QString::number(exitCode));
        env.insert("ORVANTA_HOOK_QUIT_FILE", quitFile);
        if (adjust)
            adjust(env);
        start({QStringLiteral("--orvanta-hooks=" ORVANTA_LAUNCHER_HOOKS)}, env);
    }
    // A run with these arguments and this environment as they are (of a
    // stub build, for one).
    ScriptRun(const QStringList& arguments, const QProcessEnvironment& env) { start(arguments, env); }
    ~ScriptRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(kStartMs);
        }
    }

    bool waitForWindow() { return waitForLine(kWindowLine); }
    bool waitForLine(const QString& line) { return waitForText(line, m_out); }
    bool waitForErrorLine(const QString& line) { return waitForText(line, m_err); }
    // Whether it ended on its own (not killed) in time.
    bool finish()
    {
        const bool finished = m_process.waitForFinished(kStartMs);
        m_out += QString::fromLocal8Bit(m_process.readAllStandardOutput());
        m_err += QString::fromLocal8Bit(m_process.readAllStandardError());
        return finished && m_process.exitStatus() == QProcess::NormalExit;
    }
    qint64 pid() const { return m_process.processId(); }
    // Ctrl+C in the run's terminal.
    void pressCtrlC() { ::kill(-pid_t(pid()), SIGINT); }
    int exitCode() const { return m_process.exitCode(); }
    QString out() const { return m_out; }
    QString errors() const { return m_err; }

private:
    // Until the text is in the output given (the run's standard output or
    // error), the run's end or the bound.
    bool waitForText(const QString& text, const QString& output)
    {
        QElapsedTimer clock;
        clock.start();
        while (!output.contains(text) && clock.elapsed() < kStartMs && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(100);
            m_out += QString::fromLocal8Bit(m_process.readAllStandardOutput());
            m_err += QString::fromLocal8Bit(m_process.readAllStandardError());
        }
        m_out += QString::fromLocal8Bit(m_process.readAllStandardOutput());
        m_err += QString::fromLocal8Bit(m_process.readAllStandardError());
        return output.contains(text);
    }
    void start(const QStringList& arguments, const QProcessEnvironment& env)
    {
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral("bash"),
                        QStringList{orvanta::test::sourceDir() + QStringLiteral("/scripts/run")} + arguments);
    }

    GroupLeader m_process;
    QString m_out;
    QString m_err;
};

QString savedDriver()
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tarvik"),
                       QStringLiteral("Orvanta"));
    return settings.value(QStringLiteral("audio/driver")).toString();
}

class RunScript : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            GTEST_SKIP() << "no Xvfb (scripts/setup installs it)";
        QFile::remove(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tarvik"),
                                QStringLiteral("Orvanta"))
                          .fileName());
        m_port = freePort();
        ASSERT_GT(m_port, 0);
    }

    int m_port = 0;
};

} // namespace

TEST_F(RunScript, SecondRunUsesTheServiceOfTheFirst)
{
    // The first start of this user's service: earlier tests' runs may have
    // started it and made its account.
    ASSERT_EQ(servicesOnState(), 0);
    ASSERT_TRUE(QDir(serviceState()).removeRecursively());
    ScriptRun first(m_port, 0);
    ASSERT_TRUE(first.waitForWindow()) << first.errors().toStdString();
    // The service's first start made the account "demo" and told it.
    EXPECT_TRUE(first.out().contains(QRegularExpression(QStringLiteral("user \"demo\", password \"[A-Za-z]{16}\""))))
        << first.out().toStdString();
    const QList<Process> started = descendants(first.pid());
    ASSERT_EQ(servicesOnState(), 1);

    ScriptRun second(m_port, 0);
    ASSERT_TRUE(second.finish());
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(second.out(), QString());
    EXPECT_EQ(second.errors(), QStringLiteral("Orvanta is already running.\n"));
    EXPECT_EQ(servicesOnState(), 1);
    for (const Process& process : started)
        EXPECT_TRUE(isAlive(process)) << "the second run stopped " << process.command.toStdString();

    // A signal ends the first run and everything it started; the program
    // saved its settings, as it does when it ends normally.
    ::kill(pid_t(first.pid()), SIGTERM);
    ASSERT_TRUE(first.finish());
    for (const Process& process : started)
        EXPECT_FALSE(isAlive(process)) << "left running: " << process.command.toStdString();
    EXPECT_EQ(servicesOnState(), 0);
    EXPECT_FALSE(savedDriver().isEmpty());
    EXPECT_FALSE(QFile::exists(serviceState() + QStringLiteral("/service.pid")));
}

TEST_F(RunScript, EndOfTheProgramEndsTheRun)
{
    constexpr int kExitCode = 3;
    // In this test's own temporary folder.
    const QString quitFile = QDir::temp().filePath(QStringLiteral("quit"));
    ScriptRun run(m_port, 0, kExitCode, quitFile);
    ASSERT_TRUE(run.waitForWindow()) << run.errors().toStdString();
    const QList<Process> started = descendants(run.pid());
    EXPECT_GE(started.size(), 3) << "program, service and screen";
    ASSERT_TRUE(QFile(quitFile).open(QIODevice::WriteOnly));
    ASSERT_TRUE(run.finish());
    EXPECT_EQ(run.exitCode(), kExitCode) << "the program's exit code";
    for (const Process& process : started)
        EXPECT_FALSE(isAlive(process)) << "left running: " << process.command.toStdString();
}

// Each start of the service adds to its log; a log past its limit moves
// aside whole first.
TEST_F(RunScript, ServiceLogKeepsTheEarlierRuns)
{
    constexpr qint64 kLogLimit = 16 * 1024 * 1024;
    const QString log = serviceState() + QStringLiteral("/service.log");
    ASSERT_TRUE(QDir().mkpath(serviceState()));
    QFile::remove(log + QStringLiteral(".old"));
    {
        QFile full(log);
        ASSERT_TRUE(full.open(QIODevice::WriteOnly));
        ASSERT_TRUE(full.resize(kLogLimit + 1));
    }
    const QString quitFile = QDir::temp().filePath(QStringLiteral("quit-log"));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        QFile::remove(quitFile);
        ScriptRun run(m_port, 0, 0, quitFile);
        ASSERT_TRUE(run.waitForWindow()) << run.errors().toStdString();
        ASSERT_TRUE(QFile(quitFile).open(QIODevice::WriteOnly));
        ASSERT_TRUE(run.finish());
    }
    EXPECT_EQ(QFileInfo(log + QStringLiteral(".old")).size(), kLogLimit + 1);
    QFile kept(log);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QString text = QString::fromLocal8Bit(kept.readAll());
    const QRegularExpression start(QStringLiteral("^---- \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d "
                                                  "scripts/run starts the service on 127\\.0\\.0\\.2:%1$")
                                       .arg(m_port),
                                   QRegularExpression::MultilineOption);
    EXPECT_EQ(text.count(start), 2) << text.toStdString();
    EXPECT_TRUE(start.match(text).capturedStart() == 0) << text.toStdString();
}

TEST_F(RunScript, ServiceOfAnotherUserIsUsedWithoutADemoAccount)
{
    // Another user's service on the address, with a state folder of its own.
    QTemporaryDir otherState;
    ASSERT_TRUE(otherState.isValid());
    QProcess other;
    other.setProcessChannelMode(QProcess::MergedChannels);
    other.start(QStringLiteral(ORVANTA_CLOUD_SERVICE),
                {QStringLiteral("--listen"), QStringLiteral("127.0.0.2:%1").arg(m_port), QStringLiteral("--state-dir"),
                 otherState.path()});
    QByteArray otherOut;
    QElapsedTimer clock;
    clock.start();
    while (!otherOut.contains("listening") && clock.elapsed() < kStartMs && other.state() != QProcess::NotRunning) {
        other.waitForReadyRead(100);
        otherOut += other.readAll();
    }
    ASSERT_TRUE(otherOut.contains("listening")) << otherOut.toStdString();

    // An earlier test's service made this user's account.
    QFile::remove(serviceState() + QStringLiteral("/first-account"));
    ScriptRun run(m_port, 0);
    ASSERT_TRUE(run.waitForWindow()) << run.errors().toStdString();
    EXPECT_TRUE(run.out().contains(
        QStringLiteral("run: using the local cloud service already running at 127.0.0.2:%1").arg(m_port)))
        << run.out().toStdString();
    EXPECT_FALSE(run.out().contains(QStringLiteral("demo"))) << run.out().toStdString();
    EXPECT_EQ(servicesOnState(), 0) << "no service of this user's own";
    EXPECT_FALSE(QFile::exists(serviceState() + QStringLiteral("/first-account")));
    ::kill(pid_t(run.pid()), SIGTERM);
    ASSERT_TRUE(run.finish());
    EXPECT_EQ(other.state(), QProcess::Running) << "the run stopped a service it did not start";
    other.terminate();
    other.waitForFinished(kStartMs);
}

namespace {

const QString kTabsLine = QStringLiteral("tabs: Profile|Projects|Friends|Workspace");

// What a scripts/run that ends by itself answered.
struct Answer
{
    int exitCode = -1;
    QString out;
    QString err;
};

Answer runToEnd(const QStringList& arguments, const QProcessEnvironment& env)
{
    QProcess run;
    run.setProcessEnvironment(env);
    run.start(QStringLiteral("bash"), QStringList{orvanta::test::sourceDir() + QStringLiteral("/scripts/run")} + arguments);
    Answer answer;
    if (!run.waitForFinished(kStartMs))
        return answer;
    answer.exitCode = run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
    answer.out = QString::fromLocal8Bit(run.readAllStandardOutput());
    answer.err = QString::fromLocal8Bit(run.readAllStandardError());
    return answer;
}

// The environment of a run of this build without a display, on a moved
// address.
QProcessEnvironment builtRunEnvironment(int port)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
        env.remove(name);
    env.insert("ORVANTA_RUN_BUILT", "1");
    env.insert("ORVANTA_BUILD_DIR", orvanta::test::buildDir());
    env.insert("ORVANTA_CLOUD_LISTEN", QStringLiteral("127.0.0.2:%1").arg(port));
    return env;
}

// As the README's recipe has it, a second user's run changes HOME alone: the
// XDG folders follow it, and the runtime folder stays the session's.
void moveHome(QProcessEnvironment& env, const QString& home)
{
    env.insert("HOME", home);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        env.remove(name);
}

bool addAccount(const QString& state, const QString& name, const QString& password)
{
    QProcess add;
    add.start(QStringLiteral(ORVANTA_CLOUD_SERVICE),
              {QStringLiteral("--state-dir"), state, QStringLiteral("--add-user"), name});
    if (!add.waitForStarted(kStartMs))
        return false;
    add.write((password + QLatin1Char('\n')).toUtf8());
    add.closeWriteChannel();
    return add.waitForFinished(kStartMs) && add.exitCode() == 0;
}

} // namespace

// The README's two users: the service started alone, the first user's
// program, a second HOME's program beside it in the same runtime folder,
// both logged in on the moved address; ending the first user's run cuts the
// second off from nothing, and the service stops when told.
TEST_F(RunScript, TwoUsersShareTheServiceStartedAlone)
{
    ASSERT_EQ(servicesOnState(), 0);
    ASSERT_TRUE(QDir(serviceState()).removeRecursively());
    const QProcessEnvironment env = builtRunEnvironment(m_port);
    const QString address = QStringLiteral("127.0.0.2:%1").arg(m_port);

    // A failure below leaves no service behind.
    struct StopService
    {
        const QProcessEnvironment& env;
        ~StopService() { runToEnd({QStringLiteral("--stop-service")}, env); }
    } stopService{env};
    const Answer service = runToEnd({QStringLiteral("--service-only")}, env);
    ASSERT_EQ(service.exitCode, 0) << service.err.toStdString();
    EXPECT_TRUE(service.out.contains(
        QStringLiteral("run: the local cloud service runs at %1 until scripts/run --stop-service stops it").arg(address)))
        << service.out.toStdString();
    const QRegularExpressionMatch demo
        = QRegularExpression(QStringLiteral("user \"demo\", password \"([A-Za-z]{16})\"")).match(service.out);
    ASSERT_TRUE(demo.hasMatch()) << service.out.toStdString();
    ASSERT_EQ(servicesOnState(), 1) << "left running";
    ASSERT_TRUE(addAccount(serviceState(), QStringLiteral("alice"), QStringLiteral("SecondPassword")));

    const Answer again = runToEnd({QStringLiteral("--service-only")}, env);
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.contains(QStringLiteral("run: the local cloud service already runs at %1").arg(address)))
        << again.out.toStdString();
    EXPECT_EQ(servicesOnState(), 1);

    const QString registryLine
        = QStringLiteral("run: the program of this HOME uses the local cloud service at %1").arg(address);
    ScriptRun first(m_port, 0, 0, QString(), [&](QProcessEnvironment& run) {
        run.insert("ORVANTA_HOOK_LOGIN_USER", "demo");
        run.insert("ORVANTA_HOOK_LOGIN_PASSWORD", demo.captured(1));
        run.insert("ORVANTA_HOOK_LOGIN_STAYS", "1");
    });
    ASSERT_TRUE(first.waitForLine(kTabsLine)) << first.out().toStdString() << first.errors().toStdString();
    EXPECT_TRUE(first.out().contains(registryLine)) << first.out().toStdString();

    QTemporaryDir secondHome;
    ASSERT_TRUE(secondHome.isValid());
    // Its registry file picks the loopback MIDI ports.
    orvanta::test::newUserEnvironment(secondHome.path(), QByteArray());
    ScriptRun second(m_port, 0, 0, QString(), [&](QProcessEnvironment& run) {
        moveHome(run, secondHome.path());
        run.insert("ORVANTA_HOOK_LOGIN_USER", "alice");
        run.insert("ORVANTA_HOOK_LOGIN_PASSWORD", "SecondPassword");
        run.insert("ORVANTA_HOOK_LOGIN_STAYS", "1");
    });
    ASSERT_TRUE(second.waitForLine(kTabsLine)) << second.out().toStdString() << second.errors().toStdString();
    EXPECT_TRUE(second.out().contains(QStringLiteral("run: using the local cloud service already running at %1").arg(address)))
        << second.out().toStdString();
    EXPECT_TRUE(second.out().contains(registryLine)) << second.out().toStdString();
    EXPECT_FALSE(second.errors().contains(QStringLiteral("already running"))) << second.errors().toStdString();
    EXPECT_TRUE(orvanta::test::readFile(secondHome.filePath(QStringLiteral(".config/Tarvik/registry.ini")))
                    .contains(QStringLiteral("Port=%1\n").arg(m_port).toUtf8()));
    const QList<Process> secondStarted = descendants(second.pid());

    ::kill(pid_t(first.pid()), SIGTERM);
    ASSERT_TRUE(first.finish());
    EXPECT_EQ(servicesOnState(), 1) << "the first user's run stopped the service";
    for (const Process& process : secondStarted)
        EXPECT_TRUE(isAlive(process)) << "the first user's run stopped " << process.command.toStdString();

    ::kill(pid_t(second.pid()), SIGTERM);
    ASSERT_TRUE(second.finish());
    EXPECT_EQ(servicesOnState(), 1);

    const Answer stop = runToEnd({QStringLiteral("--stop-service")}, env);
    EXPECT_EQ(stop.exitCode, 0) << stop.err.toStdString();
    EXPECT_EQ(stop.out, QStringLiteral("run: the local cloud service at %1 has stopped\n").arg(address));
    EXPECT_EQ(servicesOnState(), 0);
    EXPECT_FALSE(QFile::exists(serviceState() + QStringLiteral("/service.pid")));
    const Answer none = runToEnd({QStringLiteral("--stop-service")}, env);
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_TRUE(none.out.startsWith(QStringLiteral("run: no local cloud service of this user's runs is running")))
        << none.out.toStdString();
}

namespace {

// A build folder whose program notes its start and its HOME and ends with
// STUB_PROGRAM_EXIT (once the pipe STUB_PROGRAM_WAIT names lets it, when
// set; with STUB_PROGRAM_SAVING a SIGTERM meanwhile does not end it, as a
// long save would not), and whose service writes its arguments and says it
// listens (once the pipe STUB_SERVICE_WAIT lets it), keeping its command
// line until it is stopped (with STUB_SERVICE_STOPS_SLOWLY, only by
// SIGKILL); its --add-user notes its arguments (and waits on the pipe
// STUB_ADD_USER_WAIT). SIGUSR1, and with STUB_STAND_IN_ON_STOP the stop,
// turn the service's process into a stand-in of another command. Or the
// real service. A run's own steps are seen in moments, without a screen.
class StubBuild
{
public:
    enum Service { StubService, RealService };
    explicit StubBuild(Service service = StubService)
    {
        QDir().mkpath(m_dir.filePath(QStringLiteral("bin")));
        write(QStringLiteral("bin/orvanta"),
              "#!/bin/sh\n"
              "echo \"HOME=$HOME XDG_CONFIG_HOME=$XDG_CONFIG_HOME XDG_DATA_HOME=$XDG_DATA_HOME\" \\\n"
              "  >>\"$(dirname \"$0\")/program-runs\"\n"
              "if [ -n \"$STUB_PROGRAM_SAVING\" ]; then trap '' TERM; fi\n"
              "if [ -n \"$STUB_PROGRAM_WAIT\" ]; then read -r line <\"$STUB_PROGRAM_WAIT\" || true; fi\n"
              "exit \"${STUB_PROGRAM_EXIT:-0}\"\n");
        if (service == RealService) {
            QFile::link(QStringLiteral(ORVANTA_CLOUD_SERVICE), m_dir.filePath(QStringLiteral("bin/orvanta-cloud-service")));
            return;
        }
        write(QStringLiteral("bin/orvanta-cloud-service"),
              "#!/bin/sh\n"
              "case \"$*\" in *--add-user*)\n"
              "  echo \"$*\" >>\"$(dirname \"$0\")/add-user-arguments\"\n"
              "  if [ -n \"$STUB_ADD_USER_WAIT\" ]; then read -r line <\"$STUB_ADD_USER_WAIT\" || true; fi\n"
              "  exit 0;;\n"
              "esac\n"
              "echo \"$*\" >\"$(dirname \"$0\")/service-arguments\"\n"
              "if [ -n \"$STUB_SERVICE_WAIT\" ]; then read -r line <\"$STUB_SERVICE_WAIT\" || true; fi\n"
              // The process turns into a stand-in, as a process that took
              // over an ended service's id is to the run.
              "trap 'kill $! 2>/dev/null; exec sleep 600' USR1\n"
              "trap 'kill $! 2>/dev/null; exit 0' TERM INT\n"
              "if [ -n \"$STUB_STAND_IN_ON_STOP\" ]; then trap 'kill $! 2>/dev/null; exec sleep 600' TERM; fi\n"
              "echo 'orvanta-cloud-service: listening'\n"
              // Short sleeps, so that none outlives its SIGKILL for long.
              "if [ -n \"$STUB_SERVICE_STOPS_SLOWLY\" ]; then trap '' TERM; while :; do sleep 0.2; done; fi\n"
              "sleep 600 &\n"
              "wait\n");
    }
    QString dir() const { return m_dir.path(); }
    QString serviceArguments() const
    {
        return QString::fromLocal8Bit(orvanta::test::readFile(m_dir.filePath(QStringLiteral("bin/service-arguments"))));
    }
    QString addUserArguments() const
    {
        return QString::fromLocal8Bit(orvanta::test::readFile(m_dir.filePath(QStringLiteral("bin/add-user-arguments"))));
    }
    // A line "HOME=... XDG_CONFIG_HOME=... XDG_DATA_HOME=..." for each start
    // of the program.
    QStringList programRuns() const
    {
        return QString::fromLocal8Bit(orvanta::test::readFile(m_dir.filePath(QStringLiteral("bin/program-runs"))))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    void forgetProgramRuns() { QFile::remove(m_dir.filePath(QStringLiteral("bin/program-runs"))); }
    // The environment of a new user's run of this build in home.
    QProcessEnvironment environment(const QString& home) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ORVANTA_RUN_BUILT", "1");
        env.insert("ORVANTA_BUILD_DIR", m_dir.path());
        moveHome(env, home);
        return env;
    }

private:
    void write(const QString& name, const QByteArray& text) { writeExecutable(m_dir.filePath(name), text); }

    QTemporaryDir m_dir;
};

QByteArray runLines(const QByteArray& host, int port)
{
    return "; scripts/run: the local cloud service's address (rewritten by each run as long as these lines stay as "
           "they are)\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarvik\\Orvanta\\Cloud]\nPrimary=https://" + host
        + "/\nFallback=https://" + host + "/\nPort=" + QByteArray::number(port) + "\n; scripts/run: end\n";
}

} // namespace

// The run writes the service's address into the HOME's registry file when
// no address is there or what it finds is what an earlier run wrote, says
// so in one line, takes its lines away when the address is the usual one
// again, and never changes the user's own.
TEST(RunScriptAddress, PointsTheProgramAtAMovedService)
{
    StubBuild build;
    const int port = freePort();
    ASSERT_GT(port, 0);
    const QByteArray other = "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Lumo\\Midi]\nBackend=loopback\n";
    const QByteArray userPort = "[HKEY_LOCAL_MACHINE\\software\\tarvik\\orvanta\\cloud]\n\"port\" = 1234\n";
    QByteArray edited = runLines("127.0.0.2", port);
    edited.replace("Fallback=https://127.0.0.2/", "Fallback=https://127.0.0.9/");
    const QString written = QStringLiteral("run: the program of this HOME uses the local cloud service at 127.0.0.2:%1 "
                                           "(Primary, Fallback and Port in ").arg(port);
    const struct
    {
        const char* name;
        QByteArray before; // null: no file
        bool moved;        // ORVANTA_CLOUD_LISTEN set
        QByteArray after;
        QString says;      // a line of the run's output; empty: none of the run's own
    } cases[] = {
        {"no file", QByteArray(), true, runLines("127.0.0.2", port), written},
        {"other keys", other, true, other + runLines("127.0.0.2", port), written},
        {"an earlier run's address", other + runLines("127.0.0.2", port + 1), true, other + runLines("127.0.0.2", port),
         written},
        {"this address already", other + runLines("127.0.0.2", port), true, other + runLines("127.0.0.2", port), {}},
        {"the usual address again", other + runLines("127.0.0.2", port + 1), false, other,
         QStringLiteral("run: the program of this HOME uses the local cloud service at its usual address again")},
        {"the usual address, nothing written", other, false, other, {}},
        {"the user's own port", other + userPort, true, other + userPort,
         QStringLiteral("names the cloud service's address itself (Primary, Fallback or Port); the program goes "
                        "there, not to 127.0.0.2:%1").arg(port)},
        {"a run's lines the user changed", edited, true, edited,
         QStringLiteral("names the cloud service's address itself")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString registry = registryIn(home.path());
        if (!c.before.isNull()) {
            ASSERT_TRUE(writeRegistry(registry, c.before));
        }
        QProcessEnvironment env = build.environment(home.path());
        env.remove("ORVANTA_CLOUD_LISTEN");
        if (c.moved)
            env.insert("ORVANTA_CLOUD_LISTEN", QStringLiteral("127.0.0.2:%1").arg(port));
        const Answer run = runToEnd({}, env);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(orvanta::test::readFile(registry), c.after);
        const QStringList own = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                    .filter(QRegularExpression(QStringLiteral(
                                        "^run: (?!the local cloud service has an account|using the local cloud service "
                                        "already running)")));
        if (c.says.isEmpty()) {
            EXPECT_TRUE(own.isEmpty()) << run.out.toStdString();
        } else {
            ASSERT_EQ(own.size(), 1) << run.out.toStdString();
            EXPECT_TRUE(own.first().contains(c.says)) << run.out.toStdString();
        }
    }
}

// A moved service's storage listens on its port at 127.0.0.5, else at the
// first free host of the storage certificate's others; an address that is
// no IPV4-ADDRESS:PORT (a name too), or whose host no service can take
// (0.0.0.0 among them), is refused before anything starts, saying why.
TEST(RunScriptAddress, StorageFollowsThePortOnItsOwnHost)
{
    StubBuild build;
    const int port = freePort();
    ASSERT_GT(port, 0);
    // Something else listens at 127.0.0.5 on the port.
    const int taken = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    inet_pton(AF_INET, "127.0.0.5", &address.sin_addr);
    const struct
    {
        const char* name;
        QString listen;
        bool storageTaken;
        const char* storage;
    } cases[] = {
        {"its own host", QStringLiteral("127.0.0.2:%1").arg(port), false, "127.0.0.5"},
        {"the service on the storage host", QStringLiteral("127.0.0.5:%1").arg(port), false, "127.0.0.6"},
        {"the storage host taken", QStringLiteral("127.0.0.2:%1").arg(port), true, "127.0.0.6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.storageTaken) {
            ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            ASSERT_EQ(listen(taken, 1), 0);
        }
        QTemporaryDir home;
        QProcessEnvironment env = build.environment(home.path());
        env.insert("ORVANTA_CLOUD_LISTEN", c.listen);
        const Answer run = runToEnd({}, env);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(build.serviceArguments().contains(QStringLiteral("--listen %1 ").arg(c.listen)))
            << build.serviceArguments().toStdString();
        EXPECT_TRUE(build.serviceArguments().contains(QStringLiteral("--storage %1\n").arg(QLatin1String(c.storage))))
            << build.serviceArguments().toStdString();
    }
    close(taken);
    build.forgetProgramRuns();

    // A name, even one that resolves, is refused: the service listens on
    // addresses only, and the storage certificate names addresses. So is a
    // host no service can take: 0.0.0.0 takes the port on the storage's
    // addresses too, and the others are no address of one machine.
    const QString form = QStringLiteral("run: ORVANTA_CLOUD_LISTEN must be HOST:PORT");
    const QString oneAddress = QStringLiteral("; name one address of this machine, such as 127.0.0.2\n");
    const QString noMachine = QStringLiteral(" is no address of one machine (0.0.0.0/8, multicast, reserved and broadcast "
                                             "addresses are none), so no program could reach the service there")
        + oneAddress;
    const struct
    {
        const char* listen;
        QString says; // the start of standard error
    } refused[] = {
        {"127.0.0.2", form}, {"127.0.0.2:0", form}, {"127.0.0.2:65536", form}, {"127.0.0.2:port", form},
        {"a b:48443", form}, {"127.0.0.2:1\n[HKEY_LOCAL_MACHINE]", form}, {"localhost:48443", form},
        {"cloud.orvanta.test:48443", form}, {"256.0.0.2:48443", form}, {"127.0.0.02:48443", form},
        {"127.0.0.2:48443x", form}, {"127.0.2:48443", form},
        {"0.0.0.0:48443",
         QStringLiteral("run: ORVANTA_CLOUD_LISTEN=0.0.0.0:48443 is refused: 0.0.0.0 listens on every address of this "
                        "machine, so the service's storage, which listens on the same port at one of 127.0.0.1 to "
                        "127.0.0.9, could listen nowhere")
             + oneAddress},
        {"0.1.2.3:48443", QStringLiteral("run: ORVANTA_CLOUD_LISTEN=0.1.2.3:48443 is refused: 0.1.2.3") + noMachine},
        {"224.0.0.1:48443", QStringLiteral("run: ORVANTA_CLOUD_LISTEN=224.0.0.1:48443 is refused: 224.0.0.1") + noMachine},
        {"255.255.255.255:48443",
         QStringLiteral("run: ORVANTA_CLOUD_LISTEN=255.255.255.255:48443 is refused: 255.255.255.255") + noMachine},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.listen);
        QTemporaryDir home;
        QProcessEnvironment env = build.environment(home.path());
        env.insert("ORVANTA_CLOUD_LISTEN", QString::fromLatin1(c.listen));
        const Answer run = runToEnd({}, env);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.startsWith(c.says)) << run.err.toStdString();
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), QString::fromLatin1(c.listen).count(QLatin1Char('\n')) + 1)
            << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(registryIn(home.path())));
        EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral(".local/share/Tarvik"))));
        EXPECT_TRUE(build.programRuns().isEmpty()) << "the program started";
    }
}

namespace {

// A cmake in front of the real one that writes its arguments, a line a
// call, and fails the build step, so scripts/run stops after asking; the
// step runs its commands first (after its first line when they wait).
class FakeCmake
{
public:
    explicit FakeCmake(const QByteArray& step = QByteArray())
    {
        m_log = m_dir.filePath(QStringLiteral("calls"));
        writeExecutable(m_dir.filePath(QStringLiteral("cmake")),
                        "#!/bin/sh\n"
                        "echo \"$*\" >>\"" + QFile::encodeName(m_log) + "\"\n"
                        "case \"$1\" in --build) echo '[1/2] building'; " + step + "\n exit 1;; esac\n"
                        "exit 0\n");
    }
    QString dir() const { return m_dir.path(); }
    QStringList calls() const
    {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    QString m_log;
};

struct BuildCase
{
    const char* name;
    const char* orvantaJobs;   // nullptr: unset
    const char* cmakeLevel;    // CMAKE_BUILD_PARALLEL_LEVEL, nullptr: unset
    const char* expectedJobs;  // nullptr: refused
};

} // namespace

TEST(RunScriptBuild, AsksForTheProgramsTargetsWithTheJobLimit)
{
    const BuildCase cases[] = {
        {"ORVANTA_JOBS", "3", nullptr, "3"},
        {"ORVANTA_JOBS over the CMake level", "2", "5", "2"},
        {"CMAKE_BUILD_PARALLEL_LEVEL", nullptr, "5", "5"},
        {"a word is refused", "many", nullptr, nullptr},
        {"zero is refused", "0", nullptr, nullptr},
    };
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCmake cmake;
        QTemporaryDir build;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", cmake.dir() + QLatin1Char(':') + env.value("PATH"));
        env.insert("ORVANTA_BUILD_DIR", build.path());
        env.remove("ORVANTA_RUN_BUILT");
        env.remove("ORVANTA_JOBS");
        env.remove("CMAKE_BUILD_PARALLEL_LEVEL");
        if (c.orvantaJobs)
            env.insert("ORVANTA_JOBS", c.orvantaJobs);
        if (c.cmakeLevel)
            env.insert("CMAKE_BUILD_PARALLEL_LEVEL", c.cmakeLevel);
        QProcess run;
        run.setProcessEnvironment(env);
        run.start(QStringLiteral("bash"), {orvanta::test::sourceDir() + QStringLiteral("/scripts/run")});
        ASSERT_TRUE(run.waitForFinished(kStartMs));
        const QString errors = QString::fromLocal8Bit(run.readAllStandardError());
        EXPECT_NE(run.exitCode(), 0) << "the fake build fails";
        const QStringList calls = cmake.calls();
        if (!c.expectedJobs) {
            EXPECT_TRUE(calls.isEmpty()) << calls.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(errors.contains(QStringLiteral("is not a number of jobs"))) << errors.toStdString();
            continue;
        }
        ASSERT_EQ(calls.size(), 2) << calls.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(calls.at(0).startsWith(QStringLiteral("-S "))) << "configure first";
        EXPECT_EQ(calls.at(1),
                  QStringLiteral("--build %1 --parallel %2 --target orvanta_launcher orvanta-cloud-service mox_gain")
                      .arg(build.path(), QLatin1String(c.expectedJobs)));
        EXPECT_TRUE(errors.contains(QStringLiteral("run: first build of the program"))) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("run: configuring the build in %1\n").arg(build.path())))
            << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("run: building [1/2]"))) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("run: the build failed"))) << errors.toStdString();
    }
}

// A signal during the build ends the run at once and stops the whole
// build, which runs in a session of its own (so only the run's end stops
// it); the run leaves no pipe in the build folder.
TEST(RunScriptBuild, SignalStopsTheWholeBuild)
{
    const int endings[] = {SIGINT, SIGTERM, SIGHUP};
    for (const int ending : endings) {
        SCOPED_TRACE(ending);
        // A step that waits in a command of its own.
        FakeCmake cmake("sleep 600 & wait");
        QTemporaryDir build;
        ASSERT_TRUE(build.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", cmake.dir() + QLatin1Char(':') + env.value("PATH"));
        env.insert("ORVANTA_BUILD_DIR", build.path());
        env.insert("ORVANTA_JOBS", "2");
        env.remove("ORVANTA_RUN_BUILT");
        ScriptRun run(QStringList(), env);
        ASSERT_TRUE(waitFor([&] {
            const QList<Process> below = descendants(run.pid());
            return std::any_of(below.cbegin(), below.cend(),
                               [](const Process& process) { return process.command == "sleep 600 "; });
        }));
        const QList<Process> started = descendants(run.pid());
        ::kill(pid_t(run.pid()), ending);
        ASSERT_TRUE(run.finish());
        EXPECT_EQ(run.exitCode(), 128 + ending);
        for (const Process& process : started)
            EXPECT_FALSE(isAlive(process)) << "left running: " << process.command.toStdString();
        EXPECT_FALSE(run.errors().contains(QStringLiteral("the build failed"))) << run.errors().toStdString();
        EXPECT_EQ(QDir(build.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
                      .filter(QStringLiteral(".run-progress")),
                  QStringList());
    }
}

namespace {

// Opens the pipe for writing (which waits for its reader) and writes a byte,
// which lets the fake step that reads it end.
bool release(const QString& pipe)
{
    const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, "x", 1) == 1;
    ::close(fd);
    return written;
}

} // namespace

// The configure step and each build step print nothing for a while: the
// run says what runs, and for how long, until they end. A step is named by
// what it makes or does: the file it writes, else the step of the build file
// with its command (its description), else the archive it makes, else the
// program it runs; never by a shell word such as "cd".
TEST(RunScriptBuild, SaysWhatRunsWhileTheBuildIsQuiet)
{
    QTemporaryDir fakes;
    QTemporaryDir build;
    ASSERT_TRUE(fakes.isValid() && build.isValid());
    const QString configured = fakes.filePath(QStringLiteral("configured"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(configured).constData(), 0600), 0);
    // Each step ends once its pipe lets it: %1 is its wait, %2 the build
    // folder. The wait is never the command's last, which sh would run in
    // its own place.
    const struct
    {
        const char* name;
        const char* command;
        // The build file's lines for the step; %3 is its command as the
        // build file writes it ("$" as "$$").
        const char* listed;
        const char* shown;
    } steps[] = {
        {"link", "%1; : -o bin/liborvanta.so", "", "bin/liborvanta\\.so"},
        {"automoc",
         "cd %2 && : /usr/bin/cmake -E cmake_autogen %2/CMakeFiles/orvanta_core_autogen.dir/AutogenInfo.json "
         "RelWithDebInfo && %1; :",
         "build orvanta_core_autogen/timestamp orvanta_core_autogen/mocs_compilation.cpp: CUSTOM_COMMAND a.h\n"
         "  COMMAND = %3\n  DESC = Automatic MOC for target orvanta_core\n",
         "Automatic MOC for target orvanta_core"},
        {"generated file",
         "cd %2 && : /usr/bin/imagegen images && %1; :",
         "build generated/images.qrc generated/images.cpp: CUSTOM_COMMAND tools/imagegen\n  COMMAND = %3\n",
         "generated/images\\.qrc"},
        {"glob check", ": /usr/bin/cmake -P \"$PWD/CMakeFiles/VerifyGlobs.cmake\" && %1; :",
         "rule VERIFY_GLOBS\n  command = %3\n  description = Re-checking globbed directories...\n",
         "Re-checking globbed directories"},
        {"archive", ": /usr/bin/ar qc liborvanta_core.a a.o && %1; :", "", "liborvanta_core\\.a"},
        {"unlisted", "cd %2 && : /usr/bin/python3 make.py && %1; :", "", "python3"},
    };
    const int count = int(sizeof steps / sizeof steps[0]);
    QByteArray commands;
    QByteArray rules;
    QByteArray statements;
    QString expectedLog;
    for (int i = 0; i < count; ++i) {
        const QString pipe = fakes.filePath(QString::fromLatin1(steps[i].name).replace(QLatin1Char(' '), '-'));
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const QString command = QString::fromLatin1(steps[i].command)
                                    .replace(QStringLiteral("%1"), QStringLiteral("head -c1 '%1' >/dev/null").arg(pipe))
                                    .replace(QStringLiteral("%2"), build.path());
        commands += command.toLocal8Bit() + '\n';
        QString escaped = command;
        escaped.replace(QLatin1Char('$'), QStringLiteral("$$"));
        const QByteArray listed = QString::fromLatin1(steps[i].listed).replace(QStringLiteral("%3"), escaped).toLocal8Bit();
        (listed.startsWith("rule") ? rules : statements) += listed + '\n';
        expectedLog += QStringLiteral("[%1/%2] Step %1\n").arg(i + 1).arg(count + 1);
    }
    const auto writeFile = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(writeFile(fakes.filePath(QStringLiteral("steps")), commands));
    ASSERT_TRUE(QDir().mkpath(build.filePath(QStringLiteral("CMakeFiles"))));
    ASSERT_TRUE(writeFile(build.filePath(QStringLiteral("CMakeFiles/rules.ninja")), rules));
    ASSERT_TRUE(writeFile(build.filePath(QStringLiteral("build.ninja")),
                          "ninja_required_version = 1.5\ninclude CMakeFiles/rules.ninja\n\n" + statements
                              + "build all: phony bin/liborvanta.so\n"));
    // cmake configures until released and builds with ninja in the build
    // folder, which prints a line and runs a step, in turn; the build then
    // fails, so the run stops there.
    const QList<QPair<QString, QByteArray>> scripts{
        {QStringLiteral("cmake"), "#!/bin/sh\n"
                                  "case \"$1\" in --build) cd \"$2\" && exec ninja;; esac\n"
                                  "head -c1 '" + QFile::encodeName(configured) + "' >/dev/null\n"},
        {QStringLiteral("ninja"), "#!/bin/sh\n"
                                  "n=0\n"
                                  "while IFS= read -r step; do\n"
                                  "  n=$((n + 1))\n"
                                  "  echo \"[$n/" + QByteArray::number(count + 1) + "] Step $n\"\n"
                                  "  sh -c \"$step\"\n"
                                  "done <'" + QFile::encodeName(fakes.filePath(QStringLiteral("steps"))) + "'\n"
                                  "exit 1\n"},
    };
    for (const auto& script : scripts)
        ASSERT_TRUE(writeExecutable(fakes.filePath(script.first), script.second));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", fakes.path() + QLatin1Char(':') + env.value("PATH"));
    env.insert("ORVANTA_BUILD_DIR", build.path());
    env.insert("ORVANTA_JOBS", "2");
    env.insert("ORVANTA_RUN_QUIET_SECONDS", "1");
    env.remove("ORVANTA_RUN_BUILT");
    QProcess run;
    run.setProcessEnvironment(env);
    run.start(QStringLiteral("bash"), {orvanta::test::sourceDir() + QStringLiteral("/scripts/run")});
    QString errors;
    const auto waitForLine = [&](const QRegularExpression& line) {
        QElapsedTimer clock;
        clock.start();
        while (!line.match(errors).hasMatch() && clock.elapsed() < kStartMs && run.state() != QProcess::NotRunning) {
            run.waitForReadyRead(100);
            errors += QString::fromLocal8Bit(run.readAllStandardError());
        }
        return line.match(errors).hasMatch();
    };
    ASSERT_TRUE(waitForLine(QRegularExpression(QStringLiteral("^run: still configuring \\(\\d+ s\\)$"),
                                               QRegularExpression::MultilineOption)))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("run: configuring the build in %1\n").arg(build.path())))
        << errors.toStdString();
    ASSERT_TRUE(release(configured));
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(steps[i].name);
        ASSERT_TRUE(waitForLine(QRegularExpression(
            QStringLiteral("^run: building \\[%1/%2\\]; one step has run for \\d+ s: %3$")
                .arg(i + 1)
                .arg(count + 1)
                .arg(QLatin1String(steps[i].shown)),
            QRegularExpression::MultilineOption)))
            << errors.toStdString();
        ASSERT_TRUE(release(fakes.filePath(QString::fromLatin1(steps[i].name).replace(QLatin1Char(' '), '-'))));
    }
    ASSERT_TRUE(run.waitForFinished(kStartMs));
    errors += QString::fromLocal8Bit(run.readAllStandardError());
    EXPECT_NE(run.exitCode(), 0);
    EXPECT_TRUE(errors.contains(QStringLiteral("run: the build failed"))) << errors.toStdString();
    // The build's log has ninja's lines, not the run's own.
    QFile log(build.filePath(QStringLiteral("build.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLocal8Bit(log.readAll()), expectedLog);
}

namespace {

// Whether something accepts connections at 127.0.0.2 on the port.
bool answers(int port)
{
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    inet_pton(AF_INET, "127.0.0.2", &address.sin_addr);
    const bool connected = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    return connected;
}

QString stateIn(const QString& home)
{
    return home + QStringLiteral("/.local/share/Tarvik/Orvanta/cloud-service");
}

// A run's environment on the address 127.0.0.2:<port>, or the usual one
// (port 0).
QProcessEnvironment listeningOn(QProcessEnvironment env, int port)
{
    env.remove("ORVANTA_CLOUD_LISTEN");
    if (port)
        env.insert("ORVANTA_CLOUD_LISTEN", QStringLiteral("127.0.0.2:%1").arg(port));
    return env;
}

// Stops what a failed test left running on the state folder (none without
// an environment: the test runner's own HOME is never touched).
struct StopServiceAtEnd
{
    QProcessEnvironment env;
    ~StopServiceAtEnd()
    {
        if (!env.isEmpty())
            runToEnd({QStringLiteral("--stop-service")}, env);
    }
};

} // namespace

// A build with the real service, a new HOME and its run environment for the
// service at 127.0.0.2:<port>; another free port for a second address.
class RunScriptOneService : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        port = freePort();
        otherPort = freePortBut(port);
        ASSERT_GT(port, 0);
        address = QStringLiteral("127.0.0.2:%1").arg(port);
        env = listeningOn(build.environment(home.path()), port);
        stop.env = env;
    }

    StubBuild build{StubBuild::RealService};
    QTemporaryDir home;
    int port = 0;
    int otherPort = 0;
    QString address;
    QProcessEnvironment env;
    // Last, so it runs first at the end, while the HOME is there.
    StopServiceAtEnd stop;
};

// A program run started the service; --service-only in another terminal
// takes it over, and the program run's end leaves it running and says so,
// until --stop-service. Another address meanwhile starts nothing.
TEST_F(RunScriptOneService, ServiceOnlyTakesOverTheServiceOfAProgramRun)
{
    const QString pipe = home.filePath(QStringLiteral("release"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    QProcess run;
    QProcessEnvironment runEnv = env;
    runEnv.insert("STUB_PROGRAM_WAIT", pipe);
    run.setProcessEnvironment(runEnv);
    run.start(QStringLiteral("bash"), {orvanta::test::sourceDir() + QStringLiteral("/scripts/run")});
    ASSERT_TRUE(waitFor([&] { return !build.programRuns().isEmpty(); })) << run.readAllStandardError().toStdString();
    const QList<Process> started = servicesOn(stateIn(home.path()));
    ASSERT_EQ(started.size(), 1);

    const Answer elsewhere = runToEnd({QStringLiteral("--service-only")}, listeningOn(env, otherPort));
    EXPECT_EQ(elsewhere.exitCode, 1);
    EXPECT_TRUE(elsewhere.err.contains(QStringLiteral("already runs at %1").arg(address))) << elsewhere.err.toStdString();
    EXPECT_EQ(servicesOn(stateIn(home.path())).size(), 1) << "a second service on the state folder";

    const Answer takeOver = runToEnd({QStringLiteral("--service-only")}, env);
    EXPECT_EQ(takeOver.exitCode, 0) << takeOver.err.toStdString();
    EXPECT_TRUE(takeOver.out.contains(QStringLiteral("run: the local cloud service at %1, started by a program run, now "
                                                     "runs until scripts/run --stop-service stops it")
                                          .arg(address)))
        << takeOver.out.toStdString();

    ASSERT_TRUE(release(pipe));
    ASSERT_TRUE(run.waitForFinished(kStartMs));
    EXPECT_EQ(run.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(run.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("run: the local cloud service at %1 keeps running: scripts/run "
                                            "--service-only took it over (scripts/run --stop-service stops it)")
                                 .arg(address)))
        << out.toStdString();
    EXPECT_TRUE(isAlive(started.first())) << "the program run stopped the service --service-only took over";
    EXPECT_TRUE(answers(port));

    const Answer again = runToEnd({QStringLiteral("--service-only")}, env);
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_TRUE(again.out.contains(QStringLiteral("run: the local cloud service already runs at %1").arg(address)))
        << again.out.toStdString();
    const Answer stopped = runToEnd({QStringLiteral("--stop-service")}, env);
    EXPECT_EQ(stopped.out, QStringLiteral("run: the local cloud service at %1 has stopped\n").arg(address));
    EXPECT_TRUE(servicesOn(stateIn(home.path())).isEmpty());
}

// While this user's service runs on the state folder, a run for another
// address (or none) says where it listens and starts nothing, whatever
// service.pid says; the same address uses it. --add-user works beside it,
// and --stop-service finds it with service.pid overwritten or gone.
TEST_F(RunScriptOneService, OneServicePerStateFolder)
{
    const QString state = stateIn(home.path());
    const QString pidFile = state + QStringLiteral("/service.pid");
    const QString registry = registryIn(home.path());
    const Answer service = runToEnd({QStringLiteral("--service-only")}, env);
    ASSERT_EQ(service.exitCode, 0) << service.err.toStdString();
    const QList<Process> running = servicesOn(state);
    ASSERT_EQ(running.size(), 1);
    const QByteArray pidLine = orvanta::test::readFile(pidFile);

    enum PidFile { Kept, Overwritten, Deleted };
    const struct
    {
        const char* name;
        PidFile pidFile;
        QStringList arguments;
        int port; // 0: ORVANTA_CLOUD_LISTEN unset
        int exitCode;
    } cases[] = {
        {"another address", Kept, {}, otherPort, 1},
        {"no address", Kept, {}, 0, 1},
        {"another address, service.pid overwritten", Overwritten, {}, otherPort, 1},
        {"--service-only at another address, service.pid gone", Deleted, {QStringLiteral("--service-only")}, otherPort,
         1},
        {"the same address, service.pid gone", Deleted, {}, port, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(orvanta::test::writeFile(pidFile, pidLine));
        if (c.pidFile == Overwritten) {
            ASSERT_TRUE(orvanta::test::writeFile(pidFile, QByteArray("1 127.0.0.2:9 program\n")));
        }
        if (c.pidFile == Deleted) {
            ASSERT_TRUE(QFile::remove(pidFile));
        }
        build.forgetProgramRuns();
        const Answer run = runToEnd(c.arguments, listeningOn(env, c.port));
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        const QList<Process> now = servicesOn(state);
        ASSERT_EQ(now.size(), 1) << "a second service on the state folder";
        EXPECT_EQ(now.first().pid, running.first().pid);
        EXPECT_TRUE(isAlive(running.first()));
        if (c.exitCode == 0) {
            EXPECT_EQ(build.programRuns().size(), 1);
            continue;
        }
        EXPECT_TRUE(run.err.contains(QStringLiteral("already runs at %1 (process %2)").arg(address).arg(running.first().pid)))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("ORVANTA_CLOUD_LISTEN=%1 uses it").arg(address)))
            << run.err.toStdString();
        EXPECT_TRUE(build.programRuns().isEmpty()) << "the program started";
        EXPECT_FALSE(QFile::exists(registry));
    }

    EXPECT_TRUE(addAccount(state, QStringLiteral("alice"), QStringLiteral("SecondPassword")));
    ASSERT_TRUE(orvanta::test::writeFile(pidFile, QByteArray("1 127.0.0.2:9\n")));
    const Answer stopped = runToEnd({QStringLiteral("--stop-service")}, env);
    EXPECT_EQ(stopped.exitCode, 0) << stopped.err.toStdString();
    EXPECT_EQ(stopped.out, QStringLiteral("run: the local cloud service at %1 has stopped\n").arg(address));
    EXPECT_TRUE(servicesOn(state).isEmpty());
    EXPECT_FALSE(QFile::exists(pidFile));
}

// A service that does not start at the named address (one this machine
// does not have) has nothing pointed at it: the registry file stays as it
// is, the run says so and starts the program.
TEST(RunScriptService, ServiceThatDoesNotStartHasNothingPointedAtIt)
{
    StubBuild build(StubBuild::RealService);
    const int port = freePort();
    ASSERT_GT(port, 0);
    const QString address = QStringLiteral("198.51.100.7:%1").arg(port);
    const QByteArray earlier = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Lumo\\Midi]\nBackend=loopback\n" + runLines("127.0.0.2", port);
    const struct
    {
        const char* name;
        QByteArray registry; // null: no file
    } cases[] = {
        {"no registry file", QByteArray()},
        {"an earlier run's address", earlier},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString registry = registryIn(home.path());
        if (!c.registry.isNull()) {
            ASSERT_TRUE(writeRegistry(registry, c.registry));
        }
        QProcessEnvironment env = build.environment(home.path());
        env.insert("ORVANTA_CLOUD_LISTEN", address);
        build.forgetProgramRuns();
        const Answer run = runToEnd({}, env);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("run: the local cloud service did not start at %1: ").arg(address)))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("run: going on without the local cloud service; the program of "
                                                    "this HOME is not pointed at %1")
                                         .arg(address)))
            << run.err.toStdString();
        EXPECT_EQ(QFile::exists(registry), !c.registry.isNull());
        EXPECT_EQ(orvanta::test::readFile(registry), c.registry);
        EXPECT_EQ(build.programRuns().size(), 1) << "the program did not start";
        EXPECT_TRUE(servicesOn(stateIn(home.path())).isEmpty());
    }
}

// A registry file whose mode has no write bit, or that is no regular file,
// stays as it is: the run says why the program is not pointed at the
// service, and goes on. A link is followed to its file.
TEST(RunScriptAddress, LeavesARegistryFileItMayNotWrite)
{
    StubBuild build;
    const int port = freePort();
    ASSERT_GT(port, 0);
    const QByteArray other = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Lumo\\Midi]\nBackend=loopback\n";
    const QString readOnly = QStringLiteral(", so the run leaves it as it is: the program of this HOME is not pointed at "
                                            "the local cloud service at 127.0.0.2:%1 and keeps the service address it has")
                                 .arg(port);
    enum Kind { File, Folder, Pipe, LinkToFile };
    const struct
    {
        const char* name;
        Kind kind;
        QFile::Permissions mode;
        QByteArray before;
        bool moved; // ORVANTA_CLOUD_LISTEN set
        QByteArray after;
        QString says; // on standard error; empty: nothing of the registry
    } cases[] = {
        {"read-only", File, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther, other, true, other,
         QStringLiteral("is read-only (mode 0444)") + readOnly},
        {"read-only, an earlier run's address, the usual one wanted", File, QFile::ReadOwner,
         other + runLines("127.0.0.2", port), false, other + runLines("127.0.0.2", port),
         QStringLiteral("is read-only (mode 0400), so the run leaves it as it is: the program of this HOME keeps the "
                        "service address an earlier run wrote there")},
        {"read-only, already this address", File, QFile::ReadOwner, other + runLines("127.0.0.2", port), true,
         other + runLines("127.0.0.2", port), QString()},
        {"a folder", Folder, {}, QByteArray(), true, QByteArray(), QStringLiteral("is no regular file") + readOnly},
        {"a pipe", Pipe, {}, QByteArray(), true, QByteArray(), QStringLiteral("is no regular file") + readOnly},
        {"a link to a read-only file", LinkToFile, QFile::ReadOwner, other, true, other,
         QStringLiteral("is read-only (mode 0400)") + readOnly},
        {"a link to a writable file", LinkToFile, QFile::ReadOwner | QFile::WriteOwner, other, true,
         other + runLines("127.0.0.2", port), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString registry = registryIn(home.path());
        const QString target = c.kind == LinkToFile ? home.filePath(QStringLiteral("dotfiles/registry.ini")) : registry;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(registry).path()));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
        if (c.kind == Folder) {
            ASSERT_TRUE(QDir().mkpath(registry));
        }
        if (c.kind == Pipe) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(registry).constData(), 0600), 0);
        }
        if (c.kind == File || c.kind == LinkToFile) {
            ASSERT_TRUE(orvanta::test::writeFile(target, c.before));
            ASSERT_TRUE(QFile::setPermissions(target, c.mode));
        }
        if (c.kind == LinkToFile) {
            ASSERT_TRUE(QFile::link(target, registry));
        }
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &before), 0);

        QProcessEnvironment env = listeningOn(build.environment(home.path()), c.moved ? port : 0);
        build.forgetProgramRuns();
        const Answer run = runToEnd({}, env);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(build.programRuns().size(), 1) << "the program did not start";
        const QStringList said = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts).filter(QStringLiteral("registry"));
        if (c.says.isEmpty()) {
            EXPECT_TRUE(said.isEmpty()) << run.err.toStdString();
        } else {
            ASSERT_EQ(said.size(), 1) << run.err.toStdString();
            EXPECT_EQ(said.first(), QStringLiteral("run: %1 %2").arg(registry, c.says));
        }
        struct stat after {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
        if (c.kind == LinkToFile) {
            EXPECT_TRUE(QFileInfo(registry).isSymLink());
        }
        if (c.kind == File || c.kind == LinkToFile) {
            EXPECT_EQ(orvanta::test::readFile(target), c.after);
            if (c.before == c.after) {
                EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
            }
        } else {
            EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
        }
    }
}

namespace {

// What the link at path names, as written.
QString linkText(const QString& path)
{
    char text[4096];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), text, sizeof text);
    return length < 0 ? QString() : QFile::decodeName(QByteArray(text, int(length)));
}

} // namespace

// A registry file that is a link leading to no file (dangling, into a
// missing folder, or a loop) stays as it is: for a moved service the run
// says in one line why the program is not pointed at it, and goes on;
// without one the program reads nothing there and has its usual address,
// so nothing is said.
TEST(RunScriptAddress, LeavesARegistryLinkThatLeadsNowhere)
{
    StubBuild build;
    const int port = freePort();
    ASSERT_GT(port, 0);
    const QString notPointed = QStringLiteral(", so the run leaves it as it is: the program of this HOME is not pointed "
                                              "at the local cloud service at 127.0.0.2:%1 and keeps the service "
                                              "address it has")
                                   .arg(port);
    const struct
    {
        const char* name;
        const char* target; // the link's, below the HOME
        bool loop;          // the target links back
        bool moved;         // ORVANTA_CLOUD_LISTEN set
        const char* says;   // on standard error, %1 the target; nullptr: nothing of the registry
    } cases[] = {
        {"dangling", "dotfiles/registry.ini", false, true, "is a link to %1, which does not exist"},
        {"into a missing folder", "nowhere/registry.ini", false, true, "is a link to %1, which does not exist"},
        {"a loop", ".config/Tarvik/registry.loop", true, true, "is a loop of links"},
        {"dangling, the usual address", "dotfiles/registry.ini", false, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString registry = registryIn(home.path());
        const QString target = QDir(home.path()).filePath(QLatin1String(c.target));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(registry).path()));
        ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("dotfiles"))));
        ASSERT_TRUE(QFile::link(target, registry));
        if (c.loop) {
            ASSERT_TRUE(QFile::link(registry, target));
        }
        const QStringList before = QFileInfo(registry).dir().entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                                                       QDir::NoDotAndDotDot);

        build.forgetProgramRuns();
        const Answer run = runToEnd({}, listeningOn(build.environment(home.path()), c.moved ? port : 0));
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(build.programRuns().size(), 1) << "the program did not start";
        const QStringList said = (run.out + run.err).split(QLatin1Char('\n')).filter(QStringLiteral("registry"));
        if (c.says) {
            QString expected = QString::fromLatin1(c.says);
            expected.replace(QStringLiteral("%1"), QDir(home.path()).canonicalPath() + QLatin1Char('/')
                                                       + QLatin1String(c.target));
            ASSERT_EQ(said.size(), 1) << run.out.toStdString() << run.err.toStdString();
            EXPECT_EQ(said.first(), QStringLiteral("run: %1 %2").arg(registry, expected) + notPointed);
            EXPECT_TRUE(run.err.contains(said.first()));
        } else {
            EXPECT_TRUE(said.isEmpty()) << run.out.toStdString() << run.err.toStdString();
        }
        EXPECT_EQ(linkText(registry), target);
        EXPECT_FALSE(QFileInfo::exists(target)) << "the link's file was made";
        EXPECT_EQ(QFileInfo(registry).dir().entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                                      QDir::NoDotAndDotDot),
                  before);
    }
}

// The README's two users word for word, in a session that sets
// XDG_CONFIG_HOME and XDG_DATA_HOME: the first user's --add-user line names
// the state folder her run uses, and the second user's line moves the
// settings, the guard's key and the service's state with her HOME.
TEST(RunScriptReadme, TwoUsersRecipeMovesEverythingWithHome)
{
    QFile readme(orvanta::test::sourceDir() + QStringLiteral("/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const int begin = text.indexOf(QStringLiteral("\n## Two users on one machine\n"));
    ASSERT_GE(begin, 0);
    const QString section = text.mid(begin, text.indexOf(QStringLiteral("\n## "), begin + 1) - begin);
    // The section's commands: indented lines, a backslash joining the next.
    QStringList commands;
    bool joined = false;
    for (const QString& line : section.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QStringLiteral("    ")))
            continue;
        if (joined)
            commands.last() += QLatin1Char('\n') + line;
        else
            commands.append(line.trimmed());
        joined = line.endsWith(QLatin1Char('\\'));
    }
    const QStringList addUser = commands.filter(QStringLiteral("--add-user alice"));
    const QStringList secondUser = commands.filter(QStringLiteral("export HOME="));
    ASSERT_EQ(addUser.size(), 1) << commands.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(secondUser.size(), 1) << commands.join(QLatin1Char('\n')).toStdString();

    StubBuild build;
    QTemporaryDir first;
    QTemporaryDir checkout;
    QTemporaryDir temporary;
    ASSERT_TRUE(first.isValid() && checkout.isValid() && temporary.isValid());
    // The commands' build/bin/... is this stub's.
    ASSERT_TRUE(QFile::link(build.dir(), checkout.filePath(QStringLiteral("build"))));
    const int port = freePort();
    ASSERT_GT(port, 0);
    QProcessEnvironment env = listeningOn(build.environment(first.path()), port);
    env.insert("XDG_CONFIG_HOME", first.filePath(QStringLiteral("xdg-config")));
    env.insert("XDG_DATA_HOME", first.filePath(QStringLiteral("xdg-data")));
    env.insert("TMPDIR", temporary.path());
    const QString firstState = first.filePath(QStringLiteral("xdg-data/Tarvik/Orvanta/cloud-service"));
    const StopServiceAtEnd stop{env};

    const Answer service = runToEnd({QStringLiteral("--service-only")}, env);
    ASSERT_EQ(service.exitCode, 0) << service.err.toStdString();
    EXPECT_TRUE(build.serviceArguments().contains(QStringLiteral("--state-dir %1 ").arg(firstState)))
        << build.serviceArguments().toStdString();

    QProcess add;
    add.setProcessEnvironment(env);
    add.setWorkingDirectory(checkout.path());
    add.start(QStringLiteral("bash"), {QStringLiteral("-c"), addUser.first()});
    ASSERT_TRUE(add.waitForFinished(kStartMs));
    EXPECT_EQ(add.exitCode(), 0) << add.readAllStandardError().toStdString();
    // After the run's own account "demo", on the state folder the run used.
    EXPECT_TRUE(build.addUserArguments().endsWith(QStringLiteral("\n--add-user alice --state-dir %1\n").arg(firstState)))
        << build.addUserArguments().toStdString();

    QString line = secondUser.first();
    line.replace(QStringLiteral("/path/to/checkout"), orvanta::test::sourceDir());
    build.forgetProgramRuns();
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral("bash"), {QStringLiteral("-c"), line});
    ASSERT_TRUE(second.waitForFinished(kStartMs));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    const QStringList homes = QDir(temporary.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(homes.size(), 1) << "the second user's HOME";
    const QString secondHome = temporary.filePath(homes.first());
    EXPECT_EQ(build.programRuns(),
              QStringList{QStringLiteral("HOME=%1 XDG_CONFIG_HOME= XDG_DATA_HOME=").arg(secondHome)});
    EXPECT_TRUE(QFile::exists(secondHome + QStringLiteral("/.config/Tarvik/registry.ini")));
    EXPECT_FALSE(QFile::exists(first.filePath(QStringLiteral("xdg-config/Tarvik/registry.ini"))))
        << "the second user's run pointed the first user's program";
    EXPECT_TRUE(build.serviceArguments().contains(QStringLiteral("--state-dir %1 ").arg(stateIn(secondHome))))
        << build.serviceArguments().toStdString();
    EXPECT_EQ(servicesOn(firstState).size(), 1);
}

namespace {

// A stub build's runs in a new HOME on 127.0.0.2:<port>, headless when
// asked (the run's own X server, its folder in a temporary folder of its
// own), with a pipe the stubs may wait on. What a case leaves running on
// the state folder stops at its end.
struct StubHome
{
    enum Screen { Offscreen, Headless };
    StubHome(int port, Screen screen = Offscreen)
    {
        pipe = home.filePath(QStringLiteral("release"));
        made = home.isValid() && temporary.isValid() && ::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0;
        env = listeningOn(build.environment(home.path()), port);
        if (screen == Headless)
            env.remove("QT_QPA_PLATFORM");
        env.insert("TMPDIR", temporary.path());
        stop.env = env;
    }
    QString state() const { return stateIn(home.path()); }
    QString pidFile() const { return state() + QStringLiteral("/service.pid"); }
    // The run's screen folders.
    QStringList screenFolders() const
    {
        return QDir(temporary.path()).entryList({QStringLiteral("orvanta-screen.*")},
                                                QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    StubBuild build;
    QTemporaryDir home;
    QTemporaryDir temporary;
    QString pipe;
    bool made = false;
    QProcessEnvironment env;
    // Last, so it runs first at the end, while the HOME is there.
    StopServiceAtEnd stop;
};

// The --add-user steps on the state folder.
QList<Process> accountStepsOn(const QString& stateDir)
{
    QList<Process> found;
    const QByteArray state = QFile::encodeName(stateDir);
    for (const Process& process : processes()) {
        if (process.command.contains("orvanta-cloud-service") && process.command.contains("--state-dir " + state + ' ') &&
            process.command.contains("--add-user"))
            found.append(process);
    }
    return found;
}

} // namespace

// A headless run whose service --service-only took over ends, whatever ends
// it, with its X server stopped and the server's folder gone; the service
// runs on, listed in service.pid, and the run says so.
TEST(RunScriptEnd, HeadlessTakeOverStopsItsScreenWhateverEndsIt)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "no Xvfb (scripts/setup installs it)";
    const int port = freePort();
    ASSERT_GT(port, 0);
    const QString address = QStringLiteral("127.0.0.2:%1").arg(port);
    const struct
    {
        const char* name;
        int signal; // 0: the program ends by itself
        int exitCode;
    } cases[] = {
        {"Ctrl+C", SIGINT, 130},
        {"SIGTERM", SIGTERM, 143},
        {"SIGHUP", SIGHUP, 129},
        {"the program's exit code 3", 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StubHome stub(port, StubHome::Headless);
        ASSERT_TRUE(stub.made);
        QProcessEnvironment env = stub.env;
        env.insert("STUB_PROGRAM_WAIT", stub.pipe);
        env.insert("STUB_PROGRAM_EXIT", QString::number(c.exitCode));
        ScriptRun run(QStringList(), env);
        ASSERT_TRUE(waitFor([&] { return !stub.build.programRuns().isEmpty(); })) << run.errors().toStdString();
        QList<Process> screens;
        for (const Process& process : descendants(run.pid())) {
            if (process.command.startsWith("Xvfb "))
                screens.append(process);
        }
        ASSERT_EQ(screens.size(), 1);
        EXPECT_EQ(stub.screenFolders().size(), 1);
        const QList<Process> services = servicesOn(stub.state());
        ASSERT_EQ(services.size(), 1);
        const Answer takeOver = runToEnd({QStringLiteral("--service-only")}, stub.env);
        ASSERT_EQ(takeOver.exitCode, 0) << takeOver.err.toStdString();

        if (c.signal) {
            ::kill(pid_t(run.pid()), c.signal);
        } else {
            ASSERT_TRUE(release(stub.pipe));
        }
        ASSERT_TRUE(run.finish());
        EXPECT_EQ(run.exitCode(), c.exitCode) << run.errors().toStdString();
        EXPECT_TRUE(run.out().contains(QStringLiteral("run: the local cloud service at %1 keeps running: scripts/run "
                                                      "--service-only took it over")
                                           .arg(address)))
            << run.out().toStdString();
        EXPECT_FALSE(isAlive(screens.first())) << "the X server runs on";
        EXPECT_TRUE(stub.screenFolders().isEmpty()) << stub.screenFolders().join(' ').toStdString();
        EXPECT_TRUE(isAlive(services.first())) << "the service taken over was stopped";
        EXPECT_EQ(orvanta::test::readFile(stub.pidFile()), QStringLiteral("%1 %2\n").arg(services.first().pid).arg(address).toUtf8());
    }
}

// A signal during the first start of a state folder's service, before the
// service listens or during its account step (under the state folder's
// lock), ends the run at once: the service and the step stop, nothing is
// listed, nothing is said (no wait for the run's own lock, no take-over),
// for a program run and --service-only alike.
TEST(RunScriptEnd, SignalDuringTheFirstStartLeavesNothing)
{
    const int port = freePort();
    ASSERT_GT(port, 0);
    enum Stage { BeforeItListens, AccountStep };
    const struct
    {
        const char* name;
        Stage stage;
        const char* argument; // nullptr: a program run
        int signal;
    } cases[] = {
        {"Ctrl+C before it listens", BeforeItListens, nullptr, SIGINT},
        {"Ctrl+C before it listens, --service-only", BeforeItListens, "--service-only", SIGINT},
        {"SIGTERM in the account step", AccountStep, nullptr, SIGTERM},
        {"SIGHUP in the account step, --service-only", AccountStep, "--service-only", SIGHUP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StubHome stub(port);
        ASSERT_TRUE(stub.made);
        QProcessEnvironment env = stub.env;
        env.insert(c.stage == BeforeItListens ? "STUB_SERVICE_WAIT" : "STUB_ADD_USER_WAIT", stub.pipe);
        ScriptRun run(c.argument ? QStringList{QLatin1String(c.argument)} : QStringList(), env);
        const auto stageReached = [&] {
            return !(c.stage == BeforeItListens ? servicesOn(stub.state()) : accountStepsOn(stub.state())).isEmpty();
        };
        ASSERT_TRUE(waitFor(stageReached)) << run.errors().toStdString();
        const QList<Process> started = servicesOn(stub.state()) + accountStepsOn(stub.state());

        ::kill(pid_t(run.pid()), c.signal);
        ASSERT_TRUE(run.finish());
        EXPECT_EQ(run.exitCode(), 128 + c.signal);
        EXPECT_EQ(run.out(), QString());
        EXPECT_EQ(run.errors(), QString());
        for (const Process& process : started)
            EXPECT_FALSE(isAlive(process)) << "left running: " << process.command.toStdString();
        EXPECT_TRUE(servicesOn(stub.state()).isEmpty());
        EXPECT_TRUE(accountStepsOn(stub.state()).isEmpty());
        EXPECT_FALSE(QFile::exists(stub.pidFile()));
        EXPECT_FALSE(QFile::exists(stub.state() + QStringLiteral("/first-account")));
        EXPECT_TRUE(stub.build.programRuns().isEmpty()) << "the program started";
    }
}

// At its end a program run signals its service only while that process is
// still the service: once --stop-service has stopped it, or it has ended by
// itself, a process that now has its id (here the service's own process,
// turned into another command) runs on, whatever service.pid says.
TEST(RunScriptEnd, LeavesAProcessThatTookTheServicesId)
{
    const int port = freePort();
    ASSERT_GT(port, 0);
    const QString address = QStringLiteral("127.0.0.2:%1").arg(port);
    const struct
    {
        const char* name;
        bool stopService; // --stop-service, else the service ends by itself
    } cases[] = {
        {"after --stop-service", true},
        {"after a crash, still in service.pid", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StubHome stub(port);
        ASSERT_TRUE(stub.made);
        QProcessEnvironment env = stub.env;
        env.insert("STUB_PROGRAM_WAIT", stub.pipe);
        if (c.stopService)
            env.insert("STUB_STAND_IN_ON_STOP", "1");
        ScriptRun run(QStringList(), env);
        ASSERT_TRUE(waitFor([&] { return !stub.build.programRuns().isEmpty(); })) << run.errors().toStdString();
        const QList<Process> services = servicesOn(stub.state());
        ASSERT_EQ(services.size(), 1);
        const Process standIn = services.first();

        if (c.stopService) {
            const Answer stopped = runToEnd({QStringLiteral("--stop-service")}, stub.env);
            EXPECT_EQ(stopped.out, QStringLiteral("run: the local cloud service at %1 has stopped\n").arg(address));
        } else {
            ::kill(pid_t(standIn.pid), SIGUSR1);
        }
        ASSERT_TRUE(waitFor([&] { return commandLine(standIn.pid) == "sleep 600 "; }));
        if (!c.stopService) {
            EXPECT_EQ(orvanta::test::readFile(stub.pidFile()),
                      QStringLiteral("%1 %2 program\n").arg(standIn.pid).arg(address).toUtf8());
        }

        ASSERT_TRUE(release(stub.pipe));
        ASSERT_TRUE(run.finish());
        EXPECT_EQ(run.exitCode(), 0) << run.errors().toStdString();
        EXPECT_TRUE(isAlive(standIn)) << "the run signalled the process that has its service's id";
        EXPECT_FALSE(run.out().contains(QStringLiteral("keeps running"))) << run.out().toStdString();
        if (isAlive(standIn) && commandLine(standIn.pid) == "sleep 600 ")
            ::kill(pid_t(standIn.pid), SIGKILL);
    }
}

namespace {

// Loops of this many 50 ms sleeps in a fake command stay under the tests'
// bound.
constexpr int kGateRounds = kStartMs / 50;

// A fake command's lines that wait until the file is there (or the bound).
QByteArray waitUntilThere(const QString& file)
{
    return "i=0\n"
           "while [ ! -e '" + QFile::encodeName(file) + "' ] && [ $i -lt " + QByteArray::number(kGateRounds)
           + " ]; do sleep 0.05; i=$((i + 1)); done";
}

// A command in front of the real one (its folder goes first in PATH): a call
// whose arguments hold the text given marks that it came there and waits
// until go(), then does the real command's work. A signal meanwhile ends it
// undone, as Ctrl+C ends a command the run waits for.
class PausedCommand
{
public:
    PausedCommand(const char* command, const char* text)
    {
        const QString real = QStandardPaths::findExecutable(QLatin1String(command));
        m_made = !real.isEmpty() &&
                 writeExecutable(m_dir.filePath(QLatin1String(command)),
                                 "#!/bin/sh\n"
                                 "case \"$*\" in *'" + QByteArray(text) + "'*)\n"
                                 ": >'" + QFile::encodeName(reachedFile()) + "'\n"
                                 + waitUntilThere(gateFile()) + ";;\n"
                                 "esac\n"
                                 "exec '" + QFile::encodeName(real) + "' \"$@\"\n");
    }
    bool made() const { return m_made; }
    QString dir() const { return m_dir.path(); }
    bool reached() const { return QFile::exists(reachedFile()); }
    bool go() const { return QFile(gateFile()).open(QIODevice::WriteOnly); }

private:
    QString reachedFile() const { return m_dir.filePath(QStringLiteral("reached")); }
    QString gateFile() const { return m_dir.filePath(QStringLiteral("gate")); }

    QTemporaryDir m_dir;
    bool m_made = false;
};

// Kills what a failed case left running that no signal of the run ends.
struct KillAtEnd
{
    QList<Process> processes;
    ~KillAtEnd()
    {
        for (const Process& process : processes) {
            if (isAlive(process))
                ::kill(pid_t(process.pid), SIGKILL);
        }
    }
};

QStringList entriesIn(const QString& folder, const QString& pattern)
{
    return QDir(folder).entryList({pattern}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// Ctrl+C (or a signal to the run alone) while the run writes a file beside
// its place, to move it there whole, leaves no such file: not the service's
// listing (service.pid.new), not the registry file's copy (.registry.ini.*).
TEST(RunScriptEnd, SignalLeavesNoFileBesideItsPlace)
{
    const int port = freePort();
    ASSERT_GT(port, 0);
    const struct
    {
        const char* name;
        const char* command; // paused while the run writes the file
        const char* text;    // in the paused call's arguments
        int signal;
        bool ctrlC;          // to the run's process group, else to the run alone
    } cases[] = {
        {"Ctrl+C at the service's listing", "mv", "service.pid.new", SIGINT, true},
        {"Ctrl+C during the registry's rewrite", "awk", ".registry.ini.", SIGINT, true},
        {"SIGTERM during the registry's rewrite", "awk", ".registry.ini.", SIGTERM, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StubHome stub(port);
        ASSERT_TRUE(stub.made);
        PausedCommand paused(c.command, c.text);
        ASSERT_TRUE(paused.made());
        QProcessEnvironment env = stub.env;
        env.insert("PATH", paused.dir() + QLatin1Char(':') + env.value("PATH"));
        ScriptRun run(QStringList(), env);
        ASSERT_TRUE(waitFor([&] { return paused.reached(); })) << run.errors().toStdString();

        if (c.ctrlC) {
            run.pressCtrlC();
        } else {
            // The run takes the signal once the command it waits for is done.
            ::kill(pid_t(run.pid()), c.signal);
            ASSERT_TRUE(paused.go());
        }
        ASSERT_TRUE(run.finish());
        EXPECT_EQ(run.exitCode(), 128 + c.signal) << run.errors().toStdString();
        EXPECT_EQ(entriesIn(stub.state(), QStringLiteral("*.new")).join(' ').toStdString(), "");
        EXPECT_EQ(entriesIn(QFileInfo(registryIn(stub.home.path())).path(), QStringLiteral(".registry.ini.*"))
                      .join(' ')
                      .toStdString(),
                  "");
        EXPECT_FALSE(QFile::exists(stub.pidFile()));
        EXPECT_TRUE(servicesOn(stub.state()).isEmpty());
        EXPECT_TRUE(stub.build.programRuns().isEmpty()) << "the program started";
    }
}

// A second run started while a first one builds in the same build folder
// waits for that build, saying so in one line, and runs no build of its
// own beside it: the folder keeps one build and its log. Once that build
// went through the second run goes on to the program, as a run of what is
// built does; after a build that failed it builds itself. Ctrl+C during the
// wait ends it at once, leaving the first run's build alone.
TEST(RunScriptBuild, SecondRunWaitsForTheBuildUnderWay)
{
    const int port = freePort();
    ASSERT_GT(port, 0);
    const struct
    {
        const char* name;
        int buildExit;     // of the fake build
        bool secondBuilt;  // the second run with ORVANTA_RUN_BUILT=1
        bool ctrlC;        // to the second run during its wait
        int secondCalls;   // of cmake by the second run
        int programs;      // started by both runs
    } cases[] = {
        {"the build goes through", 0, false, false, 0, 2},
        {"a run of what is built", 0, true, false, 0, 2},
        {"Ctrl+C during the wait", 0, false, true, 0, 1},
        {"the build fails", 1, false, false, 2, 0},
    };
    const QString oneBuild = QStringLiteral("[1/2] first step\n[2/2] last step\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StubHome stub(port);
        ASSERT_TRUE(stub.made);
        // A cmake whose build prints a step, waits for the gate, prints the
        // last step and ends with FAKE_BUILD_EXIT; each call is noted with
        // the run that made it.
        QTemporaryDir fakes;
        const QString calls = fakes.filePath(QStringLiteral("calls"));
        const QString gate = fakes.filePath(QStringLiteral("gate"));
        ASSERT_TRUE(writeExecutable(
            fakes.filePath(QStringLiteral("cmake")),
            "#!/bin/sh\n"
            "echo \"$FAKE_RUN $1\" >>'" + QFile::encodeName(calls) + "'\n"
            "case \"$1\" in --build)\n"
            "  echo '[1/2] first step'\n"
            + waitUntilThere(gate) + "\n"
            "  echo '[2/2] last step'\n"
            "  exit \"$FAKE_BUILD_EXIT\";;\n"
            "esac\n"));
        const auto callsOf = [&](const QString& run) {
            return QString::fromLocal8Bit(orvanta::test::readFile(calls))
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                .filter(QRegularExpression(QStringLiteral("^%1 ").arg(run)));
        };
        QProcessEnvironment env = stub.env;
        env.remove("ORVANTA_RUN_BUILT");
        env.insert("PATH", fakes.path() + QLatin1Char(':') + env.value("PATH"));
        env.insert("FAKE_BUILD_EXIT", QString::number(c.buildExit));
        env.insert("FAKE_RUN", QStringLiteral("first"));
        ScriptRun first(QStringList(), env);
        ASSERT_TRUE(waitFor([&] { return callsOf(QStringLiteral("first")).contains(QStringLiteral("first --build")); }))
            << first.errors().toStdString();

        env.insert("FAKE_RUN", QStringLiteral("second"));
        if (c.secondBuilt)
            env.insert("ORVANTA_RUN_BUILT", "1");
        ScriptRun second(QStringList(), env);
        const QString waiting = QStringLiteral("run: another scripts/run (process %1) is building in %2; waiting for "
                                               "its build to end\n")
                                    .arg(first.pid())
                                    .arg(stub.build.dir());
        ASSERT_TRUE(second.waitForErrorLine(waiting)) << second.errors().toStdString();
        EXPECT_TRUE(callsOf(QStringLiteral("second")).isEmpty());
        EXPECT_TRUE(stub.build.programRuns().isEmpty()) << "a program started during the build";
        if (c.ctrlC) {
            const QList<Process> started = descendants(second.pid());
            second.pressCtrlC();
            ASSERT_TRUE(second.finish());
            EXPECT_EQ(second.exitCode(), 130);
            for (const Process& process : started)
                EXPECT_FALSE(isAlive(process)) << "left running: " << process.command.toStdString();
        }
        ASSERT_TRUE(QFile(gate).open(QIODevice::WriteOnly));
        ASSERT_TRUE(first.finish());
        EXPECT_EQ(first.exitCode(), c.buildExit ? 1 : 0) << first.errors().toStdString();
        if (!c.ctrlC) {
            ASSERT_TRUE(second.finish());
            EXPECT_EQ(second.exitCode(), c.buildExit ? 1 : 0) << second.errors().toStdString();
        }
        EXPECT_EQ(second.errors().count(waiting), 1) << second.errors().toStdString();
        EXPECT_EQ(callsOf(QStringLiteral("first")).size(), 2);
        EXPECT_EQ(callsOf(QStringLiteral("second")).size(), c.secondCalls);
        if (c.buildExit == 0) {
            EXPECT_EQ(QString::fromLocal8Bit(orvanta::test::readFile(stub.build.dir() + QStringLiteral("/build.log"))),
                      oneBuild);
        }
        EXPECT_EQ(stub.build.programRuns().size(), c.programs);
    }
}

// At its end the run waits for the program (which saves its project on
// SIGTERM) and then for its service. Past a few seconds it says which it
// waits for, in one line; a further Ctrl+C then stops the run's service at
// once, never the program (it says that it still waits for it, and how to
// end it), nor a service --service-only took over.
TEST(RunScriptEnd, SaysWhatItsEndWaitsForAndCtrlCStopsTheService)
{
    const int port = freePort();
    ASSERT_GT(port, 0);
    const QString programLine =
        QStringLiteral("run: waiting for the program (process %1) to end: it saves its project first");
    const QString stillWaiting = QStringLiteral("run: still waiting for the program (process %1) to end; it is never "
                                                "killed (kill -KILL %1 ends it without saving)\n");
    const struct
    {
        const char* name;
        bool programSaves; // a long save: the program ends once let, not by the run's signal
        bool takenOver;    // by --service-only
        QString line;      // %1: the program's process, %2: the service's
    } cases[] = {
        {"the program saves", true, false,
         programLine + QStringLiteral("; Ctrl+C again stops the local cloud service meanwhile\n")},
        {"the service stops slowly", false, false,
         QStringLiteral("run: waiting for the local cloud service (process %2) to stop; Ctrl+C stops it at once\n")},
        {"the program saves, the service taken over", true, true, programLine + QLatin1Char('\n')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StubHome stub(port);
        ASSERT_TRUE(stub.made);
        QProcessEnvironment env = stub.env;
        env.insert("ORVANTA_RUN_END_NOTICE_SECONDS", "1");
        env.insert("STUB_PROGRAM_WAIT", stub.pipe);
        if (c.programSaves)
            env.insert("STUB_PROGRAM_SAVING", "1");
        // A service taken over stops when --stop-service asks.
        if (!c.takenOver)
            env.insert("STUB_SERVICE_STOPS_SLOWLY", "1");
        KillAtEnd leftovers;
        ScriptRun run(QStringList(), env);
        ASSERT_TRUE(waitFor([&] { return !stub.build.programRuns().isEmpty(); })) << run.errors().toStdString();
        const QList<Process> services = servicesOn(stub.state());
        ASSERT_EQ(services.size(), 1);
        const Process service = services.first();
        QList<Process> programs;
        for (const Process& process : descendants(run.pid())) {
            if (process.command.contains("/bin/orvanta "))
                programs.append(process);
        }
        ASSERT_EQ(programs.size(), 1);
        const Process program = programs.first();
        leftovers.processes = {program};
        if (c.takenOver) {
            const Answer takeOver = runToEnd({QStringLiteral("--service-only")}, stub.env);
            ASSERT_EQ(takeOver.exitCode, 0) << takeOver.err.toStdString();
        } else {
            leftovers.processes.append(service);
        }

        if (c.programSaves) {
            run.pressCtrlC();
        } else {
            ASSERT_TRUE(release(stub.pipe));
        }
        const QString line = QString(c.line)
                                 .replace(QStringLiteral("%1"), QString::number(program.pid))
                                 .replace(QStringLiteral("%2"), QString::number(service.pid));
        ASSERT_TRUE(run.waitForErrorLine(line)) << run.errors().toStdString();
        run.pressCtrlC();
        if (c.programSaves) {
            ASSERT_TRUE(run.waitForErrorLine(stillWaiting.arg(program.pid))) << run.errors().toStdString();
            EXPECT_TRUE(isAlive(program)) << "the program was killed";
            EXPECT_EQ(isAlive(service), c.takenOver);
            ASSERT_TRUE(release(stub.pipe));
        }
        ASSERT_TRUE(run.finish());
        EXPECT_EQ(run.exitCode(), c.programSaves ? 130 : 0) << run.errors().toStdString();
        EXPECT_EQ(run.errors().count(line), 1) << run.errors().toStdString();
        EXPECT_FALSE(isAlive(program));
        EXPECT_EQ(isAlive(service), c.takenOver);
        EXPECT_EQ(QFile::exists(stub.pidFile()), c.takenOver);
    }
}
