#include "processfixture.h"

#include "cloud/zumediaprojectclient.h"
#include "cova/shell/covaprocessextension.h"
#include "framework/zusettingsstore.h"
#include "host/zumox3componentinstance.h"
#include "host/zumox3hostaccess.h"
#include "host/zumox3hostproject.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "simhost/simproject.h"
#include "simhost/simprojectmanager.h"
#include "support/cloudsession.h"
#include "support/memorycredentialstore.h"
#include "support/testboxes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using orvanta::test::CloudSession;

void ProcessFixture::SetUpTestSuite()
{
    CloudSession* session = CloudSession::instance();
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(session->writeServiceKey());
}

void ProcessFixture::SetUp()
{
    ComponentFixture::SetUp();
    ASSERT_TRUE(m_dir.isValid());
    ZuCredentialStore::setInstance(std::make_unique<orvanta::test::MemoryCredentialStore>());
}

void ProcessFixture::TearDown()
{
    SimHost::SimProjectManager* manager = m_host->projectManager();
    while (!manager->projects().isEmpty())
        manager->close(manager->projects().last());
    ComponentFixture::TearDown();
}

CovaProcessExtension* ProcessFixture::process() const
{
    return m_instance ? m_instance->processObject() : nullptr;
}

ZuMediaProjectClient* ProcessFixture::client() const
{
    return process() ? process()->client() : nullptr;
}

ZuMox3HostProject* ProcessFixture::mirror(SimHost::SimProject* project)
{
    ZuMox3HostAccess* access = ZuMox3HostAccess::instance();
    return access && project ? access->mirrorOf(project->document()) : nullptr;
}

SimHost::SimProject* ProcessFixture::openSavedProject(const QString& name)
{
    const QString folder = m_dir.filePath(name);
    QDir().mkpath(folder);
    const QString file = QStringLiteral("%1/%2.prj").arg(folder, name);
    QFile touch(file);
    touch.open(QIODevice::WriteOnly);
    SimHost::SimProject* project = m_host->projectManager()->open(name, file);
    project->setFolder(folder);
    project->setSaved(true);
    return project;
}

bool ProcessFixture::logIn(const QString& name)
{
    return orvanta::test::logIn(client(), name);
}

qint64 ProcessFixture::seededProjectId()
{
    return CloudSession::instance()->projectId();
}

bool ProcessFixture::writeLocalCopy()
{
    ZuMediaProjectClient* cloud = client();
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    if (!cloud || !handler)
        return false;
    auto* copy = new ZuMediaProject;
    copy->setName(QLatin1String(CloudSession::kProjectName));
    copy->setOwner(cloud->userName(), cloud->userId());
    copy->setProjectId(seededProjectId());
    const QString path = cloud->localProjectFile(copy);
    copy->setFilePath(path);
    const bool saved = !path.isEmpty() && QDir().mkpath(QFileInfo(path).absolutePath())
        && copy->save(QStringLiteral("xml"), handler);
    copy->release();
    cloud->clearLocalProjectRecords();
    return saved;
}

bool ProcessFixture::seedDocument()
{
    ZuMediaProjectClient* cloud = client();
    CloudSession* session = CloudSession::instance();
    if (!cloud || !session)
        return false;
    auto* document = new ZuMediaProject;
    document->setName(QLatin1String(CloudSession::kProjectName));
    document->setOwner(cloud->userName(), cloud->userId());
    for (const char* member : {CloudSession::kAlice, CloudSession::kBob})
        document->addMemberFolder(QLatin1String(member), quint64(session->userId(QLatin1String(member))));
    document->setProjectId(seededProjectId());
    const bool uploaded = cloud->uploadProject(document);
    document->release();
    return uploaded;
}

bool ProcessFixture::isTaskOf(ZuMox3HostProject* mirror) const
{
    return mirror && mirror->projectTasks().contains(static_cast<IZuHostProjectTask*>(process()));
}
