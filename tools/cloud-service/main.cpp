// orvanta-cloud-service: the local cloud service as a program. Prints where
// it listens, logs each request (redacted) to standard error and stops on
// SIGINT or SIGTERM. With --add-user it adds an account instead and exits.
#include "cloudaccounttool.h"
#include "cloudrequestlog.h"
#include "cloudservice.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <csignal>
#include <cstdio>
#include <optional>
#include <pthread.h>

namespace {

constexpr char kUsage[] =
    "usage: orvanta-cloud-service --state-dir DIR [--listen HOST:PORT] [--storage HOST]\n"
    "                             [--certs DIR] [--requests FILE] [--quiet]\n"
    "       orvanta-cloud-service --state-dir DIR --add-user NAME [--email ADDRESS]\n"
    "                             (the password is read from standard input)\n";
constexpr char kDefaultListen[] = "127.0.0.2:48443";

bool splitHostPort(const QString& text, QString* host, int* port)
{
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    *port = colon > 0 ? text.mid(colon + 1).toInt(&ok) : 0;
    *host = text.left(colon);
    return ok && *port >= 0 && *port <= 65535;
}

// Exit status 2 marks a wrong command line; failures in this function's callers after parsing
// return 1.
int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    CloudServiceConfig config;
    config.certificateDir = CloudServiceConfig::defaultCertificateDir();
    config.requestTable = CloudServiceConfig::defaultRequestTable();
    config.blackHoleHost.clear();
    QString listen = QString::fromLatin1(kDefaultListen);
    bool quiet = false;
    // Set even when empty: an empty name is refused, not taken for no --add-user.
    std::optional<QString> addUser;
    QString email;
    for (int i = 1; i < argc; ++i) {
        const QString option = QString::fromLocal8Bit(argv[i]);
        // Handled before the check for a following value, because this option takes none and may
        // stand last.
        if (option == QLatin1String("--quiet")) {
            quiet = true;
            continue;
        }
        if (i + 1 >= argc)
            return usage();
        // Steps past the value, so it is never read as an option itself, even when it starts with
        // dashes. A repeated option keeps its last value.
        const QString value = QString::fromLocal8Bit(argv[++i]);
        if (option == QLatin1String("--listen"))
            listen = value;
        else if (option == QLatin1String("--state-dir"))
            config.stateDir = value;
        else if (option == QLatin1String("--storage"))
            config.storageHost = value;
        else if (option == QLatin1String("--certs"))
            config.certificateDir = value;
        else if (option == QLatin1String("--requests"))
            config.requestTable = value;
        else if (option == QLatin1String("--add-user"))
            addUser = value;
        else if (option == QLatin1String("--email"))
            email = value;
        else
            return usage();
    }
    // Fills the host and port of the configuration as it checks them; the default address takes
    // the same path.
    if (config.stateDir.isEmpty() || !splitHostPort(listen, &config.host, &config.port))
        return usage();
    if (!email.isEmpty() && !addUser)
        return usage();
    // Succeeds when the folder already exists, and creates missing parents. It runs ahead of both
    // modes, since each gets this configuration.
    if (!QDir().mkpath(config.stateDir)) {
        std::fprintf(stderr, "orvanta-cloud-service: cannot create %s\n", qPrintable(config.stateDir));
        return 1;
    }

    // This branch returns before the signals are blocked, so Ctrl+C can still end the program
    // while it waits for the password.
    if (addUser) {
        QFile input;
        input.open(stdin, QIODevice::ReadOnly);
        QString message;
        const int status = CloudAccountTool::addUser(config, *addUser, email, &input, &message);
        std::fprintf(status == 0 ? stdout : stderr, "orvanta-cloud-service: %s\n", qPrintable(message));
        return status;
    }

    // Every thread the service starts inherits the blocked signals, so only
    // the wait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    CloudService service(config);
    // Set before the start, so the echo is in place when the first request comes.
    if (!quiet) {
        service.log().setEcho([](const QString& line) {
            std::fprintf(stderr, "%s\n", qPrintable(line));
            std::fflush(stderr);
        });
    }
    QString error;
    if (!service.start(&error)) {
        std::fprintf(stderr, "orvanta-cloud-service: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("orvanta-cloud-service: listening on %s storage %s\n", qPrintable(service.serviceAddress()),
                qPrintable(service.storageAddress()));
    // Standard output into a pipe is buffered in full, and the program now waits without printing;
    // unflushed, a reader would not see the addresses until exit.
    std::fflush(stdout);

    int received = 0;
    // The signal is taken here as a plain return, not in a signal handler, so stop() may lock and
    // allocate like ordinary code. One that came during the start is still pending and ends the
    // wait at once.
    sigwait(&stopSignals, &received);
    service.stop();
    return 0;
}
