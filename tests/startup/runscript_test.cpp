// scripts/run on what this build made, without a display: the program on
// a virtual screen beside the local cloud service. A second run uses the
// service the first started; a signal to the first, or the program's own
// end, stops everything the run started. A service another user keeps on
// the address is used without an account of its own, and the service's log
// keeps the earlier runs. The build step asks only for the program's
// targets, with the job limit, and says what runs while nothing moves.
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

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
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

bool isAlive(const Process& process)
{
    const QList<QByteArray> fields = statFields(process.pid);
    return fields.size() > kStartField && fields.at(kStartField) == process.started;
}

QString serviceState()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Tarvik/Orvanta/cloud-service"));
}

int servicesOnState()
{
    int count = 0;
    const QByteArray state = QFile::encodeName(serviceState());
    for (const Process& process : processes()) {
        if (process.command.contains("orvanta-cloud-service") && process.command.contains("--state-dir " + state))
            ++count;
    }
    return count;
}

// One scripts/run of this build, without a display, with the launcher
// hooks reporting the window.
class ScriptRun
{
public:
    // quitFile: the program quits once it exists.
    ScriptRun(int port, int quitMs, int exitCode = 0, const QString& quitFile = QString())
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
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral("bash"),
                        {orvanta::test::sourceDir() + QStringLiteral("/scripts/run"),
                         QStringLiteral("--orvanta-hooks=" ORVANTA_LAUNCHER_HOOKS)});
    }
    ~ScriptRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(kStartMs);
        }
    }

    bool waitForWindow()
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_out.contains(kWindowLine) && clock.elapsed() < kStartMs &&
               m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(100);
            m_out += QString::fromLocal8Bit(m_process.readAllStandardOutput());
        }
        return m_out.contains(kWindowLine);
    }
    // Whether it ended on its own (not killed) in time.
    bool finish()
    {
        const bool finished = m_process.waitForFinished(kStartMs);
        m_out += QString::fromLocal8Bit(m_process.readAllStandardOutput());
        m_err += QString::fromLocal8Bit(m_process.readAllStandardError());
        return finished && m_process.exitStatus() == QProcess::NormalExit;
    }
    qint64 pid() const { return m_process.processId(); }
    int exitCode() const { return m_process.exitCode(); }
    QString out() const { return m_out; }
    QString errors() const { return m_err; }

private:
    QProcess m_process;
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

// A cmake in front of the real one that writes its arguments, a line a
// call, and fails the build step, so scripts/run stops after asking.
class FakeCmake
{
public:
    FakeCmake()
    {
        m_log = m_dir.filePath(QStringLiteral("calls"));
        QFile script(m_dir.filePath(QStringLiteral("cmake")));
        if (!script.open(QIODevice::WriteOnly))
            return;
        script.write("#!/bin/sh\n"
                     "echo \"$*\" >>\"" + QFile::encodeName(m_log) + "\"\n"
                     "case \"$1\" in --build) echo '[1/2] building'; exit 1;; esac\n"
                     "exit 0\n");
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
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
    for (const auto& script : scripts) {
        QFile file(fakes.filePath(script.first));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script.second);
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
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
