// CovaProcessExtension: the link between the host's project and the
// connected cloud project, and the answers to the media synchronisation.
#include "cova/shell/covaprocessextension.h"

#include "audio/izuplughostaction.h"
#include "cloud/zufilenamevalidator.h"
#include "cloud/zumediaprojectclient.h"
#include "framework/qguivalue.h"
#include "framework/zuutilities.h"
#include "host/media/izuhostmedia.h"
#include "host/project/izuhostproject.h"
#include "host/media/izuhostprojectedit.h"
#include "host/access/zuhostaccess.h"
#include "host/access/zuhostprojectadapter.h"
#include "host/media/zumox3hostmediapool.h"
#include "host/media/zumox3hostmediaprojectadapter.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojectextension.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediaprojectproperties.h"
#include "media/zumediatrack.h"

#include <QFileInfo>
#include <QMessageBox>

namespace {

// Releases a host object at the end of a scope.
template <typename T>
struct HostReleaser
{
    // May be null, in which case nothing is released. Hold one instance per object and do not copy
    // it, as each instance releases once.
    T* object;
    ~HostReleaser()
    {
        if (object)
            object->release();
    }
};

} // namespace

// Takes the first of the user's stored links whose host project file exists on this computer, so
// links to moved or deleted files are passed over. An empty projectPath in the result means that
// there is no usable link.
ZuMediaProjectPathInfo CovaProcessExtension::findHostLink(ZuMediaProject* project)
{
    ZuMediaProjectClient* client = this->client();
    if (!client || !project)
        return {};
    const QString userName = client->userName();
    ZuMediaProjectExtension* extension =
        ZuMediaProject::findOrCreateTrackExtension(project, userName, client->userId());
    if (!extension)
        return {};
    for (const ZuMediaProjectPathInfo& link : extension->paths(userName)) {
        if (QFileInfo(link.projectPath).isFile())
            return link;
    }
    return {};
}

// Records the host's active project in the connected cloud project under the user's name. An
// unsaved host project has no file or folder yet and is skipped; the link is then stored by a
// later call, once the project has been saved.
void CovaProcessExtension::storeHostLink()
{
    ZuMediaProjectClient* client = this->client();
    ZuMediaProject* project = m_connectedProject.data();
    if (!project || !client || client->userName().isEmpty())
        return;
    const QString userName = client->userName();
    ZuMediaProjectExtension* extension =
        ZuMediaProject::findOrCreateTrackExtension(project, userName, client->userId());
    if (!extension)
        return;
    ZuHostAccess* access = hostAccess();
    IZuHostProject* host = access ? access->activeProject() : nullptr;
    if (!host)
        return;
    const QString file = host->projectFilePath();
    const QString folder = host->projectFolderPath();
    if (file.isEmpty() || folder.isEmpty())
        return;
    // The flag stays set until hostProjectStoredOrChanged() turns it into an upload, so a link
    // added while a project is being connected goes up with the next host change or save.
    if (extension->addPath(userName, file, folder, qint64(host->projectSession())))
        m_linkChanged = true;
}

void CovaProcessExtension::hostProjectStoredOrChanged(IZuHostProject* project)
{
    if (!project || project != m_attachedProject)
        return;
    if (m_connectedProject && ZuMediaProjectHandler::instance()) {
        storeHostLink();
        if (m_linkChanged) {
            // Cleared before the upload value is raised, so a nested call would raise it again
            // only if storeHostLink() reported another change.
            m_linkChanged = false;
            ZuMediaProjectClient* client = this->client();
            if (QGuiValue* upload = client ? client->valueById(ZuMediaProjectClient::kUploadProject) : nullptr)
                upload->setValue(1.0);
        }
    }
    rebuildSnapshot();
}

// An existing link is enough for true. Otherwise the host must have an active project that is
// saved and not yet connected to a cloud project; where one is lacking, the host is first asked to
// create or save it. Each false follows a message box.
bool CovaProcessExtension::prepareCloudConnection(const QString& path)
{
    ZuMediaProject* document = ZuMediaProject::loadFromFile(path, ZuMediaProjectHandler::instance());
    const ZuMediaProjectPathInfo link = findHostLink(document);
    // The link was returned by value, so it stays usable after the document is released.
    if (document)
        document->release();
    if (!link.projectPath.isEmpty())
        return true;

    ZuHostAccess* access = hostAccess();
    IZuPlugHostAction* host = plugHostAction();
    IZuHostProject* project = access ? access->activeProject() : nullptr;
    if (!project) {
        if (host)
            host->newProject();
        // The active project is asked for again, because the user may have cancelled the host's
        // new-project step.
        project = access ? access->activeProject() : nullptr;
    }
    if (!project) {
        showWarningMessage(nullptr, tr("Info"),
                           QStringLiteral("You need to create and save a project to sync to a cloud project."),
                           QMessageBox::Ok);
        return false;
    }
    // Reads name and folder afresh on each call, so the second check sees whether saveProject()
    // really led to a saved project.
    auto saved = [project] { return !project->projectName().isEmpty() && !project->projectFolderPath().isEmpty(); };
    if (!saved()) {
        if (host)
            host->saveProject();
        if (!saved()) {
            showWarningMessage(nullptr, tr("Info"),
                               QStringLiteral("You need to save your project to connect to a cloud project"),
                               QMessageBox::Ok);
            return false;
        }
    }
    ZuMediaProjectClient* client = this->client();
    const quint64 session = project->projectSession();
    for (ZuMediaProjectProperties* record : client ? client->cloudProjects() : QList<ZuMediaProjectProperties*>()) {
        // One host project can serve one cloud project only: if its session is 42 and the cloud
        // list holds id 42, it is taken and the connection is refused.
        if (record && quint64(record->id()) == session) {
            showWarningMessage(nullptr, tr("Info"),
                               QStringLiteral("Your current %1 project is already connected to a Cloud project. "
                                              "Please create a new empty one.")
                                   .arg(project->projectName()),
                               QMessageBox::Ok);
            return false;
        }
    }
    return true;
}

