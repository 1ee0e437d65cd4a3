#pragma once

#include "host/izuhostprojecttask.h"
#include "host/zuhostmediaprojectadapter.h"

class IZuHostProject;
class ZuHostAccess;

// Turns a host project mirror's changes into media project changes. It
// registers as a task of its project; the changes themselves come with
// the adapter's own work.
class ZuMox3HostMediaProjectAdapter : public ZuHostMediaProjectAdapter, public IZuHostProjectTask
{
    Q_OBJECT

public:
    // project may be null (then the adapter follows nothing).
    ZuMox3HostMediaProjectAdapter(ZuHostAccess* hostAccess, ZuObject* owner, IZuHostProject* project,
                                  QValidator* validator);
    // Leaves its project's task list.
    ~ZuMox3HostMediaProjectAdapter() override;

    void refreshFromHost() override;
    void clearTrackAdapters(ZuMediaProject* next) override;
    void collectMediaFiles(int kind) override;

    // IZuHostProjectTask
    void projectDetached(IZuHostProject* project) override;
    void hostProjectChanged(IZuHostProject* project) override;
    void projectStored(IZuHostProject* project) override;
    void trackChanged(IZuHostTrack* track) override;
    void trackRemoved(IZuHostTrack* track) override;
    void tracksChanged() override;

    IZuHostProject* hostProject() const { return m_hostProject; }
    ZuHostAccess* hostAccess() const { return m_hostAccess; }

private:
    ZuHostAccess* m_hostAccess = nullptr;
    IZuHostProject* m_hostProject = nullptr;
};
