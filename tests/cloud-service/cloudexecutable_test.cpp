// The program orvanta-cloud-service: starts, says where it listens,
// answers, and stops on SIGTERM; refuses an address a service holds.
#include "cloudrequestcodes.h"
#include "cloudtestclient.h"
#include "cloudtestservice.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Upper limit of a single wait for the program's start, output or end. The waits return as soon as
// the event comes, so a passing run is not slowed by it.
constexpr int kStartMs = 60000;
using CloudRequestCodes::kLocation;

} // namespace

TEST(CloudExecutable, StartsAnswersStops)
{
    QTemporaryDir dir;
    QProcess process;
    // Port 0 leaves the choice to the system, so the real port has to be read from what the
    // program prints.
    process.start(QStringLiteral(ORVANTA_CLOUD_SERVICE_PROGRAM),
                  {QStringLiteral("--listen"), QStringLiteral("127.0.0.2:0"), QStringLiteral("--state-dir"),
                   dir.filePath(QStringLiteral("state")), QStringLiteral("--storage"), QStringLiteral("127.0.0.6")});
    ASSERT_TRUE(process.waitForStarted(kStartMs));
    QByteArray out;
    // The line may arrive in pieces, so they are gathered up to the line end. waitForReadyRead()
    // returns false when the time runs out or the process ends; the loop then stops and the match
    // below reports what came.
    while (!out.contains('\n') && process.waitForReadyRead(kStartMs))
        out += process.readAllStandardOutput();
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("listening on (https://127\\.0\\.0\\.2:(\\d+)/) storage https://127\\.0\\.0\\.6:(\\d+)/"))
              .match(QString::fromUtf8(out));
    ASSERT_TRUE(m.hasMatch()) << out.toStdString() << process.readAllStandardError().toStdString();
    // Service and storage listen on different hosts but must share one port.
    EXPECT_EQ(m.captured(2), m.captured(3));

    CloudTestClient client(m.captured(1));
    EXPECT_TRUE(client.call(kLocation).isSuccess(CloudTestClient::tag(kLocation)));
    EXPECT_TRUE(client.registerUser(QStringLiteral("ann"), QStringLiteral("pw")));
    EXPECT_GT(client.login(QStringLiteral("ann"), QStringLiteral("pw")), 0);

    // This sends SIGTERM. Left to its default action, the signal would end the process as a
    // CrashExit, so NormalExit with code 0 shows that the program handled it.
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(kStartMs));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    // Each request is logged on standard error, without its digest.
    const QByteArray log = process.readAllStandardError();
    EXPECT_TRUE(log.contains("login")) << log.toStdString();
    // The log is read after the exit, so it covers the login above too; an envelope logged whole
    // would show its digest here.
    EXPECT_FALSE(log.contains(CloudTestClient::digest(QStringLiteral("pw")).toLatin1()));
}

TEST(CloudExecutable, RefusesBadArguments)
{
    QTemporaryDir dir;
    struct Case
    {
        QStringList arguments;
        int exitCode;
    };
    // Code 2 is for a command line that is wrong in itself, as with the unknown --bogus or, in the
    // first two rows, no --state-dir. Code 1 is for a start that fails on what the options say:
    // 256 is too large for a part of an IPv4 address, and the directory given for --certs is
    // empty.
    const Case cases[] = {
        {{}, 2},
        {{QStringLiteral("--listen"), QStringLiteral("127.0.0.2")}, 2},
        {{QStringLiteral("--state-dir"), dir.path(), QStringLiteral("--bogus"), QStringLiteral("1")}, 2},
        {{QStringLiteral("--state-dir"), dir.path(), QStringLiteral("--listen"), QStringLiteral("256.0.0.1:0")}, 1},
        {{QStringLiteral("--state-dir"), dir.path(), QStringLiteral("--certs"), dir.path()}, 1},
    };
    for (const Case& c : cases) {
        QProcess process;
        process.start(QStringLiteral(ORVANTA_CLOUD_SERVICE_PROGRAM), c.arguments);
        ASSERT_TRUE(process.waitForFinished(kStartMs)) << c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(process.exitCode(), c.exitCode) << c.arguments.join(QLatin1Char(' ')).toStdString();
    }
}