void CovaProcessExtension::mediaProjectChanged(ZuMediaProject* project)
{
    // While applyCloudProjectToHost() writes, m_applying is set and project changes are ignored
    // here, which keeps the write from starting itself again. The project already connected is
    // ignored too.
    if (m_applying || !project || project == m_connectedProject.data())
        return;
    if (project->currentUserName().isEmpty())
        return;
    project->setUndoSuspended(false);
    // Drops all connections from the old project, including the lambda below, which has this
    // object as its context. Otherwise the old project would go on rebuilding or clearing the new
    // one's snapshot.
    if (ZuMediaProject* previous = m_connectedProject.data())
        disconnect(previous, nullptr, this, nullptr);
    m_connectedProject = project;
    connect(project, &ZuMediaProject::memberStateChanged, this, &CovaProcessExtension::projectMemberStateChanged);
    connect(project, &ZuMediaProject::projectChanged, this, &CovaProcessExtension::rebuildSnapshot);
    connect(project, &ZuMediaProject::undoPointAdded, this, &CovaProcessExtension::rebuildSnapshot);
    // When destroyed() is emitted the project's own part is already torn down, so the snapshot is
    // emptied instead of being rebuilt from it.
    connect(project, &QObject::destroyed, this, [this] { m_snapshot.clear(); });

    const ZuMediaProjectPathInfo link = findHostLink(project);
    ZuHostAccess* access = hostAccess();
    // Opens the linked host project unless it is attached already: a link with id 42 opens its
    // file when session 7 is attached, but not when 42 is.
    if (!link.projectPath.isEmpty() && access
        && (!m_attachedProject || m_attachedProject->projectSession() != quint64(link.projectUniqueId))) {
        // Opening can bring projectActivated() and through it synchronizeConnectedProject(); the
        // flag stops that from downloading a project while this one is being connected.
        m_opening = true;
        access->openProject(link.projectPath, link.workingPath);
        m_opening = false;
    }
    // Comes after the opening, so that the cloud project is written into the newly opened host
    // project and not into the one before it.
    applyCloudProjectToHost();
    updateCreateProjectState();
    storeHostLink();
    rebuildSnapshot();
}

void CovaProcessExtension::projectMemberStateChanged()
{
    applyCloudProjectToHost();
}

// Writes the connected project into the host with the mirror adapter switched off, then switches
// it on and lets it read the result once. Without an attached project there is no adapter, and
// without a writer only the mirror is refreshed.
void CovaProcessExtension::applyCloudProjectToHost()
{
    ZuMediaProject* project = m_connectedProject.data();
    ZuMediaProjectClient* client = this->client();
    ZuMox3HostMediaProjectAdapter* adapter = nullptr;
    if (m_attachedProject) {
        QValidator* validator = client ? client->fileNameValidator() : nullptr;
        adapter = m_attachedProject->mediaProjectAdapter(validator);
        if (adapter) {
            adapter->setValidator(validator);
            if (adapter->project() != project)
                adapter->setProject(project);
            adapter->setEnabled(false);
        }
    }
    ZuHostAccess* access = hostAccess();
    if (ZuHostProjectAdapter* writer = access ? access->createProjectAdapter() : nullptr) {
        m_applying = true;
        writer->applyMediaProject(project, client ? client->userName() : QString());
        writer->release();
        // Runs after the write and still under m_applying, so project changes caused by reloading
        // are ignored as well.
        reloadHostMedia();
        m_applying = false;
    }
    if (adapter) {
        adapter->setEnabled(true);
        adapter->refreshFromHost();
    }
    rebuildSnapshot();
}

