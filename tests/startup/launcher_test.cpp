// The stand-alone program through the shared library, each start in a
// process of its own: the window, the single-instance guard (also one left
// behind by a crash) and the box shown when no audio driver loads.
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QSharedMemory>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kStartMs = 30000;
constexpr int kQuickExitMs = 5000;
const QString kWindowLine = QStringLiteral("window: Orvanta 1024x730");
const QString kFailedBox = QStringLiteral(
    "box: Failed|Orvanta could not load an LUMO audio driver. Please make sure that an "
    "audio device is connected. The software will be closed now.\\rIf you still can not run "
    "the software, please get in contact with the support group.");

enum class Module { Probe, Shipped };
enum class Driver { Running, None, AsShipped };

// One launcher process; stdout holds the hooks' report lines.
class Launch
{
public:
    Launch(Module module, Driver driver, int quitMs)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (driver == Driver::Running)
            env.insert("ORVANTA_TEST_DRIVER", "running");
        else if (driver == Driver::None)
            env.insert("ORVANTA_TEST_DRIVER", "none");
        env.insert("ORVANTA_HOOK_QUIT_MS", QString::number(quitMs));
        m_process.setProcessEnvironment(env);
        m_process.start(module == Module::Probe ? ORVANTA_PROBE_LAUNCHER : ORVANTA_LAUNCHER,
                        {QStringLiteral("--orvanta-hooks=" ORVANTA_LAUNCHER_HOOKS)});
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
    QString errors() const { return m_stderr; }

private:
    QProcess m_process;
    QString m_stdout;
    QString m_stderr;
};

// Leaves the guard as an instance that crashed would: created, never detached.
void leaveStaleGuard()
{
    const pid_t child = fork();
    if (child == 0) {
        QSharedMemory guard(QStringLiteral("Orvanta"));
        _exit(guard.create(1) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QSharedMemory probe(QStringLiteral("Orvanta"));
    ASSERT_TRUE(probe.attach()) << "the stale segment is there";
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

TEST(Launcher, WithoutDriverShowsFailedBoxAndEndsWithZero)
{
    Launch launch(Module::Probe, Driver::None, 20000);
    ASSERT_TRUE(launch.finish(kStartMs)) << launch.errors().toStdString();
    EXPECT_EQ(launch.exitCode(), 0);
    const QStringList lines = launch.lines();
    EXPECT_EQ(lines.filter("box:"), QStringList{kFailedBox});
    EXPECT_TRUE(lines.filter("window:").isEmpty());
    EXPECT_FALSE(lines.contains("quit")) << "it ended on its own, without the quit hook";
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
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tarvik"),
                       QStringLiteral("Orvanta"));
    EXPECT_FALSE(settings.value(QStringLiteral("audio/driver")).toString().isEmpty());
}

TEST(Launcher, SecondInstanceEndsAtOnceWhileFirstRuns)
{
    Launch first(Module::Probe, Driver::Running, 8000);
    ASSERT_TRUE(first.waitForLine(kWindowLine, kStartMs)) << first.errors().toStdString();

    Launch second(Module::Probe, Driver::Running, 20000);
    ASSERT_TRUE(second.finish(kQuickExitMs));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.lines().isEmpty()) << "no window, no box";
    EXPECT_TRUE(second.errors().contains("Orvanta is already running."))
        << second.errors().toStdString();

    ASSERT_TRUE(first.finish(kStartMs));
    EXPECT_EQ(first.exitCode(), 0);

    Launch third(Module::Probe, Driver::Running, 1000);
    ASSERT_TRUE(third.finish(kStartMs));
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_TRUE(third.lines().contains(kWindowLine)) << "the guard is free again";
}

TEST(Launcher, GuardLeftByCrashedInstanceDoesNotBlock)
{
    leaveStaleGuard();
    Launch launch(Module::Probe, Driver::Running, 1000);
    ASSERT_TRUE(launch.finish(kStartMs)) << launch.errors().toStdString();
    EXPECT_EQ(launch.exitCode(), 0);
    EXPECT_TRUE(launch.lines().contains(kWindowLine)) << launch.errors().toStdString();
    EXPECT_FALSE(launch.errors().contains("already running"));

    QSharedMemory guard(QStringLiteral("Orvanta"));
    EXPECT_FALSE(guard.attach()) << "the instance that took the guard over removed it";
}
