// The stand-in host's own steps: the log of calls across the boundary and
// the count of live simulated objects, beside the module's steps.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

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
    // No template was registered, so the host has no window to open.
    EXPECT_EQ(steps, (QStringList{"qapp=1", "initialize=0", "view=0", "terminate=0", "live=0"}));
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
}

} // namespace
