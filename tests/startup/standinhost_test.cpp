// The plug-in interface through the shared library, driven by the stand-in
// host in a process of its own per scenario. Qt runs without its GLib
// dispatcher there, so only the module's 16 ms pump delivers Qt's events,
// as in a host whose message loop knows nothing of Qt.
#include <gtest/gtest.h>
#include <QProcess>

namespace {

// Milliseconds a whole scenario may take in its host process; a run that goes past it is killed
// and keeps the exit code -1.
constexpr int kHostMs = 60000;

// What one host process left behind. The exit code stays -1 unless the host ended normally, so it
// matches neither the 0 nor the 2 that the tests expect.
struct HostRun
{
    int exitCode = -1;
    QStringList lines;
    QString errors;
};

// Named points the host at the module in ORVANTA_MODULE; Default passes no library option, so the
// host picks the module itself.
enum class Library { Named, Default };

HostRun runHost(const QStringList& arguments, Library library = Library::Named)
{
    QProcess host;
    // setProcessEnvironment() replaces the whole environment, so the variable is added to a copy
    // of this process's own.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_NO_GLIB", "1");
    host.setProcessEnvironment(env);
    const QStringList named{QStringLiteral("--library=" ORVANTA_MODULE)};
    // The library option goes first, so that the caller's options and steps keep their order
    // behind it.
    host.start(ORVANTA_STANDIN_HOST, (library == Library::Named ? named : QStringList()) + arguments);
    HostRun run;
    // A crashed process counts as finished too, which is why the exit status is tested as well.
    // After kill() the second wait lets the process end before its output is read and the QProcess
    // is destroyed.
    if (!host.waitForFinished(kHostMs) || host.exitStatus() != QProcess::NormalExit) {
        host.kill();
        host.waitForFinished();
    } else {
        run.exitCode = host.exitCode();
    }
    // Empty parts are skipped because the newline at the end of the output would otherwise add an
    // entry: "qapp=1\ndone\n" gives two lines, not three. The tests rely on exact line counts.
    run.lines = QString::fromLocal8Bit(host.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    run.errors = QString::fromLocal8Bit(host.readAllStandardError());
    return run;
}

// Number behind "ticks=", which is six characters long: "ticks=31" gives 31. Another line gives
// -1, so it can't pass for a run with no ticks and fails the lower bounds in the tests.
int ticks(const QString& line)
{
    return line.startsWith("ticks=") ? line.mid(6).toInt() : -1;
}

} // namespace

TEST(StandinHost, TwoInstancesShareOneQtApplicationAndThePumpTicks)
{
    const HostRun run = runHost({"init", "create", "create", "run:500", "release", "run:300",
                                 "release", "exit", "delete"});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // Each create and each run prints one line and "done" comes last, which makes five here. The
    // count is asserted first because at() needs a valid index.
    ASSERT_EQ(run.lines.size(), 5) << run.lines.join("\n").toStdString();
    EXPECT_EQ(run.lines.at(0), "qapp=1");
    EXPECT_EQ(run.lines.at(1), "qapp=1") << "the second instance shares the first's Qt application";
    // 500 ms at 16 ms a tick is about 31 ticks, and the 300 ms run below about 18. The bounds are
    // far lower so that a loaded machine still passes.
    EXPECT_GT(ticks(run.lines.at(2)), 5);
    EXPECT_GT(ticks(run.lines.at(3)), 3) << "the pump runs while one instance remains";
    EXPECT_EQ(run.lines.at(4), "done");
}

TEST(StandinHost, InstanceAgainAfterReleaseGetsNewQtApplication)
{
    // The only instance is released before the first run, while the init is still in force. That
    // run must show no ticks, and the next create must report a second Qt application.
    const HostRun run = runHost({"init", "create", "release", "run:100", "create", "run:300",
                                 "release", "exit", "delete"});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_EQ(run.lines.size(), 5) << run.lines.join("\n").toStdString();
    EXPECT_EQ(run.lines.at(0), "qapp=1");
    EXPECT_EQ(run.lines.at(1), "ticks=0") << "no Qt application between the instances";
    EXPECT_EQ(run.lines.at(2), "qapp=2");
    EXPECT_GT(ticks(run.lines.at(3)), 3);
}

TEST(StandinHost, CreateInstanceBeforeInitRunsNoPump)
{
    // With no init there is no exit step either. The three lines are those of create, run and the
    // final "done".
    const HostRun run = runHost({"create", "run:300", "release", "delete"});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_EQ(run.lines.size(), 3) << run.lines.join("\n").toStdString();
    EXPECT_EQ(run.lines.at(0), "qapp=1") << "the instance is created all the same";
    EXPECT_EQ(run.lines.at(1), "ticks=0");
}

TEST(StandinHost, InitAndExitCountUsersOfThePump)
{
    // The steps run first, then a common tail runs for 300 ms and cleans up; pumpAfter says
    // whether that run must show ticks.
    struct Case
    {
        const char* name;
        QStringList steps;
        bool pumpAfter;
    };
    // The pump is expected while inits outnumber exits: 2 - 1 leaves one user and it ticks, 2 - 2
    // leaves none. A surplus exit must not start it again. Each row has exactly one create, which
    // keeps the tick line at index 1.
    const Case cases[] = {
        {"two inits, one exit", {"init", "init", "create", "exit"}, true},
        {"two inits, two exits", {"init", "init", "create", "exit", "exit"}, false},
        {"two inits, three exits", {"init", "init", "create", "exit", "exit", "exit"}, false},
        {"exit without init", {"exit", "create"}, false},
    };
    for (const Case& c : cases) {
        // Names the row in failure messages. A failed ASSERT leaves the whole test, so the rows
        // after it don't run.
        SCOPED_TRACE(c.name);
        const HostRun run = runHost(c.steps + QStringList{"run:300", "release", "delete"});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        ASSERT_EQ(run.lines.size(), 3) << run.lines.join("\n").toStdString();
        EXPECT_EQ(ticks(run.lines.at(1)) > 0, c.pumpAfter) << run.lines.at(1).toStdString();
    }
}

TEST(StandinHost, CursorFilterOnlyOnTheModulesOwnQtApplication)
{
    struct Case
    {
        QStringList options;
        const char* filtered;
    };
    // Both rows run the same steps and expect one Qt application; only the option changes the
    // answer to the cursor step.
    const Case cases[] = {
        {{}, "cursor-filtered=1"},
        {{"--own-qt"}, "cursor-filtered=0"},
    };
    for (const Case& c : cases) {
        const HostRun run = runHost(c.options + QStringList{"init", "create", "cursor", "release",
                                                            "exit", "delete"});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        ASSERT_EQ(run.lines.size(), 3) << run.lines.join("\n").toStdString();
        EXPECT_EQ(run.lines.at(0), "qapp=1");
        EXPECT_EQ(run.lines.at(1), c.filtered);
    }
}

TEST(StandinHost, OptionsAreDocumentedAndUnknownOnesRefused)
{
    // One command line with its expected result. A null lastLine leaves standard output unchecked,
    // as in the rows where the host refuses its arguments.
    struct Case
    {
        const char* name;
        QStringList arguments;
        int exitCode;
        const char* lastLine;
        const char* error;
    };
    const Case cases[] = {
        {"help", {"--help"}, 0, "Prints \"done\" at the end.", ""},
        {"short help", {"-h"}, 0, "Prints \"done\" at the end.", ""},
        {"unknown option", {"--bogus", "init"}, 2, nullptr, "unknown option --bogus"},
        {"unknown step", {"init", "bogus"}, 2, nullptr, "unknown step bogus"},
        {"the module of the build tree by default", {"create", "release", "delete"}, 0, "done", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No library is named, because the last row checks the module the host takes by default.
        const HostRun run = runHost(c.arguments, Library::Default);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
        if (c.lastLine) {
            ASSERT_FALSE(run.lines.isEmpty());
            EXPECT_EQ(run.lines.last(), QLatin1String(c.lastLine));
        }
        EXPECT_TRUE(run.errors.contains(QLatin1String(c.error))) << run.errors.toStdString();
        // A refusal must print the usage on the error stream along with the message that names the
        // bad argument.
        if (c.exitCode != 0) {
            EXPECT_TRUE(run.errors.contains("Usage: orvanta-standin-host")) << run.errors.toStdString();
        }
    }
}