// Clients accept no name mismatch from storage: a storage host the storage
// certificate does not name (it names 127.0.0.1 to 127.0.0.9) is refused at
// the start, by the program and by a configured service alike, saying what
// it names and that --certs can change it.
TEST(CloudExecutable, RefusesAStorageHostItsCertificateDoesNotName)
{
    QTemporaryDir dir;
    // The first host is one past the last name, the second has its final part in range but another
    // third part. "localhost" may lead to a named address, but it is the host as written that has
    // to be in the certificate.
    for (const QString& host : {QStringLiteral("127.0.0.10"), QStringLiteral("127.0.1.5"), QStringLiteral("localhost")}) {
        SCOPED_TRACE(host.toStdString());
        // Used for the program's standard error and for the error of CloudService::start(), so
        // both have to give the same facts.
        const auto check = [&](const QString& said) {
            EXPECT_TRUE(said.contains(QStringLiteral("does not name the storage host %1").arg(host))) << said.toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral("127.0.0.1, ")) && said.contains(QStringLiteral("127.0.0.9")))
                << said.toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral("--certs"))) << said.toStdString();
        };
        QProcess process;
        process.start(QStringLiteral(ORVANTA_CLOUD_SERVICE_PROGRAM),
                      {QStringLiteral("--listen"), QStringLiteral("127.0.0.2:0"), QStringLiteral("--state-dir"),
                       dir.filePath(QStringLiteral("state")), QStringLiteral("--storage"), host});
        ASSERT_TRUE(process.waitForFinished(kStartMs));
        EXPECT_EQ(process.exitCode(), 1);
        // The listening line goes to standard output, so a refused start must leave that empty.
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
        check(QString::fromLocal8Bit(process.readAllStandardError()));

        // The same host goes straight to a CloudService here, with the default request table and
        // certificates, so the storage host is what sets this configuration apart.
        CloudServiceConfig config;
        config.stateDir = dir.filePath(QStringLiteral("configured"));
        config.requestTable = CloudServiceConfig::defaultRequestTable();
        config.certificateDir = CloudServiceConfig::defaultCertificateDir();
        config.storageHost = host;
        CloudService service(config);
        QString error;
        EXPECT_FALSE(service.start(&error));
        check(error);
    }
}

// A second service on the address of a running one says so and ends; the
// first goes on answering alone.
TEST(CloudExecutable, RefusesAnAddressAServiceListensOn)
{
    CloudTestService running;
    ASSERT_TRUE(running.start());
    const QString port = QString::number(running.service().port());
    QTemporaryDir dir;
    struct Case
    {
        const char* what;
        QStringList arguments;
        QString taken;
    };
    const Case cases[] = {
        {"the service address", {QStringLiteral("--listen"), QStringLiteral("127.0.0.2:") + port},
         QStringLiteral("127.0.0.2:") + port},
        {"the storage address", {QStringLiteral("--listen"), QStringLiteral("127.0.0.7:") + port},
         QStringLiteral("127.0.0.5:") + port},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QProcess second;
        // The second service gets a state directory of its own, so the address is all that the two
        // can quarrel over.
        second.start(QStringLiteral(ORVANTA_CLOUD_SERVICE_PROGRAM),
                     c.arguments + QStringList{QStringLiteral("--state-dir"), dir.filePath(QStringLiteral("second"))});
        ASSERT_TRUE(second.waitForFinished(kStartMs));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 1);
        EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
        const QString said = QString::fromLocal8Bit(second.readAllStandardError());
        EXPECT_TRUE(said.contains(QStringLiteral("cannot listen on %1: the address is in use").arg(c.taken)))
            << said.toStdString();
    }
    CloudTestClient client(running.service().serviceAddress());
    EXPECT_TRUE(client.call(kLocation).isSuccess(CloudTestClient::tag(kLocation)));
}

