#pragma once

#include "cloud/zumediaprojectclient.h"
#include "cloudrequestlog.h"
#include "cloudservice.h"
#include "cloudstore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>

// Points HOME and the XDG folders of this process (and its children) into
// the folder, so a run's settings stay there. Called before the Qt
// application is made.
inline void useBenchHome(const QTemporaryDir& home)
{
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    QDir().mkpath(home.path() + QStringLiteral("/config"));
    QDir().mkpath(home.path() + QStringLiteral("/data"));
}

// The local cloud service over the state folder, started; null (with the
// reason on standard error) when it cannot start.
inline std::unique_ptr<CloudService> startBenchService(const QString& stateDir)
{
    constexpr int kBenchHashIterations = 1000;
    CloudServiceConfig config;
    config.stateDir = stateDir;
    config.requestTable = CloudServiceConfig::defaultRequestTable();
    config.certificateDir = CloudServiceConfig::defaultCertificateDir();
    config.hashIterations = kBenchHashIterations;
    auto service = std::make_unique<CloudService>(config);
    // ORVANTA_BENCH_SERVICE_LOG=1 prints the service's log to standard
    // error, to see what the service made of a transfer that failed.
    if (qEnvironmentVariableIntValue("ORVANTA_BENCH_SERVICE_LOG") == 1)
        service->log().setEcho([](const QString& line) { std::fprintf(stderr, "service: %s\n", qPrintable(line)); });
    QString error;
    if (!service->start(&error)) {
        std::fprintf(stderr, "cloud service: %s\n", qPrintable(error));
        return nullptr;
    }
    return service;
}

// A client of the service at the address and port.
inline std::unique_ptr<ZuMediaProjectClient> makeBenchClient(const QString& address, int port)
{
    return std::make_unique<ZuMediaProjectClient>(nullptr, QStringList{address}, port, QStringLiteral("cova"));
}

// The password of the benchmarks' accounts.
inline const char* benchPassword()
{
    return "secret1";
}

// The registration of a benchmark account.
inline ZuMediaProjectClient::RegisterInfo benchRegistration(const QString& name)
{
    ZuMediaProjectClient::RegisterInfo info;
    info.userName = name;
    info.password = QLatin1String(benchPassword());
    info.email = name + QStringLiteral("@example.org");
    info.cloudService = QStringLiteral("AWS");
    return info;
}

// A client of the service with the other account registered and the user
// registered and logged in, counting in *completedSyncs the syncs that ended
// complete; null (with the reason on standard error) when a step failed.
inline std::unique_ptr<ZuMediaProjectClient> loggedInBenchClient(CloudService& service, const QString& other,
                                                                const QString& user, int* completedSyncs)
{
    constexpr int kRequestTimeoutMs = 60000;
    auto client = makeBenchClient(service.serviceAddress(), service.port());
    client->setTimeout(kRequestTimeoutMs);
    QObject::connect(client.get(), &ZuMediaProjectClient::newUserMessage, client.get(),
                     [completedSyncs](const QString& text, int) {
                         *completedSyncs += text == QLatin1String("Sync Project complete.");
                     });
    if (!client->registerUser(benchRegistration(other)) || !client->registerUser(benchRegistration(user))
        || !client->login(user, QLatin1String(benchPassword()))) {
        std::fprintf(stderr, "log-in failed\n");
        return nullptr;
    }
    return client;
}

// The service's id of a benchmark account, or 0.
inline quint64 benchUserId(CloudStore& store, const QString& name)
{
    const QString digest
        = QString::fromLatin1(QCryptographicHash::hash(benchPassword(), QCryptographicHash::Md5).toHex());
    CloudUser user;
    return store.checkLogin(name, digest, &user) ? quint64(user.id) : 0;
}

// Runs the event loop until done() holds or the time is up; done() then.
inline bool spinBenchUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Writes the bytes, making the file's folder.
inline bool writeBenchFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
