// The stand-alone program through the shared library, each start in a
// process of its own: the window, both ways in (RunZuApp and the
// application interface), the single-instance guard (per user, also one left
// behind by a crash), the start without a display or a runtime folder, the
// log-in page painted before the audio driver starts, the box shown when no
// audio driver loads, the end through termination signals, a run under a
// file size limit and the launcher's own options.
#include "app/zusingleapplication.h"
#include "support/testenv.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <sys/ipc.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <unistd.h>

namespace {

constexpr int kStartMs = 30000;
const QString kWindowLine = QStringLiteral("window: Orvanta 1024x730");
const QString kFailedBox = QStringLiteral(
    "box: Failed|Orvanta could not load an LUMO audio driver. Please make sure that an "
    "audio device is connected. The software will be closed now.\\rIf you still can not run "
    "the software, please get in contact with the support group.");

enum class Module { Probe, Shipped };
enum class Driver { Running, None, Manual, AsShipped };

// Without the quit hook the program runs until it is told to end.
constexpr int kNoQuit = 0;
constexpr int kExitNoDisplay = 1;
const QString kOrganisation = QStringLiteral("Tarvik");
const QString kApplication = QStringLiteral("Orvanta");

using Adjust = std::function<void(QProcessEnvironment&)>;

// A process whose files may grow to the limit (0: no limit of its own), with
// SIGXFSZ at its default, as `prlimit --fsize` starts one from a shell.
class LimitedProcess : public QProcess
{
public:
    rlim_t fileSizeLimit = 0;

protected:
    void setupChildProcess() override
    {
        if (fileSizeLimit == 0)
            return;
        ::signal(SIGXFSZ, SIG_DFL);
        rlimit limit {};
        if (::getrlimit(RLIMIT_FSIZE, &limit) == 0) {
            limit.rlim_cur = fileSizeLimit;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
    }
};

// One launcher process; stdout holds the hooks' report lines.
class Launch
{
public:
    Launch(Module module, Driver driver, int quitMs, const QStringList& options = {}, int exitCode = 0,
           const Adjust& adjust = {}, rlim_t fileSizeLimit = 0)
    {
        m_process.fileSizeLimit = fileSizeLimit;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (driver == Driver::Running)
            env.insert("ORVANTA_TEST_DRIVER", "running");
        else if (driver == Driver::None)
            env.insert("ORVANTA_TEST_DRIVER", "none");
        else if (driver == Driver::Manual)
            env.insert("ORVANTA_TEST_DRIVER", "manual");
        env.insert("ORVANTA_HOOK_QUIT_MS", QString::number(quitMs));
        env.insert("ORVANTA_HOOK_EXIT_CODE", QString::number(exitCode));
        if (adjust)
            adjust(env);
        m_process.setProcessEnvironment(env);
        m_process.start(module == Module::Probe ? ORVANTA_PROBE_LAUNCHER : ORVANTA_LAUNCHER,
                        QStringList{QStringLiteral("--orvanta-hooks=" ORVANTA_LAUNCHER_HOOKS)} + options);
    }
    ~Launch()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    bool waitForLine(const QString& line, int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (!lines().contains(line) && clock.elapsed() < ms &&
               m_process.state() != QProcess::NotRunning)
            m_process.waitForReadyRead(100);
        return lines().contains(line);
    }
    // Ended on its own, not by a signal.
    bool finish(int ms)
    {
        const bool finished = m_process.waitForFinished(ms);
        lines();
        m_stderr += QString::fromLocal8Bit(m_process.readAllStandardError());
        return finished && m_process.exitStatus() == QProcess::NormalExit;
    }
    QStringList lines()
    {
        m_stdout += QString::fromLocal8Bit(m_process.readAllStandardOutput());
        return m_stdout.split('\n', Qt::SkipEmptyParts);
    }
    int exitCode() const { return m_process.exitCode(); }
    qint64 processId() const { return m_process.processId(); }
    void sendSignal(int signal) { ::kill(pid_t(m_process.processId()), signal); }
    QString errors() const { return m_stderr; }

private:
    LimitedProcess m_process;
    QString m_stdout;
    QString m_stderr;
};

QString guardFile()
{
    return ZuSingleApplication::guardFile(kOrganisation, kApplication);
}

// Shared-memory segments the process made.
int segmentsMadeBy(qint64 pid)
{
    shmid_ds info {};
    const int highest = shmctl(0, SHM_INFO, reinterpret_cast<shmid_ds*>(&info));
    int count = 0;
    for (int index = 0; index <= highest; ++index) {
        shmid_ds segment {};
        if (shmctl(index, SHM_STAT, &segment) >= 0 && segment.shm_cpid == pid)
            ++count;
    }
    return count;
}

QStringList sharedMemoryFiles()
{
    return QDir(QStringLiteral("/dev/shm")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
}

QString settingsFile()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, kOrganisation, kApplication).fileName();
}

QString savedDriver()
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tarvik"),
                       QStringLiteral("Orvanta"));
    return settings.value(QStringLiteral("audio/driver")).toString();
}

