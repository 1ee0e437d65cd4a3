/*
 * Runs a CloudService inside the test on a temporary folder that lives as long as this object.
 * Each start() builds a new service from m_config, so changes made through config() take effect at
 * the next start, and stored state carries over. start() must come before service() and the
 * plantFile() without a store, which dereference the service.
 */
#include "cloudtestservice.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

CloudTestService::CloudTestService(const std::function<void(CloudServiceConfig&)>& adjust)
    : m_clockOffset(std::make_shared<std::atomic<qint64>>(0))
{
    m_config.stateDir = m_dir.path();
    m_config.certificateDir = CloudServiceConfig::defaultCertificateDir();
    m_config.requestTable = CloudServiceConfig::defaultRequestTable();
    m_config.hashIterations = kTestHashIterations;
    // The clock holds the shared offset, not this object, so copies of the configuration follow
    // advanceClock() too.
    const auto offset = m_clockOffset;
    m_config.clock = [offset] { return QDateTime::currentSecsSinceEpoch() + offset->load(); };
    if (adjust)
        adjust(m_config);
}

CloudTestService::~CloudTestService()
{
    stop();
}

bool CloudTestService::start()
{
    // The old service object exists until its successor has been built, so it is stopped first.
    stop();
    m_service = std::make_unique<CloudService>(m_config);
    QString error;
    const bool started = m_service->start(&error);
    EXPECT_TRUE(started) << error.toStdString();
    // A restart keeps the port, as a client's addresses do.
    if (started)
        m_config.port = m_service->port();
    return started;
}

void CloudTestService::stop()
{
    if (m_service)
        m_service->stop();
}

CloudService& CloudTestService::service()
{
    return *m_service;
}

CloudServiceConfig& CloudTestService::config()
{
    return m_config;
}

QString CloudTestService::stateDir() const
{
    return m_dir.path();
}

void CloudTestService::advanceClock(qint64 seconds)
{
    *m_clockOffset += seconds;
}

bool CloudTestService::plantFile(const QString& path, qint64 ownerId, const QByteArray& bytes)
{
    return plantFile(m_service->store(), path, ownerId, bytes);
}

bool CloudTestService::plantFile(CloudStore& store, const QString& path, qint64 ownerId, const QByteArray& bytes)
{
    const QString blob = store.newBlobPath();
    QFile file(blob);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    // Flushes the buffered bytes before the store is given the blob.
    file.close();
    return store.putFile(path, ownerId, blob);
}

QString CloudTestService::certificateFile(const QString& fileName)
{
    return QDir(CloudServiceConfig::defaultCertificateDir()).filePath(fileName);
}
