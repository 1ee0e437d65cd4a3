#pragma once

#include "framework/zusingleton.h"
#include "host/zuhostaccess.h"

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
};
