/*
 * Keeps the adapter in its host project's task list while both exist. The constructor joins the
 * list and the destructor leaves it, unless projectDetached has cut the link before that. The
 * other notices and the refresh calls do nothing.
 */
#include "host/zumox3hostmediaprojectadapter.h"

#include "host/izuhostproject.h"

ZuMox3HostMediaProjectAdapter::ZuMox3HostMediaProjectAdapter(ZuHostAccess* hostAccess, ZuObject* owner,
                                                             IZuHostProject* project, QValidator* validator)
    : ZuHostMediaProjectAdapter(QStringLiteral("ZuMox3HostMediaProjectAdapter"), owner, validator)
    , m_hostAccess(hostAccess)
    , m_hostProject(project)
{
    if (m_hostProject)
        m_hostProject->addProjectTask(this);
}

ZuMox3HostMediaProjectAdapter::~ZuMox3HostMediaProjectAdapter()
{
    // Null after projectDetached, so a project that has already let go is not called again.
    if (m_hostProject)
        m_hostProject->removeProjectTask(this);
}

void ZuMox3HostMediaProjectAdapter::refreshFromHost() {}

void ZuMox3HostMediaProjectAdapter::clearTrackAdapters(ZuMediaProject*) {}

void ZuMox3HostMediaProjectAdapter::collectMediaFiles(int) {}

void ZuMox3HostMediaProjectAdapter::projectDetached(IZuHostProject* project)
{
    // A notice about another project leaves the link alone; for its own project, hostProject()
    // gives null from here on.
    if (project == m_hostProject)
        m_hostProject = nullptr;
}

void ZuMox3HostMediaProjectAdapter::hostProjectChanged(IZuHostProject*) {}

void ZuMox3HostMediaProjectAdapter::projectStored(IZuHostProject*) {}

void ZuMox3HostMediaProjectAdapter::trackChanged(IZuHostTrack*) {}

void ZuMox3HostMediaProjectAdapter::trackRemoved(IZuHostTrack*) {}

void ZuMox3HostMediaProjectAdapter::tracksChanged() {}
