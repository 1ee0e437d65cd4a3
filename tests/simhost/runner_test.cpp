// The stand-in host's own steps: the log of calls across the boundary and
// the count of live simulated objects, beside the module's steps.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include <csignal>

namespace {

constexpr int kHostMs = 60000;

TEST(SimHostRunner, LogAndLiveStepsReportTheSimulatedHost)
{
    QProcess host;
    host.start(ORVANTA_STANDIN_HOST, {QStringLiteral("--library=" ORVANTA_MODULE), "live", "init", "create",
                                      "log", "release", "exit", "live", "log"});
    ASSERT_TRUE(host.waitForFinished(kHostMs));
    ASSERT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    const QStringList lines =
        QString::fromLocal8Bit(host.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // The module is not yet handed the host context, so nothing crosses.
    EXPECT_EQ(lines, (QStringList{"live=0", "qapp=1", "live=0", "done"}));
}

TEST(SimHostRunner, AnInstanceInitialisesAndTerminatesThroughTheModule)
{
    QProcess host;
    host.start(ORVANTA_STANDIN_HOST, {QStringLiteral("--library=" ORVANTA_MODULE), "init", "create", "initialize",
                                      "view:EditorCovaView", "terminate", "release", "exit", "live", "log"});
    ASSERT_TRUE(host.waitForFinished(kHostMs));
    ASSERT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    const QStringList lines =
        QString::fromLocal8Bit(host.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    const QStringList steps = lines.filter(QRegularExpression(QStringLiteral("^[a-z]+=")));
    // The module registered no template: the host's own window shows the view.
    EXPECT_EQ(steps, (QStringList{"qapp=1", "initialize=0", "view=1", "terminate=0", "live=0"}));
    const QStringList log = lines.filter(QStringLiteral("log: "));
    EXPECT_TRUE(log.contains(QStringLiteral("log: host projects IHostProjectManager.addProjectNotification")));
    EXPECT_TRUE(log.contains(QStringLiteral("log: host projects IHostProjectManager.removeProjectNotification")));
    EXPECT_EQ(lines.last(), QStringLiteral("done"));
}

TEST(SimHostRunner, APullBeforeTheModuleAsksReadsNothingAndTerminateEndsThePulling)
{
    QProcess host;
    host.start(ORVANTA_STANDIN_HOST, {QStringLiteral("--library=" ORVANTA_MODULE), "init", "create", "initialize",
                                      "pull:512", "terminate", "pull:512", "release", "exit", "live", "log"});
    ASSERT_TRUE(host.waitForFinished(kHostMs));
    ASSERT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    const QStringList lines =
        QString::fromLocal8Bit(host.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    const QStringList steps = lines.filter(QRegularExpression(QStringLiteral("^[a-z]+=")));
    // The module asks the host to pull only when its transport starts.
    EXPECT_EQ(steps, (QStringList{"qapp=1", "initialize=0", "pull=none", "terminate=0", "pull=none", "live=0"}));
    const QStringList streams = lines.filter(QStringLiteral("IHostAudioStreamService"));
    EXPECT_EQ(streams, (QStringList{"log: host context IHostServices.getService IHostAudioStreamService",
                                    "log: host audio streams FUnknown.queryInterface IHostAudioStreamService",
                                    "log: host audio streams IHostAudioStreamService.stopPulling"}));
}

// A host's session through the three exports: a component initialised, a
// project with tracks that the module mirrors, the module's audio pulled on
// a host thread while the host plays, the editor view opened and closed,
// and everything let go.
TEST(SimHostRunner, AHostSessionRunsThroughTheExports)
{
    QProcess host;
    host.start(ORVANTA_STANDIN_HOST,
               {QStringLiteral("--library=" ORVANTA_MODULE), "init", "create", "initialize",
                "project:song:audio,midi,instrument,folder", "mirrored", "play:256:200", "view:EditorCovaView",
                "run:50", "close", "closeproject", "terminate", "release", "exit", "live"});
    ASSERT_TRUE(host.waitForFinished(kHostMs));
    ASSERT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    const QStringList lines =
        QString::fromLocal8Bit(host.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QStringList steps = lines.filter(QRegularExpression(QStringLiteral("^[a-z]+=")));
    steps.replaceInStrings(QRegularExpression(QStringLiteral("^ticks=\\d+$")), QStringLiteral("ticks"));
    // How many blocks the host read depends on the machine; that it read
    // some, and none failed, does not.
    const QRegularExpression played(QStringLiteral("^play=[1-9]\\d* failures=0$"));
    ASSERT_EQ(steps.size(), 11) << steps.join(' ').toStdString();
    EXPECT_TRUE(played.match(steps.at(4)).hasMatch()) << steps.at(4).toStdString();
    steps.removeAt(4);
    EXPECT_EQ(steps, (QStringList{"qapp=1", "initialize=0", "project=4", "mirrored=4", "view=1", "ticks", "closed=1",
                                  "closeproject=1", "terminate=0", "live=0"}));
    EXPECT_EQ(lines.last(), QStringLiteral("done"));
}

// A host whose SIGXFSZ setting is the given one from its start.
class HostWithSignalSetting : public QProcess
{
public:
    explicit HostWithSignalSetting(void (*setting)(int))
        : m_setting(setting)
    {
    }

protected:
    void setupChildProcess() override { ::signal(SIGXFSZ, m_setting); }

private:
    void (*m_setting)(int);
};

// Inside a host the process is the host's: the plug-in changes no signal
// setting, through its start, its view, the loop and its end.
TEST(SimHostRunner, ThePlugInLeavesTheHostsFileSizeSignalSetting)
{
    struct Case
    {
        const char* name;
        void (*setting)(int);
        const char* line;
    };
    const Case cases[] = {
        {"at its default", SIG_DFL, "xfsz=default"},
        {"ignored by the host", SIG_IGN, "xfsz=ignore"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostWithSignalSetting host(c.setting);
        host.start(ORVANTA_STANDIN_HOST,
                   {QStringLiteral("--library=" ORVANTA_MODULE), "xfsz", "init", "create", "xfsz", "initialize",
                    "view:EditorCovaView", "run:50", "xfsz", "close", "terminate", "release", "exit", "xfsz"});
        ASSERT_TRUE(host.waitForFinished(kHostMs));
        ASSERT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
        const QStringList lines =
            QString::fromLocal8Bit(host.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        const QString line = QLatin1String(c.line);
        EXPECT_EQ(lines.filter(QStringLiteral("xfsz=")), (QStringList{line, line, line, line}))
            << lines.join(' ').toStdString();
    }
}

TEST(SimHostRunner, UsageNamesTheNewSteps)
{
    QProcess host;
    host.start(ORVANTA_STANDIN_HOST, {"--help"});
    ASSERT_TRUE(host.waitForFinished(kHostMs));
    const QString usage = QString::fromLocal8Bit(host.readAllStandardOutput());
    EXPECT_TRUE(usage.contains("  log  ")) << usage.toStdString();
    EXPECT_TRUE(usage.contains("  live  ")) << usage.toStdString();
    EXPECT_TRUE(usage.contains("  initialize  ")) << usage.toStdString();
    EXPECT_TRUE(usage.contains("  view:<name> ")) << usage.toStdString();
    EXPECT_TRUE(usage.contains("  pull:<frames> ")) << usage.toStdString();
    for (const char* step : {"  project:<name>", "  mirrored  ", "  play:<frames>:<ms>  ", "  close  ",
                             "  closeproject  ", "  xfsz  "})
        EXPECT_TRUE(usage.contains(step)) << step;
}

} // namespace