// The probe module's report of the start (ORVANTA_TEST_WATCH_START).
void watchStart(QProcessEnvironment& env)
{
    env.insert("ORVANTA_TEST_WATCH_START", "1");
}

QString paintedLine(const QString& user, const QString& figures)
{
    return QStringLiteral("log-in page painted: user \"%1\", %2").arg(user, figures);
}

// The launcher alone, for its own options.
struct Answer
{
    int exitCode = -1;
    QString out;
    QString err;
};
Answer runLauncher(const QStringList& arguments)
{
    QProcess process;
    process.start(ORVANTA_LAUNCHER, arguments);
    Answer answer;
    if (!process.waitForFinished(kStartMs) || process.exitStatus() != QProcess::NormalExit)
        return answer;
    answer.exitCode = process.exitCode();
    answer.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    answer.err = QString::fromLocal8Bit(process.readAllStandardError());
    return answer;
}

} // namespace

TEST(Launcher, ShowsTheWindowAndQuitsCleanly)
{
    Launch launch(Module::Probe, Driver::Running, 1500);
    ASSERT_TRUE(launch.finish(kStartMs)) << launch.errors().toStdString();
    EXPECT_EQ(launch.exitCode(), 0) << launch.errors().toStdString();
    const QStringList lines = launch.lines();
    EXPECT_TRUE(lines.contains(kWindowLine)) << lines.join("\n").toStdString();
    EXPECT_TRUE(lines.contains("quit"));
    EXPECT_FALSE(lines.join("\n").contains("box:")) << lines.join("\n").toStdString();
}

// The launcher's other way in: the application interface's init, run and
// exit, then its destruction; the program's exit code comes back from run.
TEST(Launcher, RunsThroughTheApplicationInterface)
{
    constexpr int kExitCode = 7;
    Launch launch(Module::Shipped, Driver::AsShipped, 1500, {QStringLiteral("--orvanta-app-interface")},
                  kExitCode);
    ASSERT_TRUE(launch.finish(kStartMs)) << launch.errors().toStdString();
    EXPECT_EQ(launch.exitCode(), kExitCode) << launch.errors().toStdString();
    const QStringList lines = launch.lines();
    EXPECT_TRUE(lines.contains(kWindowLine)) << lines.join("\n").toStdString();
    EXPECT_TRUE(lines.contains("quit"));
    EXPECT_TRUE(lines.filter("box:").isEmpty()) << lines.join("\n").toStdString();
}

TEST(Launcher, WithoutDriverShowsFailedBoxAndEndsWithZero)
{
    // The driver is looked for once the log-in page is on the screen; the
    // box follows it.
    Launch launch(Module::Probe, Driver::None, 20000, {}, 0, &watchStart);
    ASSERT_TRUE(launch.finish(kStartMs)) << launch.errors().toStdString();
    EXPECT_EQ(launch.exitCode(), 0);
    const QStringList lines = launch.lines();
    const std::string shown = lines.join("\n").toStdString();
    EXPECT_EQ(lines.filter("box:"), QStringList{kFailedBox}) << shown;
    const int painted = lines.indexOf(paintedLine(QString(), QStringLiteral("pauses none, driver starts 0")));
    ASSERT_GE(painted, 0) << shown;
    EXPECT_LT(painted, lines.indexOf(kFailedBox)) << shown;
    EXPECT_FALSE(lines.contains("quit")) << "it ended on its own, without the quit hook";
}

