#pragma once

#include "cloudservice.h"

#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <memory>

// A local cloud service for one test: a fresh state folder, the build's
// certificates, a clock the test can move, a quick password hash.
class CloudTestService
{
public:
    static constexpr int kTestHashIterations = 1000;

    // adjust may change the configuration before the first start.
    explicit CloudTestService(const std::function<void(CloudServiceConfig&)>& adjust = {});
    ~CloudTestService();

    // Starts the service (again, on the same state and port, after a stop).
    bool start();
    void stop();

    CloudService& service();
    CloudServiceConfig& config();
    QString stateDir() const;
    // Moves the service's clock forward.
    void advanceClock(qint64 seconds);
    // Stores the bytes at the path in the owner's folder past every
    // request, as an older version or a damaged disk may have left them.
    bool plantFile(const QString& path, qint64 ownerId, const QByteArray& bytes);
    static bool plantFile(CloudStore& store, const QString& path, qint64 ownerId, const QByteArray& bytes);

    // A file of the build's certificate folder ("ca.pem", "service.pem", ...).
    static QString certificateFile(const QString& fileName);

private:
    QTemporaryDir m_dir;
    CloudServiceConfig m_config;
    std::shared_ptr<std::atomic<qint64>> m_clockOffset;
    std::unique_ptr<CloudService> m_service;
};
