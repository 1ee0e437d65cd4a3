// Round trip of a trivial request (the location request, no session) to
// the local cloud service: through the client (caller blocked, request
// thread on the wire), through a bare QNetworkAccessManager on the calling
// thread, and through curl reusing one connection. Same URL, headers, body
// and trust, same service, same run. Five rounds of 200 calls per side; the
// side that goes first turns with each round. Printed: each side's p50 and
// p99 as min/median/max over the rounds, and the ratio of the median p50s
// beside its target.
#include "cloud/zucloudprotocol.h"
#include "cloud/zucloudtrust.h"
#include "cloud/zumediaprojectclient.h"
#include "cloudservice.h"

#include "benchcloud.h"
#include "benchrounds.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Timed calls per side and round; with the warm-up, each round sends 205 requests and keeps 200
// times.
constexpr int kCalls = 200;
// The first calls of a round, whose times are dropped: the bare manager and curl start afresh each
// round, and opening their connection would otherwise show up in the p99.
constexpr int kWarmUpCalls = 5;
constexpr int kLocationCode = 0;
constexpr double kTargetRatio = 1.5;
constexpr double kMicroseconds = 1e6;
constexpr int kCurlTimeoutMs = 120000;
constexpr char kServiceName[] = "cloud.orvanta.test";

// What the sides share. Members are destroyed in reverse order, so the client goes before the
// service, and the service before its state folder.
struct Setup
{
    QTemporaryDir state;
    std::unique_ptr<CloudService> service;
    std::unique_ptr<ZuMediaProjectClient> client;
    QString tag;
    QByteArray body;
    QNetworkRequest request;
    QString curl;
    QTemporaryDir curlDir;
};

// One side's seconds per call of one round; empty when the side failed.
using Calls = std::vector<double>;

// Times the blocking call as a caller sees it, including the hand-over to the request thread and
// the reading of the reply. One reply without a success element discards the whole round.
Calls clientRound(Setup& setup)
{
    Calls seconds;
    for (int i = 0; i < kWarmUpCalls + kCalls; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QDomElement result = setup.client->call(kLocationCode, QString(), false);
        const double took = double(timer.nsecsElapsed()) / 1e9;
        if (result.firstChildElement(QStringLiteral("success")).isNull()) {
            std::fprintf(stderr, "client request failed\n");
            return {};
        }
        if (i >= kWarmUpCalls)
            seconds.push_back(took);
    }
    return seconds;
}

