#include "media/zumediaprojecthandler.h"

#include "media/zumediaproject.h"

#include <QPointer>

namespace {

QPointer<ZuMediaProjectHandler>& currentHandler()
{
    static QPointer<ZuMediaProjectHandler> handler;
    return handler;
}

} // namespace

ZuMediaProjectHandler::ZuMediaProjectHandler(ZuNode* parentNode, ZuObject* owner)
    : QObject(nullptr)
    , ZuObject(QStringLiteral("ZuMediaProjectHandler"), owner)
    , ZuCryptor(true, true)
{
    Q_UNUSED(parentNode);
    currentHandler() = this;
}

ZuMediaProjectHandler::~ZuMediaProjectHandler()
{
    if (m_currentProject) {
        ZuMediaProject* project = m_currentProject;
        m_currentProject = nullptr;
        project->release();
    }
}

ZuMediaProjectHandler* ZuMediaProjectHandler::instance()
{
    return currentHandler().data();
}

void ZuMediaProjectHandler::closeProject()
{
    if (!m_currentProject)
        return;
    ZuMediaProject* project = m_currentProject;
    m_currentProject = nullptr;
    project->release();
}

ZuMediaProject* ZuMediaProjectHandler::currentProject() const
{
    return m_currentProject;
}

void ZuMediaProjectHandler::setProject(ZuMediaProject* project)
{
    if (project == m_currentProject)
        return;
    closeProject();
    m_currentProject = project;
}
