// Log-ins while twenty loopback addresses guess one account's password at
// two attempts a second, each attempt over a connection of its own (the
// attack of the tests; 60 s unless ORVANTA_BENCH_ATTACK_SECONDS says
// otherwise). Once a second the account's owner logs in from an address that
// does not guess, and another user logs in and polls; each request over a
// connection of its own, handshake included. The same requests on the same
// service before the attack are the reference. Printed: min / median / p95 /
// max of each answer time, idle and under attack, and the slowest under
// attack beside its target (owner 2 s, the other user 1 s), with what the
// attack got: guesses checked, held and anything else.
#include "benchcloud.h"
#include "percentile.h"

#include "cloudloginattack.h"
#include "cloudrawclient.h"
#include "cloudrequestcodes.h"
#include "cloudrequesttable.h"
#include "cloudstore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUrl>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kDefaultAttackSeconds = 60;
constexpr int kIdleRounds = 20;
constexpr int kAttackAddresses = 20;
constexpr int kAttemptsPerSecond = 2;
// Attempts of an address that may wait for their answers at once: forty
// connections of the attack open at a time.
constexpr int kUnansweredPerAddress = 2;
constexpr double kOwnerTargetSeconds = 2.0;
constexpr double kOtherTargetSeconds = 1.0;
// Any of the loopback addresses the attack does not use.
constexpr char kCleanAddress[] = "127.0.0.1";

QString digest(const QString& password)
{
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex());
}

struct Requests
{
    CloudRequestTable table;
    QString tag(int code) const { return table.byCode(code)->tag; }
    QString payload(int code, const QStringList& values) const
    {
        QString text = table.byCode(code)->payloadTemplate;
        for (const QString& value : values)
            text = text.arg(value);
        return text;
    }
};

// Seconds of each kind of exchange, and failures.
struct Times
{
    std::vector<double> owner;
    std::vector<double> other;
    int failures = 0;
};

// One second's requests: the owner's log-in, the other user's log-in and poll.
void round(const Requests& requests, const CloudRawClient& client, Times* times)
{
    const QString login = requests.tag(CloudRequestCodes::kLogin);
    QElapsedTimer timer;
    timer.start();
    const CloudTestReply owner
        = client.post(login, requests.payload(CloudRequestCodes::kLogin, {QStringLiteral("ann"), digest(QStringLiteral("right"))}));
    times->owner.push_back(double(timer.nsecsElapsed()) / 1e9);
    times->failures += owner.isSuccess(login) ? 0 : 1;
    timer.restart();
    const CloudTestReply other
        = client.post(login, requests.payload(CloudRequestCodes::kLogin, {QStringLiteral("bob"), digest(QStringLiteral("bobs"))}));
    const qint64 session = other.successValue(login, QStringLiteral("sessionid")).toLongLong();
    const QString pollTag = requests.tag(CloudRequestCodes::kPoll);
    const CloudTestReply poll = client.post(pollTag, QString(), session);
    times->other.push_back(double(timer.nsecsElapsed()) / 1e9);
    times->failures += session > 0 && poll.isSuccess(pollTag) ? 0 : 1;
}

void print(const char* name, const std::vector<double>& seconds)
{
    std::printf("  %-34s min %6.3f  median %6.3f  p95 %6.3f  max %6.3f s\n", name, percentile(seconds, 0.0),
                percentile(seconds, 0.5), percentile(seconds, 0.95), percentile(seconds, 1.0));
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QCoreApplication app(argc, argv);
    const int attackSeconds = qEnvironmentVariableIsSet("ORVANTA_BENCH_ATTACK_SECONDS")
        ? qEnvironmentVariableIntValue("ORVANTA_BENCH_ATTACK_SECONDS")
        : kDefaultAttackSeconds;

    QTemporaryDir state;
    std::unique_ptr<CloudService> service = startBenchService(state.path());
    if (!service)
        return 1;
    Requests requests;
    QString error;
    if (!requests.table.load(CloudServiceConfig::defaultRequestTable(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    for (const auto& [name, password] : {std::pair<QString, QString>{QStringLiteral("ann"), QStringLiteral("right")},
                                         {QStringLiteral("bob"), QStringLiteral("bobs")}}) {
        CloudUser user;
        user.name = name;
        user.email = name + QStringLiteral("@example.org");
        user.vendor = QStringLiteral("AWS");
        user.account = QStringLiteral("standard");
        qint64 id = 0;
        if (service->store().addUser(user, digest(password), &id) != CloudStore::Status::Ok) {
            std::fprintf(stderr, "cannot add %s\n", qPrintable(name));
            return 1;
        }
    }
    const QUrl url(service->serviceAddress());
    const CloudRawClient client(QLatin1String(kCleanAddress), url.host(), url.port());

    Times idle;
    for (int i = 0; i < kIdleRounds; ++i)
        round(requests, client, &idle);

    CloudLoginAttack::Options options;
    options.host = url.host();
    options.port = url.port();
    options.tag = requests.tag(CloudRequestCodes::kLogin);
    options.payload = requests.payload(CloudRequestCodes::kLogin, {QStringLiteral("ann"), digest(QStringLiteral("guess"))});
    options.addresses = kAttackAddresses;
    options.attemptsPerSecond = kAttemptsPerSecond;
    options.unansweredPerAddress = kUnansweredPerAddress;
    CloudLoginAttack attack(options);
    Times attacked;
    const auto start = std::chrono::steady_clock::now();
    attack.start();
    for (int second = 0; second < attackSeconds; ++second) {
        std::this_thread::sleep_until(start + std::chrono::seconds(second));
        round(requests, client, &attacked);
    }
    attack.stop();

    int checked = 0;
    int held = 0;
    int other = 0;
    for (const CloudLoginAttack::Tally& tally : attack.tallies()) {
        checked += tally.checked;
        held += tally.held;
        other += tally.other.size();
    }
    std::printf("cloudlogin_bench: %d addresses x %d wrong attempts a second for %d s, %d requests per address at "
                "once\n",
                kAttackAddresses, kAttemptsPerSecond, attackSeconds, CloudService::kRequestsPerAddress);
    std::printf("  guesses checked %d, held %d, other answers %d\n", checked, held, other);
    std::printf(" idle (reference, %d rounds):\n", kIdleRounds);
    print("owner's log-in", idle.owner);
    print("other user's log-in and poll", idle.other);
    std::printf(" under attack (%d rounds, %d failed requests):\n", int(attacked.owner.size()), attacked.failures);
    print("owner's log-in", attacked.owner);
    print("other user's log-in and poll", attacked.other);
    const double owner = percentile(attacked.owner, 1.0);
    const double others = percentile(attacked.other, 1.0);
    std::printf("  slowest owner's log-in %.3f s / target %.1f s = %.2f; median vs idle %.2fx\n", owner,
                kOwnerTargetSeconds, owner / kOwnerTargetSeconds,
                percentile(attacked.owner, 0.5) / qMax(1e-9, percentile(idle.owner, 0.5)));
    std::printf("  slowest other user's log-in and poll %.3f s / target %.1f s = %.2f; median vs idle %.2fx\n", others,
                kOtherTargetSeconds, others / kOtherTargetSeconds,
                percentile(attacked.other, 0.5) / qMax(1e-9, percentile(idle.other, 0.5)));
    return 0;
}
