#pragma once

#include "framework/zusingleton.h"
#include "host/zuhostaccess.h"


namespace Tarvik {
class IHostProjectDocument;
}

// Process-wide root of the mirror of a Mox host's project.
class ZuMox3HostAccess : public ZuSingleton<ZuMox3HostAccess, ZuHostAccess>
{
public:
    // Also creates the host-factory service, which lives as long as this root.
    explicit ZuMox3HostAccess(ZuObject* owner);
    ~ZuMox3HostAccess() override;

    // Without a mirror of the host's project there is no project to give.
    IZuHostProject* activeProject() override;
    ZuHostMediaProjectAdapter* createMediaProjectAdapter() override;
    ZuHostProjectAdapter* createProjectAdapter() override;
    bool openProject(const QString& path, const QString& name) override;

    // Every instance that connects also disconnects; the root stays
    // connected, holding the first services given, until the last one has.
    void connectHost(Tarvik::IHostServices* services) override;
    void disconnectHost() override;
    bool isConnected() const { return m_connections > 0; }
    Tarvik::IHostServices* hostServices() const { return m_services; }

    // The mirror of a host project; none without mirrors.
    IZuHostProject* mirrorForHostProject(Tarvik::IHostProjectDocument* project);

private:
    Tarvik::IHostServices* m_services = nullptr;
    int m_connections = 0;
};
