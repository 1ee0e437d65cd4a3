/*
 * Holds one counted reference to a media project through a guarded pointer, so a project already
 * destroyed reads as null and is not released again.
 */
#include "host/access/zuhostmediaprojectadapter.h"

#include "media/zumediaproject.h"

ZuHostMediaProjectAdapter::ZuHostMediaProjectAdapter(const QString& name, ZuObject* owner,
                                                     QValidator* validator)
    : ZuObject(name, owner),
      m_project(new ZuMediaProject(this)),
      m_validator(validator)
{
}

ZuHostMediaProjectAdapter::~ZuHostMediaProjectAdapter()
{
    if (m_project)
        m_project->release();
}

void ZuHostMediaProjectAdapter::setProject(ZuMediaProject* project)
{
    if (project == m_project.data())
        return;
    if (ZuMediaProject* current = m_project.data()) {
        // The old project is still referenced here; the pointer is cleared before the release.
        clearTrackAdapters(project);
        m_project.clear();
        current->release();
    }
    m_project = project;
    if (project)
        project->retain();
}