// The manager is made anew for each round and reused for all its calls, so its connection can stay
// open between them. The clock runs until the reply has been checked, since the client's time
// includes that work as well.
Calls bareRound(Setup& setup)
{
    QNetworkAccessManager manager;
    // Ignores just the listed certificate errors; any other still fails the request.
    QObject::connect(&manager, &QNetworkAccessManager::sslErrors,
                     [](QNetworkReply* reply, const QList<QSslError>&) {
                         reply->ignoreSslErrors(ZuCloudTrust::toleratedErrors());
                     });
    Calls seconds;
    for (int i = 0; i < kWarmUpCalls + kCalls; ++i) {
        QElapsedTimer timer;
        timer.start();
        QNetworkReply* reply = manager.post(setup.request, setup.body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A reply that has already finished would not emit finished() again, and the loop would
        // then wait forever.
        if (!reply->isFinished())
            loop.exec();
        const QByteArray bytes = reply->readAll();
        const bool ok = reply->error() == QNetworkReply::NoError;
        // The same check of the reply as the client makes.
        const ZuCloudProtocol::ReplyCheck check = ZuCloudProtocol::checkReply(
            bytes, ok, reply->errorString(), QStringLiteral("cova"), setup.tag, false, false);
        // Taken before the reply is deleted, so that freeing it is not counted.
        const double took = double(timer.nsecsElapsed()) / 1e9;
        if (check.success.isNull()) {
            std::fprintf(stderr, "bare request failed: %s\n", qPrintable(reply->errorString()));
            delete reply;
            return {};
        }
        delete reply;
        if (i >= kWarmUpCalls)
            seconds.push_back(took);
    }
    return seconds;
}

// One curl process, all of a round's transfers over one connection; curl
// times each.
Calls curlRound(Setup& setup)
{
    // Written in the first round and reused in the later ones, as the body does not change.
    QFile body(setup.curlDir.filePath(QStringLiteral("body")));
    if (!body.exists()) {
        body.open(QIODevice::WriteOnly);
        body.write(setup.body);
        body.close();
    }
    const QUrl url = setup.request.url();
    // The URL carries the service's name rather than its numeric host, because curl checks the
    // certificate against the name in the URL. The --resolve entry below maps that name and port
    // to the host, so no DNS lookup is needed.
    const QString address = QStringLiteral("https://%1:%2/").arg(QLatin1String(kServiceName)).arg(url.port());
    // The -w format prints a line such as "200 0.000412" for each transfer: the status and the
    // seconds taken. The doubled backslash leaves the \n for curl to expand.
    QStringList arguments{QStringLiteral("--silent"), QStringLiteral("--show-error"),
                          QStringLiteral("--cacert"),
                          CloudServiceConfig::defaultCertificateDir() + QStringLiteral("/ca.pem"),
                          QStringLiteral("--resolve"),
                          QStringLiteral("%1:%2:%3").arg(QLatin1String(kServiceName)).arg(url.port()).arg(url.host()),
                          QStringLiteral("-H"), QStringLiteral("Content-Type: application/x-www-form-urlencoded"),
                          QStringLiteral("-H"), QStringLiteral("charset: utf-8"),
                          QStringLiteral("-H"), QStringLiteral("Accept-Charset: utf-8"),
                          QStringLiteral("--data-binary"), QStringLiteral("@") + body.fileName(),
                          QStringLiteral("-w"), QStringLiteral("%{http_code} %{time_total}\\n")};
    const int transfers = kWarmUpCalls + kCalls;
    // Each URL needs an -o of its own; a reply body without one would land on standard output
    // among the timing lines.
    for (int i = 0; i < transfers; ++i)
        arguments << QStringLiteral("-o") << QStringLiteral("/dev/null") << address;
    QProcess process;
    process.start(setup.curl, arguments);
    if (!process.waitForFinished(kCurlTimeoutMs) || process.exitCode() != 0) {
        std::fprintf(stderr, "curl: %s\n", process.readAllStandardError().left(400).constData());
        return {};
    }
    Calls times;
    const QByteArray output = process.readAllStandardOutput();
    // The piece after the last newline has a single part and is skipped. A status other than 200
    // is skipped too, which leaves the count short and fails the round below.
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2 && parts.at(0) == "200")
            times.push_back(parts.at(1).toDouble());
    }
    if (int(times.size()) != transfers) {
        std::fprintf(stderr, "curl: %s%s\n", output.left(200).constData(),
                     process.readAllStandardError().left(400).constData());
        return {};
    }
    // The lines come in transfer order, so the first five are the warm-up, with the connection
    // set-up in the very first.
    times.erase(times.begin(), times.begin() + kWarmUpCalls);
    return times;
}

// A contestant and its figures, one p50 and one p99 per round. Once failed is set, the side sits
// out the remaining rounds and its earlier figures are not printed.
struct Side
{
    const char* name;
    std::function<Calls(Setup&)> round;
    RoundFigures p50;
    RoundFigures p99;
    bool failed = false;
};

// Figures are kept in seconds and scaled only here: 0.000412 prints as 412.0.
void printSpread(const char* label, const RoundFigures& f)
{
    std::printf("  %-4s %9.1f %9.1f %9.1f", label, f.min() * kMicroseconds, f.median() * kMicroseconds,
                f.max() * kMicroseconds);
}

} // namespace