// Id 0 means no media and gives an empty path. Searches all tracks and stops at the first clip
// with the id.
QString CovaProcessExtension::connectedClipPath(std::int64_t mediaId)
{
    ZuMediaProject* project = m_connectedProject.data();
    if (!project || mediaId == 0)
        return QString();
    for (ZuMediaTrack* track : project->allTracks(IZuHostProject::kAllTracks)) {
        for (ZuMediaClip* clip : track->clips()) {
            if (qint64(clip->mediaIds().mediaID) == mediaId)
                return CovaClipCopySnapshot::clipPath(project, clip);
        }
    }
    return QString();
}

void CovaProcessExtension::reloadHostMedia()
{
    ZuMox3HostMediaPool* pool = m_attachedProject ? m_attachedProject->hostMediaPool() : nullptr;
    if (!pool)
        return;
    for (IZuHostMedia* media : pool->mediaPoolListeners()) {
        // One edit per media object, released at the end of each pass, also when the pass is left
        // early by continue.
        HostReleaser<IZuHostProjectEdit> edit{m_attachedProject->createProjectEdit()};
        if (!edit.object)
            continue;
        // Members' parts lie in folders of their own: the clip of the same id knows where.
        const QString file =
            media->mediaKind() == IZuHostMedia::kMidiPart ? connectedClipPath(media->mediaId()) : media->filePath();
        if (file.isEmpty())
            continue;
        // A reloaded media object leaves the waiting list. One that fails, or has no path yet,
        // stays on it and is tried again at the next reload.
        if (media->reloadFile(file, edit.object)) {
            pool->removeMediaPoolListener(media);
            edit.object->setName(tr("Reload Media file"));
        }
    }
    rebuildSnapshot();
}

void CovaProcessExtension::mediaFileLoaded(ZuMediaProject*, QString localFileName)
{
    ZuMox3HostMediaPool* pool = m_attachedProject ? m_attachedProject->hostMediaPool() : nullptr;
    if (!client() || !pool || !m_connectedProject)
        return;
    for (IZuHostMedia* media : pool->mediaPoolListeners()) {
        // Finds the waiting media through the clip of the same id, whatever the media kind. The
        // paths are compared as plain text, so both must be spelled alike.
        const QString expected = connectedClipPath(media->mediaId());
        if (expected.isEmpty() || expected != localFileName)
            continue;
        HostReleaser<IZuHostProjectEdit> edit{m_attachedProject->createProjectEdit()};
        if (!edit.object)
            continue;
        if (media->reloadFile(localFileName, edit.object)) {
            pool->removeMediaPoolListener(media);
            edit.object->setName(tr("Reload Media File"));
        }
    }
    rebuildSnapshot();
}

void CovaProcessExtension::loginChanged()
{
    synchronizeConnectedProject();
}

// Runs after log-in and after a host project is activated. It looks for the local record whose id
// is the attached project's session and downloads that project, stopping at the first match.
void CovaProcessExtension::synchronizeConnectedProject()
{
    ZuMediaProjectClient* client = this->client();
    if (m_opening || !m_attachedProject || !client || !client->isLoggedIn())
        return;
    const quint64 session = m_attachedProject->projectSession();
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    ZuMediaProject* current = handler ? handler->currentProject() : nullptr;
    // The matching cloud project is open already, so there is nothing to fetch.
    if (current && quint64(current->projectId()) == session)
        return;
    for (ZuMediaProjectProperties* record : client->localProjects()) {
        if (!record || quint64(record->id()) != session)
            continue;
        const QString name = record->name();
        client->reportMessage(tr("Synchronizing project '%1'").arg(name), 1);
        client->downloadProject(record, nullptr);
        updateCreateProjectState();
        client->reportMessage(tr("Synchronizing project '%1' done").arg(name), 1);
        return;
    }
}

// ---- IMediaClipCopy

QString CovaProcessExtension::mediaSourceFile(const QString& mediaName, bool& replace)
{
    return m_snapshot.sourceFileForUpload(mediaName, replace);
}

QString CovaProcessExtension::hostTargetFile(const QString& localPath)
{
    return m_snapshot.targetFileForDownload(localPath);
}

void CovaProcessExtension::mediaFileCopied(const QString&)
{
    // The host mirror belongs to the GUI thread; the queued call carries no
    // data of this thread.
    QMetaObject::invokeMethod(this, "reloadHostMedia", Qt::QueuedConnection);
}

// Reads the host's active project directly and not m_attachedProject, so the snapshot can describe
// a project that is not attached. Missing parts are passed on as null.
void CovaProcessExtension::rebuildSnapshot()
{
    // The connected project's signals lead back here. A call made during a rebuild is dropped, not
    // queued.
    if (m_rebuilding)
        return;
    m_rebuilding = true;
    ZuHostAccess* access = hostAccess();
    ZuMediaProjectClient* client = this->client();
    m_snapshot.rebuild(m_connectedProject.data(), access ? access->activeProject() : nullptr,
                       client ? client->fileNameValidator() : nullptr);
    m_rebuilding = false;
}
