/*
 * Holds one project's listing values as its own copies, so a record stays readable after the
 * project it was read from is gone.
 */
#include "media/zumediaprojectproperties.h"

#include "media/zumediaproject.h"

ZuMediaProjectProperties::ZuMediaProjectProperties(qint64 id, const QString& ownerName, const QString& meta,
                                                   qint64 ownerId, const QString& name, const QString& filePath)
    : m_name(name), m_ownerName(ownerName), m_filePath(filePath), m_meta(meta), m_id(id), m_ownerId(ownerId)
{
}

void ZuMediaProjectProperties::readProject(ZuMediaProject* project)
{
    if (!project)
        return;
    m_id = project->projectId();
    m_ownerId = static_cast<qint64>(project->ownerId());
    m_name = project->nodeName();
}

void ZuMediaProjectProperties::setMemberIds(const QList<quint64>& ids)
{
    if (ids != m_memberIds)
        m_memberIds = ids;
    // Set for an equal list too, which tells a delivered empty list from one not yet set.
    m_membersKnown = true;
}