int main(int argc, char** argv)
{
    // Settings and state of this run stay in a folder of its own.
    QTemporaryDir home;
    useBenchHome(home);
    QCoreApplication app(argc, argv);

    Setup setup;
    setup.service = startBenchService(setup.state.path());
    if (!setup.service)
        return 1;
    setup.client = makeBenchClient(setup.service->serviceAddress(), setup.service->port());
    setup.tag = setup.client->requestTag(kLocationCode);
    // Built once and sent unchanged by the bare manager and curl, so their calls do not include
    // the cost of making the envelope. Session 0 goes with a request that needs no log-in.
    setup.body = ZuCloudProtocol::formBody(ZuCloudProtocol::envelope(0, setup.tag, QString()));
    setup.request.setUrl(setup.client->requestUrl(setup.tag));
    setup.request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    setup.request.setRawHeader("charset", "utf-8");
    setup.request.setRawHeader("Accept-Charset", "utf-8");
    setup.request.setSslConfiguration(ZuCloudTrust::configuration());
    setup.curl = QStandardPaths::findExecutable(QStringLiteral("curl"));

    // The order matters: the ratios at the end find the client at index 0, the bare manager at 1
    // and curl at 2.
    std::vector<Side> sides{{"client", clientRound, {}, {}, false},
                            {"bare QNetworkAccessManager", bareRound, {}, {}, false}};
    if (!setup.curl.isEmpty())
        sides.push_back({"curl, one connection", curlRound, {}, {}, false});
    for (int round = 0; round < kBenchRounds; ++round) {
        // The side that goes first turns with each round.
        for (size_t k = 0; k < sides.size(); ++k) {
            // With three sides, round 0 runs 0, 1, 2, round 1 runs 1, 2, 0, and round 2 runs 2, 0,
            // 1.
            Side& side = sides[(size_t(round) + k) % sides.size()];
            if (side.failed)
                continue;
            const Calls seconds = side.round(setup);
            if (seconds.empty()) {
                side.failed = true;
                continue;
            }
            // Percentiles are taken within a round, so the printed spread shows how much they vary
            // between rounds.
            side.p50.values.push_back(percentile(seconds, 0.50));
            side.p99.values.push_back(percentile(seconds, 0.99));
        }
    }

    std::printf("\nRound trip of a trivial request: %d rounds of %d calls per side, the first side turning\n"
                "(microseconds; min / median / max over the rounds)\n",
                kBenchRounds, kCalls);
    std::printf("%-28s  %-4s %9s %9s %9s  %-4s %9s %9s %9s\n", "", "", "min", "median", "max", "", "min", "median",
                "max");
    for (const Side& side : sides) {
        if (side.failed) {
            std::printf("%-28s  failed\n", side.name);
            continue;
        }
        std::printf("%-28s", side.name);
        printSpread("p50", side.p50);
        printSpread("p99", side.p99);
        std::printf("\n");
    }
    // Gives 0 for a side that is absent or failed, which the tests below use to skip a ratio and
    // so avoid dividing by zero.
    const auto median = [&](size_t i) { return sides.size() > i && !sides[i].failed ? sides[i].p50.median() : 0.0; };
    if (median(0) > 0 && median(1) > 0)
        std::printf("client / bare manager, median p50: %.2fx\n", median(0) / median(1));
    if (median(0) > 0 && median(2) > 0)
        std::printf("client / curl, median p50: %.2fx (target <= %.1fx)\n", median(0) / median(2), kTargetRatio);
    else
        std::printf("client / curl: not measured (%s)\n", setup.curl.isEmpty() ? "no curl program installed" : "failed");
    // The client is destroyed while the service still runs, so it never outlives its peer.
    setup.client.reset();
    setup.service->stop();
    // A failed side or a missed target shows in the printed text, not in the exit status; 1 means
    // that the service did not start.
    return 0;
}