// The low-latency driver opens, with its settle pauses, only after the
// log-in page has been painted: logged out, and with a remembered log-in
// whose user name the page shows.
TEST(Launcher, PaintsTheLogInPageBeforeTheDriverStarts)
{
    struct Case
    {
        const char* name;
        QString rememberedUser;
    };
    const Case cases[] = {
        {"logged out", QString()},
        {"remembered log-in", QStringLiteral("remembered")},
    };
    const QString running = QStringLiteral("driver running: Manual, pauses 50 50 50 50, driver starts 1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(settingsFile());
        if (!c.rememberedUser.isEmpty()) {
            QSettings settings(settingsFile(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("credentials/saved"), QStringLiteral("true"));
            settings.setValue(QStringLiteral("credentials/userName"), c.rememberedUser);
        }
        Launch launch(Module::Probe, Driver::Manual, kNoQuit, {}, 0, &watchStart);
        ASSERT_TRUE(launch.waitForLine(running, kStartMs)) << launch.lines().join("\n").toStdString()
                                                           << launch.errors().toStdString();
        const QStringList lines = launch.lines();
        const int painted = lines.indexOf(paintedLine(c.rememberedUser, QStringLiteral("pauses none, driver starts 0")));
        EXPECT_GE(painted, 0) << lines.join("\n").toStdString();
        EXPECT_LT(painted, lines.indexOf(running)) << lines.join("\n").toStdString();
        EXPECT_TRUE(lines.filter("box:").isEmpty()) << lines.join("\n").toStdString();

        launch.sendSignal(SIGTERM);
        ASSERT_TRUE(launch.finish(kStartMs)) << launch.errors().toStdString();
        EXPECT_EQ(launch.exitCode(), 0) << launch.errors().toStdString();
        EXPECT_EQ(savedDriver(), QStringLiteral("Manual"));
    }
    QFile::remove(settingsFile());
}

TEST(Launcher, ShippedModuleOpensItsWindowWithoutASoundCard)
{
    // The software driver is always listed, so a machine without a sound
    // card still gets the window, and the choice is saved at the end.
    Launch launch(Module::Shipped, Driver::AsShipped, 1500);
    ASSERT_TRUE(launch.finish(kStartMs)) << launch.errors().toStdString();
    EXPECT_EQ(launch.exitCode(), 0);
    const QStringList lines = launch.lines();
    EXPECT_TRUE(lines.contains(kWindowLine)) << lines.join("\n").toStdString();
    EXPECT_TRUE(lines.filter("box:").isEmpty()) << lines.join("\n").toStdString();
    EXPECT_FALSE(savedDriver().isEmpty());
}

TEST(Launcher, SecondInstanceEndsAtOnceWhileFirstRuns)
{
    Launch first(Module::Probe, Driver::Running, kNoQuit);
    ASSERT_TRUE(first.waitForLine(kWindowLine, kStartMs)) << first.errors().toStdString();

    Launch second(Module::Probe, Driver::Running, kNoQuit);
    ASSERT_TRUE(second.finish(kStartMs));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.lines().isEmpty()) << "no window, no box";
    EXPECT_TRUE(second.errors().contains("Orvanta is already running."))
        << second.errors().toStdString();

    first.sendSignal(SIGTERM);
    ASSERT_TRUE(first.finish(kStartMs));
    EXPECT_EQ(first.exitCode(), 0);

    Launch third(Module::Probe, Driver::Running, 1000);
    ASSERT_TRUE(third.finish(kStartMs));
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_TRUE(third.lines().contains(kWindowLine)) << "the guard is free again";
}

TEST(Launcher, GuardOfCrashedInstanceDoesNotBlock)
{
    // The system lets go of the lock of a killed process; its file stays.
    {
        Launch crashed(Module::Probe, Driver::Running, kNoQuit);
        ASSERT_TRUE(crashed.waitForLine(kWindowLine, kStartMs)) << crashed.errors().toStdString();
        EXPECT_TRUE(QFile::exists(guardFile()));
        crashed.sendSignal(SIGKILL);
        ASSERT_FALSE(crashed.finish(kStartMs)) << "killed, not ended";
        EXPECT_EQ(segmentsMadeBy(crashed.processId()), 0);
    }
    ASSERT_TRUE(QFile::exists(guardFile()));

    Launch launch(Module::Probe, Driver::Running, 1000);
    ASSERT_TRUE(launch.finish(kStartMs)) << launch.errors().toStdString();
    EXPECT_EQ(launch.exitCode(), 0);
    EXPECT_TRUE(launch.lines().contains(kWindowLine)) << launch.errors().toStdString();
    EXPECT_FALSE(launch.errors().contains("already running"));
    EXPECT_FALSE(QFile::exists(guardFile())) << "an instance that ends removes its guard";
}

