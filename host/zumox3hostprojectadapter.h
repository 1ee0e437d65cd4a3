#pragma once

#include "host/zuhostprojectadapter.h"

class IZuHostProject;
class ZuMox3HostAccess;

// Writes a media project into a host project; the writing comes with the
// adapter's own work.
class ZuMox3HostProjectAdapter : public ZuHostProjectAdapter
{
public:
    // The caller owns the adapter.
    ZuMox3HostProjectAdapter(ZuMox3HostAccess* hostAccess, IZuHostProject* project);

    void applyMediaProject(ZuMediaProject* mediaProject, const QString& userName) override;

    IZuHostProject* hostProject() const { return m_hostProject; }

private:
    IZuHostProject* m_hostProject = nullptr;
};
