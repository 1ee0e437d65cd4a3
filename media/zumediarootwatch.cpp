/*
 * The constructors hand the project to follow(), which takes the current root as the baseline and
 * ties check() to the project's change signal.
 */
#include "media/zumediarootwatch.h"

#include "media/zumediaproject.h"
#include "media/zumediatrack.h"

ZuMediaRootWatch::ZuMediaRootWatch(ZuMediaProject* project, QObject* parent)
    : QObject(parent)
{
    follow(project);
}

ZuMediaRootWatch::ZuMediaRootWatch(ZuMediaTrack* root, QObject* parent)
    : QObject(parent)
{
    ZuMediaProject* project = projectOf(root);
    if (project && project->rootNode() == root)
        follow(project);
}

void ZuMediaRootWatch::follow(ZuMediaProject* project)
{
    if (!project)
        return;
    m_project = project;
    m_root = project->rootNode();
    connect(project, &ZuMediaProject::projectChanged, this, &ZuMediaRootWatch::check);
}

ZuMediaProject* ZuMediaRootWatch::project() const
{
    return m_project;
}

ZuMediaTrack* ZuMediaRootWatch::root() const
{
    return m_root;
}

ZuMediaProject* ZuMediaRootWatch::projectOf(ZuMediaTrack* track)
{
    // A track's rootNode() is the top node above it, while a project's rootNode() is its root
    // track.
    return track ? qobject_cast<ZuMediaProject*>(track->rootNode()) : nullptr;
}

bool ZuMediaRootWatch::check()
{
    if (!m_project)
        return false;
    // The old root is gone by now, so its guard reads null even when the
    // new tree happens to take its address.
    ZuMediaTrack* current = m_project->rootNode();
    if (current == m_root.data())
        return false;
    // Stored before the signal, so a slot that calls check() again gets false and no second
    // rootChanged.
    m_root = current;
    emit rootChanged(current);
    return true;
}
