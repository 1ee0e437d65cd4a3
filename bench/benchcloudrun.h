#pragma once

#include "benchcloud.h"

#include <QApplication>
#include <QTemporaryDir>
#include <memory>

// A benchmark's process against the local cloud service: settings under a
// temporary home, offscreen, the program's own names, and the service
// started over a temporary state folder.
class BenchCloudRun
{
public:
    BenchCloudRun(int& argc, char** argv)
        : m_app(argc, argv)
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Tarvik"));
        QCoreApplication::setApplicationName(QStringLiteral("Orvanta"));
        m_service = startBenchService(m_state.path());
    }

    // Null (with the reason on standard error) when the service did not start.
    CloudService* service() const { return m_service.get(); }
    QString homePath() const { return m_home.dir.path(); }

private:
    struct Home
    {
        Home()
        {
            useBenchHome(dir);
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        QTemporaryDir dir;
    };

    Home m_home;
    QApplication m_app;
    QTemporaryDir m_state;
    std::unique_ptr<CloudService> m_service;
};
