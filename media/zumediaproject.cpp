#include "media/zumediaproject.h"

ZuMediaProject::ZuMediaProject(ZuObject* ownerObject)
    : ZuNode(QStringLiteral("ZuMediaProject"), nullptr, ownerObject)
{
}

QString ZuMediaProject::projectFolder() const
{
    return m_projectFolder;
}

void ZuMediaProject::setProjectFolder(const QString& folder)
{
    m_projectFolder = folder;
}

bool ZuMediaProject::isHosted() const
{
    return m_hosted;
}

void ZuMediaProject::setHosted(bool hosted)
{
    m_hosted = hosted;
}

bool ZuMediaProject::isModified() const
{
    return m_modified;
}

void ZuMediaProject::setModified(bool modified)
{
    m_modified = modified;
}

QString ZuMediaProject::currentUserName() const
{
    return m_currentUserName;
}

void ZuMediaProject::setCurrentUserName(const QString& userName)
{
    m_currentUserName = userName;
}
