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