// Accounts from the command line: the password comes on standard input;
// names and passwords the client would change are refused; an existing name
// gets the new password. The service then logs them in.
TEST(CloudExecutable, AddsAccountsFromStandardInput)
{
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("state"));
    struct Case
    {
        const char* name;
        const char* email;
        const char* input;
        int exitCode;
    };
    // 40 characters are accepted and 41 refused. Both strings must outlive the table, as its rows
    // hold bare pointers from c_str().
    const std::string longest(40, 'p');
    const std::string tooLong = longest + 'p';
    // The rows share one state directory and their order matters: the second "demo" replaces the
    // password of the first, and "erin" is refused because "carol" already has that address. A
    // line end of "\n" or "\r\n" is not part of the password, and "Carol-pw" shows that none is
    // needed.
    const Case cases[] = {
        {"demo", "", "FirstPass\n", 0},
        {"demo", "", "SecondPass\r\n", 0},
        {"carol", "carol@example.org", "Carol-pw", 0},
        {"frank", "", longest.c_str(), 0},
        {"Dave", "", "fine-pw\n", 1},
        {"", "", "fine-pw\n", 1},
        {"da", "", "fine-pw\n", 1},
        {"dave smith", "", "fine-pw\n", 1},
        {"dave", "", "bad$pw\n", 1},
        {"dave", "", "\n", 1},
        {"dave", "", "", 1},
        {"dave", "", tooLong.c_str(), 1},
        {"dave", "no-address", "fine-pw\n", 1},
        {"erin", "carol@example.org", "fine-pw\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.input);
        QStringList arguments{QStringLiteral("--state-dir"), state, QStringLiteral("--add-user"),
                              QLatin1String(c.name)};
        if (*c.email)
            arguments << QStringLiteral("--email") << QLatin1String(c.email);
        QProcess process;
        process.start(QStringLiteral(ORVANTA_CLOUD_SERVICE_PROGRAM), arguments);
        ASSERT_TRUE(process.waitForStarted(kStartMs));
        process.write(c.input);
        // End of input is what completes a password without a line end, such as "Carol-pw"; with
        // the channel left open the program could go on waiting for more.
        process.closeWriteChannel();
        ASSERT_TRUE(process.waitForFinished(kStartMs));
        EXPECT_EQ(process.exitCode(), c.exitCode) << process.readAllStandardError().toStdString();
    }

    QProcess service;
    service.start(QStringLiteral(ORVANTA_CLOUD_SERVICE_PROGRAM),
                  {QStringLiteral("--listen"), QStringLiteral("127.0.0.2:0"), QStringLiteral("--state-dir"), state,
                   QStringLiteral("--quiet")});
    ASSERT_TRUE(service.waitForStarted(kStartMs));
    QByteArray out;
    while (!out.contains('\n') && service.waitForReadyRead(kStartMs))
        out += service.readAllStandardOutput();
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("listening on (https://\\S+/) ")).match(QString::fromUtf8(out));
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();
    CloudTestClient client(m.captured(1));
    // A session id above 0 means a login. The old password of "demo" must fail, so it was replaced
    // and not kept beside the new one; "frank" needs all 40 characters; "dave" must be unknown, as
    // each row with that name was refused.
    EXPECT_GT(client.login(QStringLiteral("demo"), QStringLiteral("SecondPass")), 0);
    EXPECT_LE(client.login(QStringLiteral("demo"), QStringLiteral("FirstPass")), 0);
    EXPECT_GT(client.login(QStringLiteral("carol"), QStringLiteral("Carol-pw")), 0);
    EXPECT_GT(client.login(QStringLiteral("frank"), QString::fromStdString(longest)), 0);
    EXPECT_LE(client.login(QStringLiteral("dave"), QStringLiteral("fine-pw")), 0);
    service.terminate();
    ASSERT_TRUE(service.waitForFinished(kStartMs));
}

// An account added while the service runs: the service logs it in, and the
// command leaves the blob of an upload the service is still writing alone.
TEST(CloudExecutable, AddsAnAccountWhileTheServiceRuns)
{
    CloudTestService running;
    ASSERT_TRUE(running.start());
    // The test writes this file itself, in the place and with the ending of an unfinished blob. A
    // command that cleared away such leftovers when it opened the state directory would delete it.
    const QString upload = QDir(running.stateDir()).filePath(QStringLiteral("blobs/0123456789abcdef.part"));
    QFile file(upload);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write("first half"), 10);
    // Moves the ten bytes out of Qt's buffer into the file before the command runs; the file also
    // stays open until the test ends.
    ASSERT_TRUE(file.flush());

    QProcess add;
    add.start(QStringLiteral(ORVANTA_CLOUD_SERVICE_PROGRAM),
              {QStringLiteral("--state-dir"), running.stateDir(), QStringLiteral("--add-user"), QStringLiteral("zoe")});
    ASSERT_TRUE(add.waitForStarted(kStartMs));
    add.write("zoe-pw\n");
    add.closeWriteChannel();
    ASSERT_TRUE(add.waitForFinished(kStartMs));
    EXPECT_EQ(add.exitCode(), 0) << add.readAllStandardError().toStdString();

    EXPECT_TRUE(QFile::exists(upload));
    CloudTestClient client(running.service().serviceAddress());
    // The service was started before this account existed, so the login shows that it takes in
    // accounts written by another process without a restart.
    EXPECT_GT(client.login(QStringLiteral("zoe"), QStringLiteral("zoe-pw")), 0);
}
