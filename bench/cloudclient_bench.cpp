// Round trip of a trivial request (the location request, no session) to
// the local cloud service: through the client (caller blocked, request
// thread on the wire), through a bare QNetworkAccessManager on the calling
// thread, and through curl reusing one connection. Same URL, headers, body
// and trust, same service, same run; p50 and p99 over 200 calls each.
#include "cloud/zucloudprotocol.h"
#include "cloud/zucloudtrust.h"
#include "cloud/zumediaprojectclient.h"
#include "cloudservice.h"

#include "benchcloud.h"
#include "collectingreporter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kCalls = 200;
constexpr int kWarmUpCalls = 5;
constexpr int kLocationCode = 0;
constexpr double kTargetRatio = 1.2;
constexpr double kMicroseconds = 1e6;
constexpr int kCurlTimeoutMs = 120000;
constexpr char kServiceName[] = "cloud.orvanta.test";

struct Percentiles
{
    double p50 = 0;
    double p99 = 0;
};

Percentiles percentiles(std::vector<double> seconds)
{
    if (seconds.empty())
        return {};
    std::sort(seconds.begin(), seconds.end());
    const auto at = [&](double q) { return seconds[std::min(seconds.size() - 1, size_t(q * double(seconds.size())))]; };
    return {at(0.50), at(0.99)};
}

struct Setup
{
    QTemporaryDir state;
    std::unique_ptr<CloudService> service;
    std::unique_ptr<ZuMediaProjectClient> client;
    QString tag;
    QByteArray body;
    QNetworkRequest request;
};

Setup* g_setup = nullptr;
Percentiles g_client;
Percentiles g_bare;
Percentiles g_curl;
bool g_haveCurl = false;
const char* g_curlProblem = "not run";

void recordInto(benchmark::State& state, const std::vector<double>& seconds, Percentiles* out)
{
    *out = percentiles(seconds);
    state.counters["p50_us"] = out->p50 * kMicroseconds;
    state.counters["p99_us"] = out->p99 * kMicroseconds;
}

void BM_ClientRoundTrip(benchmark::State& state)
{
    std::vector<double> seconds;
    for (int i = 0; i < kWarmUpCalls; ++i)
        g_setup->client->call(kLocationCode, QString(), false);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QDomElement result = g_setup->client->call(kLocationCode, QString(), false);
        seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
        if (result.firstChildElement(QStringLiteral("success")).isNull())
            state.SkipWithError("client request failed");
    }
    recordInto(state, seconds, &g_client);
}

void BM_BareManagerRoundTrip(benchmark::State& state)
{
    QNetworkAccessManager manager;
    QObject::connect(&manager, &QNetworkAccessManager::sslErrors,
                     [](QNetworkReply* reply, const QList<QSslError>&) {
                         reply->ignoreSslErrors(ZuCloudTrust::toleratedErrors());
                     });
    auto once = [&]() {
        QNetworkReply* reply = manager.post(g_setup->request, g_setup->body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        const QByteArray bytes = reply->readAll();
        const bool ok = reply->error() == QNetworkReply::NoError;
        // The same check of the reply as the client makes.
        const ZuCloudProtocol::ReplyCheck check = ZuCloudProtocol::checkReply(
            bytes, ok, reply->errorString(), QStringLiteral("cova"), g_setup->tag, false, false);
        delete reply;
        return !check.success.isNull();
    };
    for (int i = 0; i < kWarmUpCalls; ++i)
        once();
    std::vector<double> seconds;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const bool ok = once();
        seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
        if (!ok)
            state.SkipWithError("bare request failed");
    }
    recordInto(state, seconds, &g_bare);
}

// One curl process, 200 transfers over one connection; curl times each.
void BM_CurlRoundTrip(benchmark::State& state)
{
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty()) {
        g_curlProblem = "no curl program installed";
        state.SkipWithError(g_curlProblem);
        return;
    }
    QTemporaryDir dir;
    QFile body(dir.filePath(QStringLiteral("body")));
    body.open(QIODevice::WriteOnly);
    body.write(g_setup->body);
    body.close();
    const QUrl url = g_setup->request.url();
    const QString address = QStringLiteral("https://%1:%2/").arg(QLatin1String(kServiceName)).arg(url.port());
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
    const int transfers = kWarmUpCalls + int(state.max_iterations);
    for (int i = 0; i < transfers; ++i)
        arguments << QStringLiteral("-o") << QStringLiteral("/dev/null") << address;
    QProcess process;
    process.start(curl, arguments);
    if (!process.waitForFinished(kCurlTimeoutMs) || process.exitCode() != 0) {
        std::fprintf(stderr, "curl: %s\n", process.readAllStandardError().left(400).constData());
        g_curlProblem = "curl failed";
        state.SkipWithError(g_curlProblem);
        return;
    }
    std::vector<double> times;
    const QByteArray output = process.readAllStandardOutput();
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2 && parts.at(0) == "200")
            times.push_back(parts.at(1).toDouble());
    }
    if (int(times.size()) != transfers) {
        std::fprintf(stderr, "curl: %s%s\n", output.left(200).constData(),
                     process.readAllStandardError().left(400).constData());
        g_curlProblem = "a curl transfer failed";
        state.SkipWithError(g_curlProblem);
        return;
    }
    times.erase(times.begin(), times.begin() + kWarmUpCalls);
    size_t i = 0;
    for (auto _ : state)
        state.SetIterationTime(times[i++]);
    g_haveCurl = true;
    recordInto(state, times, &g_curl);
}

BENCHMARK(BM_ClientRoundTrip)->Iterations(kCalls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareManagerRoundTrip)->Iterations(kCalls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CurlRoundTrip)->Iterations(kCalls)->UseManualTime()->Unit(benchmark::kMicrosecond);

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
    setup.body = ZuCloudProtocol::formBody(ZuCloudProtocol::envelope(0, setup.tag, QString()));
    setup.request.setUrl(setup.client->requestUrl(setup.tag));
    setup.request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    setup.request.setRawHeader("charset", "utf-8");
    setup.request.setRawHeader("Accept-Charset", "utf-8");
    setup.request.setSslConfiguration(ZuCloudTrust::configuration());
    g_setup = &setup;

    benchmark::Initialize(&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nRound trip of a trivial request, %d calls each (microseconds)\n", kCalls);
    std::printf("%-28s %10s %10s\n", "", "p50", "p99");
    std::printf("%-28s %10.1f %10.1f\n", "client", g_client.p50 * kMicroseconds, g_client.p99 * kMicroseconds);
    std::printf("%-28s %10.1f %10.1f\n", "bare QNetworkAccessManager", g_bare.p50 * kMicroseconds,
                g_bare.p99 * kMicroseconds);
    if (g_haveCurl) {
        std::printf("%-28s %10.1f %10.1f\n", "curl, one connection", g_curl.p50 * kMicroseconds,
                    g_curl.p99 * kMicroseconds);
        std::printf("client / curl p50: %.2fx (target %.1fx)\n", g_client.p50 / g_curl.p50, kTargetRatio);
    } else {
        std::printf("curl: not measured (%s)\n", g_curlProblem);
    }
    if (g_bare.p50 > 0)
        std::printf("client / bare manager p50: %.2fx\n", g_client.p50 / g_bare.p50);
    g_setup = nullptr;
    setup.client.reset();
    setup.service->stop();
    return 0;
}
