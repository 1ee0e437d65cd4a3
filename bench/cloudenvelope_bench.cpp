// What anonymous request bodies cost the local cloud service, answer
// times over a connection of their own, handshake included: an envelope of
// 320 KB whose request tag carries 40,000 attributes beside one of the same
// size whose payload is plain text (the reference), and a form body of
// 16 MiB of empty items ("a=&" over and over) beside a form body of 16 MiB
// in one item. Printed: the median of each, the ratio to its reference,
// and the wide envelope's answer beside its target (50 ms).
#include "benchcloud.h"
#include "percentile.h"

#include "cloudrawclient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 9;
constexpr int kWideAttributes = 40000;
constexpr int kFormBytes = 16 * 1024 * 1024;
constexpr double kWideTargetSeconds = 0.050;
constexpr char kFormType[] = "application/x-www-form-urlencoded";

QByteArray formOf(const QByteArray& envelope)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("cova"), QString::fromUtf8(envelope));
    return query.query(QUrl::FullyEncoded).toUtf8();
}

// The median answer time of the body, in seconds.
double medianSeconds(const CloudRawClient& client, const QByteArray& body, int* failures)
{
    std::vector<double> seconds;
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        const CloudTestReply reply = client.postBody(body, kFormType);
        seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
        *failures += reply.status == 200 ? 0 : 1;
    }
    return percentile(seconds, 0.5);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QCoreApplication app(argc, argv);
    QTemporaryDir state;
    std::unique_ptr<CloudService> service = startBenchService(state.path());
    if (!service)
        return 1;
    const QUrl url(service->serviceAddress());
    const CloudRawClient client(QStringLiteral("127.0.0.1"), url.host(), url.port());

    const QByteArray head = "<xml><version>1</version><session>0</session>";
    QByteArray wide = head + "<location";
    for (int i = 0; i < kWideAttributes; ++i)
        wide += " a" + QByteArray::number(i, 36) + "=\"\"";
    wide += "></location></xml>";
    QByteArray plain = head + "<location><text>";
    plain += QByteArray(wide.size() - plain.size() - int(qstrlen("</text></location></xml>")), 't');
    plain += "</text></location></xml>";

    QByteArray empty;
    empty.reserve(kFormBytes);
    while (empty.size() + 3 <= kFormBytes)
        empty += "a=&";
    const QByteArray oneItem = "cova=" + QByteArray(kFormBytes - 5, 'c');

    int failures = 0;
    const double plainSeconds = medianSeconds(client, formOf(plain), &failures);
    const double wideSeconds = medianSeconds(client, formOf(wide), &failures);
    const double oneItemSeconds = medianSeconds(client, oneItem, &failures);
    const double emptySeconds = medianSeconds(client, empty, &failures);
    std::printf("anonymous bodies, median of %d answers each, over a connection of their own:\n", kRounds);
    std::printf("  envelope of %d bytes, plain payload (reference)  %8.4f s\n", int(plain.size()), plainSeconds);
    std::printf("  envelope of %d bytes, %d attributes on its tag    %8.4f s  ratio %.2f  target %.3f s: %s\n",
                int(wide.size()), kWideAttributes, wideSeconds, wideSeconds / plainSeconds, kWideTargetSeconds,
                wideSeconds <= kWideTargetSeconds ? "met" : "missed");
    std::printf("  form body of %d bytes in one item (reference)  %8.4f s\n", int(oneItem.size()), oneItemSeconds);
    std::printf("  form body of %d bytes of empty items            %8.4f s  ratio %.2f\n", int(empty.size()),
                emptySeconds, emptySeconds / oneItemSeconds);
    if (failures > 0)
        std::printf("  %d exchanges got no answer\n", failures);
    return failures > 0 ? 1 : 0;
}
