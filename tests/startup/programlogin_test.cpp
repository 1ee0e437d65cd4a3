// The program as a new user meets it: the service program with an account
// made by --add-user, the launcher showing the log-in page, a log-in typed
// into it, and the tabs that follow; the window is saved as
// build/snapshots/program-logged-in.png.
#include "support/testenv.h"

#include "cloud/zucloudservicekey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Bounds each single wait in milliseconds, not the whole test: every start, read or end may take
// up to 60 s of its own.
constexpr int kStartMs = 60000;
const QString kUser = QStringLiteral("newcomer");
const QString kPassword = QStringLiteral("QuietHarbourLight");

TEST(ProgramLogIn, AnAccountOfTheServiceLogsInAndSeesTheTabs)
{
    // The name is fixed, so a run that stopped at a failed assertion leaves its account here;
    // clearing the folder first lets --add-user begin with none.
    const QString state = QDir::temp().filePath(QStringLiteral("program-login-state"));
    QDir(state).removeRecursively();

    QProcess add;
    add.start(QStringLiteral(ORVANTA_CLOUD_SERVICE), {QStringLiteral("--state-dir"), state,
                                                      QStringLiteral("--add-user"), kUser});
    ASSERT_TRUE(add.waitForStarted(kStartMs));
    // The password goes in through standard input as one line, and closing the channel then gives
    // the service end of file, so it can't wait for more.
    add.write((kPassword + QLatin1Char('\n')).toUtf8());
    add.closeWriteChannel();
    ASSERT_TRUE(add.waitForFinished(kStartMs));
    ASSERT_EQ(add.exitCode(), 0) << add.readAllStandardError().toStdString();

    QProcess service;
    // Port 0 lets the system pick a free port, which the test can learn only from the line the
    // service prints.
    service.start(QStringLiteral(ORVANTA_CLOUD_SERVICE),
                  {QStringLiteral("--listen"), QStringLiteral("127.0.0.2:0"), QStringLiteral("--state-dir"), state});
    ASSERT_TRUE(service.waitForStarted(kStartMs));
    QByteArray out;
    // Output may arrive in pieces, so they are gathered until a whole line is there; a timeout or
    // the service's end also leaves the loop, and the match below then fails.
    while (!out.contains('\n') && service.waitForReadyRead(kStartMs))
        out += service.readAllStandardOutput();
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("listening on https://127\\.0\\.0\\.2:(\\d+)/")).match(QString::fromUtf8(out));
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();

    // The client finds the service through the registry, as in the program.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = orvanta::test::newUserEnvironment(
        home.path(), QStringLiteral("[%1]\nPrimary=https://127.0.0.2/\nFallback=https://127.0.0.2/\nPort=%2\n")
                         .arg(QLatin1String(ZuCloudServiceKey::kKeyPath), m.captured(1))
                         .toUtf8());

    const QString snapshot = orvanta::test::buildDir() + QStringLiteral("/snapshots/program-logged-in.png");
    QDir().mkpath(QFileInfo(snapshot).path());
    // With an earlier run's picture gone, the existence check at the end proves that this run
    // saved one.
    QFile::remove(snapshot);
    env.insert(QStringLiteral("ORVANTA_HOOK_LOGIN_USER"), kUser);
    env.insert(QStringLiteral("ORVANTA_HOOK_LOGIN_PASSWORD"), kPassword);
    env.insert(QStringLiteral("ORVANTA_HOOK_SNAPSHOT"), snapshot);
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(ORVANTA_LAUNCHER), {QStringLiteral("--orvanta-hooks=" ORVANTA_LAUNCHER_HOOKS)});
    ASSERT_TRUE(program.waitForStarted(kStartMs));
    // The result is kept and asserted only after the output is read and the service stopped, so a
    // timeout still reports what the program printed.
    const bool finished = program.waitForFinished(kStartMs);
    const QString text = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const std::string errors = program.readAllStandardError().toStdString();
    service.terminate();
    service.waitForFinished(kStartMs);
    ASSERT_TRUE(finished) << text.toStdString() << errors;
    EXPECT_EQ(program.exitCode(), 0) << errors;
    EXPECT_TRUE(lines.contains(QStringLiteral("tabs: Profile|Projects|Friends|Workspace")))
        << text.toStdString() << errors;
    EXPECT_TRUE(lines.contains(QStringLiteral("snapshot: ") + snapshot)) << text.toStdString();
    // The filter matches "box:" anywhere in a line, so one such line fails the test.
    EXPECT_TRUE(lines.filter(QStringLiteral("box:")).isEmpty()) << text.toStdString();
    EXPECT_TRUE(QFile::exists(snapshot));
    QDir(state).removeRecursively();
}

} // namespace
