/*
 * Brings a simulated host, a component instance and a local cloud service into known states for
 * tests of the process object. The process object is reached through the instance and the client
 * through the process object, with null passed on when a link is absent; the service side comes
 * from the shared CloudSession. openSavedProject prepares the host's side, writeLocalCopy the
 * user's disk and seedDocument the service. The last two make the client's user the owner, so
 * logIn has to come before them.
 */
#include "processfixture.h"

#include "audio/files/zumediafile.h"
#include "cloud/zumediaprojectclient.h"
#include "cloudservice.h"
#include "cloudstore.h"
#include "cloudtestservice.h"
#include "cova/shell/covaprocessextension.h"
#include "framework/zunodedocument.h"
#include "framework/zusettingsstore.h"
#include "host/component/zumox3componentinstance.h"
#include "host/access/zumox3hostaccess.h"
#include "host/project/zumox3hostproject.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediatrack.h"
#include "simhost/simattributelist.h"
#include "simhost/simproject.h"
#include "simhost/simprojectmanager.h"
#include "support/cloudsession.h"
#include "support/memorycredentialstore.h"
#include "support/testboxes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using orvanta::test::CloudSession;

namespace {

constexpr int kSeededFileBytes = 4096;
// Where a host project keeps the module's session (the module's own format).
const char kSessionSection[] = "ZuMox3HostProjectAttributesName_Orvanta";
const char kSessionKey[] = "ProjectSession";

} // namespace

void ProcessFixture::SetUp()
{
    ComponentFixture::SetUp();
    ASSERT_TRUE(m_dir.isValid());
    // Set after the base set-up, so that the in-memory store is the one in force when the test
    // body runs.
    ZuCredentialStore::setInstance(std::make_unique<orvanta::test::MemoryCredentialStore>());
}

void ProcessFixture::TearDown()
{
    SimHost::SimProjectManager* manager = m_host->projectManager();
    // The list is read anew on each pass because closing a project changes it. The projects go
    // before the base teardown, while the manager is still there to close them.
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
    // Looks the mirror up by the host's document, not by the SimProject itself. A null project or
    // an access root that does not exist yet gives null.
    ZuMox3HostAccess* access = ZuMox3HostAccess::instance();
    return access && project ? access->mirrorOf(project->document()) : nullptr;
}

SimHost::SimProject* ProcessFixture::openSavedProject(const QString& name, quint64 session)
{
    const QString folder = m_dir.filePath(name);
    QDir().mkpath(folder);
    const QString file = QStringLiteral("%1/%2.prj").arg(folder, name);
    QFile touch(file);
    // Opening for writing creates an empty file, so the path handed to the manager exists on disk.
    touch.open(QIODevice::WriteOnly);
    SimHost::SimProject* project = m_host->projectManager()->open(name, file);
    project->setFolder(folder);
    project->setSaved(true);
    // Session 0 means a project without cloud data: no section is written at all, rather than one
    // holding 0.
    if (session != 0) {
        auto* section = new SimHost::SimAttributeList(&m_host->log());
        Tarvik::FVariant id;
        id.setInt(std::int64_t(session));
        section->store(kSessionKey, id);
        Tarvik::FVariant value;
        value.setObject(section);
        project->attributes()->store(kSessionSection, value);
        // Gives up the reference from new, and only after the project's attributes have stored the
        // section.
        section->release();
    }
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
    // The path is asked for with the copy as argument, so name, owner and project id are set
    // first.
    const QString path = cloud->localProjectFile(copy);
    copy->setFilePath(path);
    // The steps stop at the first failure: an empty path makes no folder, and without the folder
    // nothing is saved.
    const bool saved = !path.isEmpty() && QDir().mkpath(QFileInfo(path).absolutePath())
        && copy->save(QStringLiteral("xml"), handler);
    copy->release();
    cloud->clearLocalProjectRecords();
    return saved;
}

bool ProcessFixture::seedDocument(const QString& bobsFile, qint64 bobsMediaId)
{
    ZuMediaProjectClient* cloud = client();
    CloudSession* session = CloudSession::instance();
    if (!cloud || !session)
        return false;
    auto* document = new ZuMediaProject;
    document->setName(QLatin1String(CloudSession::kProjectName));
    document->setOwner(cloud->userName(), cloud->userId());
    // Both folders are made even without a file name; the lookup of bob's folder below uses its
    // result unchecked and relies on this loop.
    for (const char* member : {CloudSession::kAlice, CloudSession::kBob})
        document->addMemberFolder(QLatin1String(member), quint64(session->userId(QLatin1String(member))));
    document->setProjectId(seededProjectId());
    if (!bobsFile.isEmpty()) {
        const quint64 bob = quint64(session->userId(QLatin1String(CloudSession::kBob)));
        ZuMediaTrack* track =
            document->findMemberFolder(QLatin1String(CloudSession::kBob), bob)->createSubTrack(ZuMediaTrack::kAudio,
                                                                                                nullptr, 0);
        ZuMediaClip* clip = track->createClip(ZuMediaFile::kAudio);
        clip->setMediaFile(bobsFile);
        clip->mediaIds().mediaID = quint64(bobsMediaId);
        // The file is planted under the clip's own file name in the project's remote folder, with
        // bob as its owner, so that clip and stored file belong together.
        const QString remote = cloud->remoteProjectFolder(document) + QLatin1Char('/') + bobsFile;
        if (!CloudTestService::plantFile(session->service().store(), remote, qint64(bob),
                                         QByteArray(kSeededFileBytes, 'b')))
            return false;
    }
    // The service merges an upload by member and keeps bob's part as bob
    // last wrote it: the seed takes the place of the stored document.
    const bool uploaded = cloud->uploadProject(document)
        && CloudTestService::plantFile(session->service().store(), cloud->remoteProjectFile(document),
                                       qint64(cloud->userId()), nodeDocumentText(document, QStringLiteral("xml")));
    document->release();
    return uploaded;
}

bool ProcessFixture::isTaskOf(ZuMox3HostProject* mirror) const
{
    // The cast gives the pointer to the task interface inside the process object, which is the
    // type the list holds and compares.
    return mirror && mirror->projectTasks().contains(static_cast<IZuHostProjectTask*>(process()));
}