TEST(Launcher, GuardIsPerUser)
{
    // The guard lives in the user's runtime folder: another user (here a
    // process with a runtime folder of its own) starts while the first runs.
    EXPECT_TRUE(guardFile().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/"))
        << guardFile().toStdString();
    Launch first(Module::Probe, Driver::Running, kNoQuit);
    ASSERT_TRUE(first.waitForLine(kWindowLine, kStartMs)) << first.errors().toStdString();

    QTemporaryDir otherUser;
    ASSERT_TRUE(QFile::setPermissions(otherUser.path(), QFileDevice::ReadOwner |
                                                             QFileDevice::WriteOwner |
                                                             QFileDevice::ExeOwner));
    Launch other(Module::Probe, Driver::Running, kNoQuit, {}, 0, [&](QProcessEnvironment& env) {
        env.insert("XDG_RUNTIME_DIR", otherUser.path());
    });
    EXPECT_TRUE(other.waitForLine(kWindowLine, kStartMs)) << other.errors().toStdString();
    EXPECT_TRUE(QFile::exists(otherUser.filePath(QFileInfo(guardFile()).fileName())));

    for (Launch* launch : {&other, &first}) {
        launch->sendSignal(SIGTERM);
        ASSERT_TRUE(launch->finish(kStartMs));
        EXPECT_EQ(launch->exitCode(), 0);
    }
}

// The guard keys on the settings home too: programs of two homes share one
// runtime folder (as two users' programs do on one desktop session), while
// the same home, however its path is spelled, still has one program.
TEST(Launcher, GuardKeysOnTheSettingsHome)
{
    Launch first(Module::Probe, Driver::Running, kNoQuit);
    ASSERT_TRUE(first.waitForLine(kWindowLine, kStartMs)) << first.errors().toStdString();

    QTemporaryDir folders;
    ASSERT_TRUE(folders.isValid());
    const QString otherHome = folders.filePath(QStringLiteral("other"));
    const QString linkedHome = folders.filePath(QStringLiteral("linked"));
    // Its registry file picks the loopback MIDI ports.
    orvanta::test::newUserEnvironment(otherHome, QByteArray());
    ASSERT_TRUE(QFile::link(QDir::homePath(), linkedHome));
    const struct
    {
        const char* name;
        QString home;
        bool runs;
    } cases[] = {
        {"another home", otherHome, true},
        {"the same home through a link", linkedHome, false},
        {"the same home", QDir::homePath(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the home moves: the runtime folder stays the first program's.
        Launch second(Module::Probe, Driver::Running, kNoQuit, {}, 0, [&](QProcessEnvironment& env) {
            env.insert("HOME", c.home);
            for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
                env.remove(name);
        });
        if (c.runs) {
            EXPECT_TRUE(second.waitForLine(kWindowLine, kStartMs)) << second.errors().toStdString();
            EXPECT_FALSE(second.errors().contains("already running")) << second.errors().toStdString();
            second.sendSignal(SIGTERM);
        }
        ASSERT_TRUE(second.finish(kStartMs)) << second.errors().toStdString();
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_EQ(second.errors().contains("Orvanta is already running."), !c.runs) << second.errors().toStdString();
    }
    EXPECT_TRUE(QFile::exists(guardFile())) << "the first program keeps its guard";

    first.sendSignal(SIGTERM);
    ASSERT_TRUE(first.finish(kStartMs));
    EXPECT_EQ(first.exitCode(), 0);
}

TEST(Launcher, WithoutDisplaySaysHowToRunItAndLeavesNothing)
{
    const QStringList sharedBefore = sharedMemoryFiles();
    const QStringList runtimeBefore = QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    Launch launch(Module::Shipped, Driver::AsShipped, kNoQuit, {}, 0, [](QProcessEnvironment& env) {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(name);
    });
    ASSERT_TRUE(launch.finish(kStartMs)) << "ended on its own, not aborted: " << launch.errors().toStdString();
    EXPECT_EQ(launch.exitCode(), kExitNoDisplay);
    const QString errors = launch.errors();
    EXPECT_TRUE(errors.contains("no display found")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("scripts/run")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("QT_QPA_PLATFORM=offscreen")) << errors.toStdString();
    EXPECT_TRUE(launch.lines().isEmpty());

    EXPECT_EQ(segmentsMadeBy(launch.processId()), 0);
    EXPECT_EQ(sharedMemoryFiles(), sharedBefore);
    EXPECT_EQ(QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              runtimeBefore);
}

TEST(Launcher, StartsQuietlyWithoutRuntimeFolder)
{
    // Without XDG_RUNTIME_DIR the user's cache holds the guard, and Qt is
    // not left to warn about the missing folder.
    const QString cacheFolder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)).filePath("Tarvik/Orvanta");
    Launch launch(Module::Probe, Driver::Running, kNoQuit, {}, 0,
                  [](QProcessEnvironment& env) { env.remove("XDG_RUNTIME_DIR"); });
    ASSERT_TRUE(launch.waitForLine(kWindowLine, kStartMs)) << launch.errors().toStdString();
    const QString guard = cacheFolder + QLatin1Char('/') + QFileInfo(guardFile()).fileName();
    EXPECT_TRUE(QFile::exists(guard));
    EXPECT_EQ(int(QFile::permissions(cacheFolder)) & 0x0077, 0) << "the owner's alone";
    launch.sendSignal(SIGTERM);
    ASSERT_TRUE(launch.finish(kStartMs));
    EXPECT_EQ(launch.exitCode(), 0);
    EXPECT_EQ(launch.errors(), QString()) << "a start that works prints nothing";
    EXPECT_FALSE(QFile::exists(guard));
}

TEST(Launcher, TerminationSignalsEndItAsClosingTheWindowDoes)
{
    // Settings saved and the driver closed, through the event loop: the
    // process ends normally with the window's exit code.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        QFile::remove(QSettings(QSettings::IniFormat, QSettings::UserScope,
                                QStringLiteral("Tarvik"), QStringLiteral("Orvanta"))
                          .fileName());
        ASSERT_TRUE(savedDriver().isEmpty());
        Launch launch(Module::Shipped, Driver::AsShipped, kNoQuit);
        ASSERT_TRUE(launch.waitForLine(kWindowLine, kStartMs)) << launch.errors().toStdString();
        launch.sendSignal(signal);
        ASSERT_TRUE(launch.finish(kStartMs)) << launch.errors().toStdString();
        EXPECT_EQ(launch.exitCode(), 0) << launch.errors().toStdString();
        EXPECT_FALSE(savedDriver().isEmpty());
        // A signal never waits on a box.
        EXPECT_TRUE(launch.lines().filter(QStringLiteral("box:")).isEmpty()) << launch.lines().join('\n').toStdString();
    }
}

// Under a file size limit the program is not killed by SIGXFSZ: a write
// over the limit fails as on a full disk ("File too large"). It starts and
// runs on, the settings it cannot write keep their old file, and a
// termination signal ends it normally with the open project's failure line.
TEST(Launcher, UnderAFileSizeLimitItRunsOnAndEndsWithItsFailureLine)
{
    // Below the size of any file the program writes.
    constexpr rlim_t kLimit = 64;
    const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
    // Settings larger than the limit: no save of them goes through.
    QFile::remove(settingsFile());
    {
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("test/padding"), QString(int(2 * kLimit), QLatin1Char('x')));
    }
    QFile file(settingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray settingsBefore = file.readAll();
    file.close();
    QTemporaryDir folder;
    const QString project = folder.filePath(QStringLiteral("edited.mediaprj"));
    Launch launch(Module::Probe, Driver::Running, kNoQuit, {}, 0,
                  [&](QProcessEnvironment& env) { env.insert("ORVANTA_TEST_EDITED_PROJECT", project); }, kLimit);
    ASSERT_TRUE(launch.waitForLine(QStringLiteral("project edited: ") + project, kStartMs))
        << launch.lines().join('\n').toStdString();
    ASSERT_TRUE(launch.waitForLine(kWindowLine, kStartMs)) << launch.lines().join('\n').toStdString();
    launch.sendSignal(SIGTERM);
    ASSERT_TRUE(launch.finish(kStartMs)) << "ended by a signal: " << launch.errors().toStdString();
    EXPECT_EQ(launch.exitCode(), 0) << launch.errors().toStdString();
    const QString errors = launch.errors();
    EXPECT_TRUE(errors.contains(QStringLiteral("Orvanta: Project could not be saved."))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(tooLarge)) << errors.toStdString();
    EXPECT_FALSE(QFile::exists(project));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), settingsBefore) << "the old settings file is kept";
    file.close();
    const QDir settingsFolder = QFileInfo(settingsFile()).dir();
    EXPECT_EQ(settingsFolder.entryList({QStringLiteral("Orvanta.ini*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Orvanta.ini")})
        << "nothing left beside the settings";
    EXPECT_FALSE(QFile::exists(guardFile())) << "the guard went as at any end";
    QFile::remove(settingsFile());
}

TEST(Launcher, AnswersHelpAndVersionWithoutStarting)
{
    struct Case
    {
        const char* option;
        const char* shows;
    };
    const Case cases[] = {
        {"--help", "Usage: orvanta [--help] [--version]"},
        {"-h", "Usage: orvanta [--help] [--version]"},
        {"--version", "Orvanta " ORVANTA_VERSION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        const Answer answer = runLauncher({QString::fromLatin1(c.option)});
        EXPECT_EQ(answer.exitCode, 0) << answer.err.toStdString();
        EXPECT_TRUE(answer.out.startsWith(QLatin1String(c.shows))) << answer.out.toStdString();
        EXPECT_TRUE(answer.err.isEmpty()) << answer.err.toStdString();
    }
}
