// ZuMediaProjectClient: projects and the local folder. The cloud and local
// project lists, creating, downloading, uploading and deleting projects,
// their members, and where projects lie locally and in the cloud.
#include "cloud/zumediaprojectclient.h"

#include "cloud/zucloudprotocol.h"
#include "cloud/zulocalpath.h"
#include "cloud/zumediaprojectclient_p.h"
#include "cloud/zunetfiles.h"
#include "framework/qguivalue.h"
#include "framework/zunodedocument.h"
#include "framework/zuutilities.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojectformat.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediaprojectproperties.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// Local cloud folder: "<root>/<user>/projects/<project>".
constexpr char kProjectsFolder[] = "/projects";
// Counted in path parts below the root: "ann/projects/Song" has three, and the part at index 1 has
// to be the projects folder. isLocalProjectFolder relies on both before a folder may be removed.
constexpr int kProjectFolderDepth = 3;

// Request codes of projects.
constexpr int kRequestProjects = 4;
constexpr int kRequestCreateProject = 23;
constexpr int kRequestDeleteProject = 24;
constexpr int kRequestSetProjectMeta = 25;
constexpr int kRequestAddMember = 28;
constexpr int kRequestRemoveMember = 29;

// Hands out a reference to a function-local static, so the value is built on first use and
// setProjectFileSuffix can assign through it. There is one value for the whole process, shared by
// all clients.
QString& projectSuffix()
{
    static QString suffix = QLatin1String(ZuMediaProjectFormat::kProjectFileSuffix);
    return suffix;
}

// The records of a project list reply's "project" elements, new; those
// without name or id are left out.
QList<ZuMediaProjectProperties*> projectRecordsOf(const QDomElement& success)
{
    // The caller takes over the records: cloudProjects stores the whole list, while
    // fetchNewCloudProjects deletes those it already holds.
    QList<ZuMediaProjectProperties*> records;
    for (QDomElement e = success.firstChildElement(QStringLiteral("project")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("project"))) {
        const QString name = e.firstChildElement(QStringLiteral("name")).text();
        if (name.isEmpty())
            continue;
        // Ids are compared as unsigned numbers elsewhere, and 0 stands there for "the open
        // project" or "none", so an id of 0 or below must never enter a list.
        const qint64 id = ZuCloudProtocol::numberOf(e, QStringLiteral("id"));
        if (id <= 0)
            continue;
        const qint64 ownerId = ZuCloudProtocol::numberOf(e, QStringLiteral("ownerid"));
        auto* record = new ZuMediaProjectProperties(id, e.firstChildElement(QStringLiteral("ownername")).text(),
                                                    e.firstChildElement(QStringLiteral("meta")).text(), ownerId,
                                                    name, QString());
        // cloudProjectSize reads a size of 0 as "not known yet" and then asks the file storage, so
        // a missing or zero figure is left unset here.
        const qint64 size = ZuCloudProtocol::numberOf(e, QStringLiteral("size"));
        if (size != 0)
            record->setSize(size);
        records.append(record);
    }
    return records;
}

} // namespace

QStringList mediaprojectclient::mediaSuffixes()
{
    QStringList suffixes = ZuMediaClip::supportedSuffixes();
    suffixes.append(QStringLiteral("flac"));
    // The leading dot makes the later endsWith test match a real suffix: "wav" becomes ".wav",
    // which "take.wav" ends with and "mywav" does not. An entry that already has its dot stays as
    // it is.
    for (QString& suffix : suffixes) {
        if (!suffix.startsWith(QLatin1Char('.')))
            suffix.prepend(QLatin1Char('.'));
    }
    return suffixes;
}

QString mediaprojectclient::confinedMediaName(const QString& root, const QString& folder, const QString& name)
{
    QString relative = name;
    // The slash belongs to the prefix, so for the folder ".../Song" a name below ".../Song2" is
    // not cut by mistake. With the folder in front, ".../Song/audio/7/take.wav" becomes
    // "audio/7/take.wav"; a name that is already relative passes unchanged.
    const QString prefix = folder + QLatin1Char('/');
    if (relative.startsWith(prefix))
        relative = relative.mid(prefix.size());
    const QStringList parts = relative.split(QLatin1Char('/'));
    // A media folder, then at least a file name.
    if (parts.size() < 2)
        return QString();
    // The first part has to be one of the known media folders, so a document can't name the
    // project file itself or something in another subfolder as its medium.
    QStringList folders = ZuMediaClip::mediaFolderNames();
    folders.append(QLatin1String(kOtherMediaFolder));
    if (!folders.contains(parts.first()))
        return QString();
    // The joined path is only tested, not returned: an empty answer means that the parts don't
    // form an allowed path below the root. Callers get the relative form and join it to the folder
    // themselves.
    if (ZuLocalPath::childPath(root, folder, parts).isEmpty())
        return QString();
    return relative;
}

// "audio/7/take.wav" with ".flac" gives "audio/7/take.flac". Without any dot lastIndexOf yields
// -1, for which left() returns the whole path, so the suffix is simply appended.
QString mediaprojectclient::withSuffix(const QString& path, const char* suffix)
{
    return path.left(path.lastIndexOf(QLatin1Char('.'))) + QLatin1String(suffix);
}

// A project that was read belongs to the caller, who lets it go with release(), as localProjects
// does. Without a handler there is no cipher to read with, so the result is null before the file
// is touched.
ZuMediaProject* mediaprojectclient::readProjectFile(const QString& path)
{
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    QByteArray bytes;
    if (!handler || !readRegularFile(path, kMaxProjectFileBytes, &bytes))
        return nullptr;
    return ZuMediaProject::loadFromData(bytes, handler);
}

// The order of the list decides when several suffixes fit, and the comparison is case sensitive:
// "take.WAV" does not match ".wav".
QString mediaprojectclient::firstMediaSuffix(const QString& name, const QStringList& suffixes)
{
    for (const QString& suffix : suffixes) {
        if (name.endsWith(suffix))
            return suffix;
    }
    return QString();
}

QString ZuMediaProjectClient::localRoot() const
{
    return m_localRoot;
}

// A project id of 0 stands for the open project; with none open nothing is sent. The cached record
// takes the new text only after the service has confirmed it, so the list doesn't show a value the
// cloud refused.
bool ZuMediaProjectClient::setCloudProjectMeta(const QString& text, quint64 projectId)
{
    const quint64 id = projectId == 0 ? openProjectCloudId() : projectId;
    if (id == 0)
        return false;
    const QDomElement result
        = call(kRequestSetProjectMeta, payload(kRequestSetProjectMeta, {QString::number(id), text}), true);
    if (result.firstChildElement(QStringLiteral("success")).isNull())
        return false;
    if (ZuMediaProjectProperties* record = cloudProjectById(id))
        record->setMeta(text);
    return true;
}

// Reads back the id that userFolderName writes: in "u42_ann" the underscore is at index 3, so
// mid(1, 2) gives "42". In "u_ann" it is at index 1 and no digits are left, which gives 0, the
// value for "no user".
quint64 ZuMediaProjectClient::userIdFromFolderName(const QString& folderName)
{
    if (!m_loggedIn || !folderName.startsWith(QLatin1Char('u')))
        return 0;
    const int underscore = folderName.indexOf(QLatin1Char('_'));
    if (underscore <= 1)
        return 0;
    bool ok = false;
    const quint64 id = folderName.mid(1, underscore - 1).toULongLong(&ok);
    return ok ? id : 0;
}

// The list is fetched once and then answered from memory; an empty list counts as not fetched, so
// a user without projects causes a request on each call. The records stay owned by the client, and
// pointers to them end with clearCloudProjects.
QList<ZuMediaProjectProperties*> ZuMediaProjectClient::cloudProjects()
{
    if (!m_loggedIn || !m_cloudProjects.isEmpty())
        return m_cloudProjects;
    const QDomElement result = call(kRequestProjects, QString(), true);
    const QDomElement success = result.firstChildElement(QStringLiteral("success"));
    if (success.isNull())
        return m_cloudProjects;
    // The cached documents belong to the list and go with it, so that a freshly fetched list
    // doesn't start with documents from before.
    clearCloudProjects();
    m_cloudProjects = projectRecordsOf(success);
    return m_cloudProjects;
}

// Unlike cloudProjects this asks the service each time, and it only adds. Records the reply no
// longer names stay listed; forgetCloudProject is what takes a single one out.
void ZuMediaProjectClient::fetchNewCloudProjects()
{
    if (!m_loggedIn)
        return;
    const QDomElement success
        = call(kRequestProjects, QString(), true).firstChildElement(QStringLiteral("success"));
    if (success.isNull())
        return;
    // Records already listed stay: views and the synchronisation hold them.
    bool added = false;
    for (ZuMediaProjectProperties* record : projectRecordsOf(success)) {
        // The lookup also sees records appended earlier in this loop, so an id that occurs twice
        // in the reply is added once.
        if (cloudProjectById(quint64(record->id()))) {
            delete record;
            continue;
        }
        m_cloudProjects.append(record);
        added = true;
    }
    if (added)
        emit cloudProjectsChanged();
}

// Walks the whole local tree and reads each project file it finds, which is costly, so the result
// is kept until clearLocalProjectRecords. As with the cloud list, an empty result is not
// remembered and the next call walks again.
QList<ZuMediaProjectProperties*> ZuMediaProjectClient::localProjects()
{
    if (!m_localProjects.isEmpty())
        return m_localProjects;
    if (!ZuMediaProjectHandler::instance())
        return m_localProjects;
    const QString suffix = projectFileSuffix();
    QDirIterator walk(m_localRoot, {QStringLiteral("*%1").arg(suffix)}, QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        // Qt's name filters ignore case by default, so the walk may also deliver files whose
        // suffix differs in case; this exact test leaves them out.
        if (!path.endsWith(suffix))
            continue;
        ZuMediaProject* project = mediaprojectclient::readProjectFile(path);
        if (!project)
            continue;
        // A project without a cloud id or a name can't be matched with a cloud record or given a
        // folder, so it gets no record. The meta text stays empty, as it comes from the service
        // and not from the file.
        if (project->projectId() > 0 && !project->nodeName().isEmpty())
            m_localProjects.append(new ZuMediaProjectProperties(project->projectId(), project->owner(), QString(),
                                                                qint64(project->ownerId()), project->nodeName(),
                                                                path));
        // The project was loaded only to fill the record. It is let go whether or not it was
        // listed, otherwise each walk would leave all projects in memory.
        project->release();
    }
    return m_localProjects;
}

// Returns the document from the cache if there is one, otherwise downloads it by way of the
// project's record. uploadProject replaces a cached entry, so after an upload this returns what
// was last written.
QByteArray ZuMediaProjectClient::cloudProjectDocument(quint64 projectId)
{
    if (!m_loggedIn)
        return QByteArray();
    QByteArray bytes;
    for (const CachedDocument& entry : qAsConst(m_documentCache)) {
        if (entry.projectId == projectId) {
            bytes = entry.document;
            break;
        }
    }
    if (!bytes.isEmpty())
        return bytes;
    // Works through the fetched list, since the remote path needs the owner and the name as well
    // as the id. An id that is not listed gives empty bytes.
    for (ZuMediaProjectProperties* record : cloudProjects()) {
        if (quint64(record->id()) != projectId)
            continue;
        bytes = downloadProjectFile(record);
        // A failed download is not stored, so the next call tries again instead of repeating the
        // failure from memory.
        if (!bytes.isEmpty())
            m_documentCache.append({bytes, projectId});
        break;
    }
    return bytes;
}

void ZuMediaProjectClient::clearLocalProjectRecords()
{
    qDeleteAll(m_localProjects);
    m_localProjects.clear();
}

// Deletes the records themselves, so each pointer taken from the cloud list is invalid afterwards.
// Code that still needs values from a record has to read them first, as deleteCloudProject does
// with the folders.
void ZuMediaProjectClient::clearCloudProjects()
{
    qDeleteAll(m_cloudProjects);
    m_cloudProjects.clear();
    m_documentCache.clear();
}

// Goes through localProjects(), so with an empty list a lookup may walk the local tree and read
// its project files.
ZuMediaProjectProperties* ZuMediaProjectClient::localProjectById(quint64 projectId)
{
    for (ZuMediaProjectProperties* record : localProjects()) {
        if (quint64(record->id()) == projectId)
            return record;
    }
    return nullptr;
}

// Looks only at records already in memory and never asks the service. Before the list has been
// fetched the answer is null for each id; cloudProjectByIdFetched is the variant that loads the
// list first.
ZuMediaProjectProperties* ZuMediaProjectClient::cloudProjectById(quint64 projectId)
{
    for (ZuMediaProjectProperties* record : qAsConst(m_cloudProjects)) {
        if (quint64(record->id()) == projectId)
            return record;
    }
    return nullptr;
}

// Opens a cloud project: check the local place, get the document, keep what lies in its place and
// what is open, hand the project to the handler, then start the media synchronisation. Logged out,
// it opens the local copy instead. Null means that nothing new was opened.
ZuMediaProject* ZuMediaProjectClient::downloadProject(ZuMediaProjectProperties* record, ZuProgressHandler* progress)
{
    if (!m_loggedIn)
        return openLocalProject(record, progress);
    if (!record)
        return nullptr;
    // Both paths are worked out before the download, so a name that can't be a folder is refused
    // without any transfer and before the open project is touched.
    const QString folder = localProjectFolder(record);
    const QString file = localProjectFile(record);
    if (folder.isEmpty() || file.isEmpty()) {
        reportMessage(tr("The project %1 can not be stored locally: its name or its owner's name is not a valid "
                         "folder name.")
                          .arg(record->name()),
                      0);
        return nullptr;
    }
    const QByteArray bytes = cloudProjectDocument(quint64(record->id()));
    ZuMediaProject* project = bytes.isEmpty() ? nullptr : loadProjectDocument(bytes);
    if (!project) {
        reportMessage(tr("Project could not be downloaded, it does not exist."), 0);
        return nullptr;
    }
    // Only this project's own copy is ever written over.
    if (!clearPlaceForCloudCopy(record, file)) {
        // Until the handler takes the project it is owned here, so each early exit up to that
        // point has to release it.
        project->release();
        return nullptr;
    }
    project->setCurrentUser(m_userName, qint64(m_userId.load()));
    project->setProjectFolder(folder);
    project->setFilePath(file);
    // True if the document lacked the folder of a member or of the current user. It is remembered
    // until the handler has accepted the project, because only then is the completed document
    // uploaded.
    const bool added = addMembersToProject(project);
    // The open project could not be saved: it stays open, and the
    // downloaded one goes unrealised, without an upload or a synchronisation.
    if (!keepOpenProjectChanges(project)) {
        project->release();
        return nullptr;
    }
    project->realize(false);
    // When setProject refuses, it has already let the project go, so unlike the exits above this
    // one must not release it again.
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    if (handler && !handler->setProject(project))
        return nullptr;
    // Set before the save further down, which is expected to take the mark off again. Only if the
    // save succeeded and the mark is gone is the local copy remembered as equal to the cloud's.
    project->setModified(true);
    if (QGuiValue* value = valueById(kUploadProject))
        value->setEnabled(true);
    // The result is not looked at: a failed upload leaves the project open, and the
    // synchronisation still starts.
    if (added)
        uploadProject(project);
    startMediaSync(project, progress);
    // The local copy takes the cloud document at once, so the project is
    // not left modified by the opening alone; the file's time tells a later
    // "Open Project" that it holds nothing of the user's the service lacks.
    // After the hand-over: a save that fails ends that synchronisation
    // incomplete, naming the file.
    if (saveCurrentProject() && !project->isModified())
        rememberLocalCopy(project);
    emit cloudProjectsChanged();
    return project;
}

// Saves the open project, creates the project on the service, builds it locally, uploads its
// document and makes it the open one. Failures after the service has created it delete the cloud
// project again, so no empty entry stays behind.
ZuMediaProject* ZuMediaProjectClient::createProject(const QString& name)
{
    if (!m_loggedIn || name.isEmpty())
        return nullptr;
    // The cleaned name goes to the service and into the folder and file names; the name as typed
    // is kept as the display name only.
    const QString cleaned = cleanProjectName(name);
    // The open project's edits reach its file before anything is created:
    // a failed save (its box said why) leaves the service untouched.
    if (!keepOpenProjectChanges(nullptr)) {
        reportMessage(tr("%1 was not created: the open project could not be saved.").arg(name), 1);
        return nullptr;
    }
    const QDomElement result = call(kRequestCreateProject, payload(kRequestCreateProject, {cleaned}), false);
    if (result.isNull())
        return nullptr;
    const QDomElement success = result.firstChildElement(QStringLiteral("success"));
    if (success.isNull()) {
        const QString error = result.firstChildElement(QStringLiteral("error")).text();
        // A name already in use is told apart by its code in the error text and gets its own
        // message. Other server text passes through capServerText before it is shown.
        if (error.contains(QLatin1String("731")))
            reportMessage(tr("Create Project: a Project with that name already exists."), 0);
        else
            reportMessage(tr("Create Project server error: ") + ZuCloudProtocol::capServerText(error), 0);
        return nullptr;
    }
    const qint64 id = ZuCloudProtocol::numberOf(success, QStringLiteral("id"));
    // Without an id above 0 the new project can't be addressed, neither for the upload nor for
    // deleting it again, so the attempt ends here and the session is closed.
    if (id <= 0) {
        logout();
        reportMessage(tr("Create Project: Reply error..."), 0);
        return nullptr;
    }
    auto* project = new ZuMediaProject(this);
    project->setName(cleaned);
    project->setDisplayName(name);
    project->setProjectId(id);
    project->setOwner(m_userName, m_userId);
    project->setCurrentUser(m_userName, qint64(m_userId.load()));
    // The two paths are built from the project's owner and name, so they can be set only after
    // setName and setOwner.
    project->setFilePath(localProjectFile(project));
    project->setProjectFolder(localProjectFolder(project));
    project->realize(false);
    // uploadProject refuses a project that is not in the cloud list. The list may have been
    // fetched before this project existed, so its record is added here first.
    updateCloudRecord(project);
    // The open project must be saved before the new one replaces it; when
    // that fails, the new cloud project goes again as after a failed upload.
    bool released = false;
    if (keepOpenProjectChanges(project) && uploadProject(project)) {
        ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
        // Without a handler the uploaded project is returned without becoming the open one. With
        // one, a refusal leads to the clean-up below.
        if (!handler || handler->setProject(project)) {
            if (saveCurrentProject())
                rememberLocalCopy(project);
            return project;
        }
        released = true; // setProject let it go
    }
    // Only the cloud project goes: a local folder of that name may belong
    // to another local project.
    deleteCloudProject(quint64(id), QString(), false);
    // setProject releases a project it refuses; releasing it a second time here would touch a
    // freed object. The other failures leave the project still owned by this method.
    if (!released)
        project->release();
    return nullptr;
}

// Copies the document stored in the cloud, not the state of an open project, so edits that were
// not uploaded are not in the backup. The content passes through memory: it is downloaded and
// written again under a new name.
bool ZuMediaProjectClient::backupProject(ZuMediaProject* project)
{
    const auto fail = [](const QString& text) {
        showWarningMessage(nullptr, tr("Project backup failure"), text, QMessageBox::Ok);
        return false;
    };
    const QString path = remoteProjectFile(project);
    const QByteArray content = path.isEmpty() ? QByteArray() : m_files->downloadContent(path);
    if (content.isEmpty())
        return fail(tr("Can't load backup project, server problem. You may try again (later)."));
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return fail(tr("Invalid backup name. You may try again (later)."));
    // The clock can be replaced through setClock; without one the system time is used. Either is
    // turned into UTC, so the names of backups made by members in different time zones sort by
    // time.
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
    const QString stamp = now.toUTC().toString(QStringLiteral("yyyyMMdd_hhmmss"));
    QString target = path;
    // Inserted right behind the last slash, so the file name stays at the end:
    // "u42_ann/projects/p7_Song/p7_Song<suffix>" becomes
    // "u42_ann/projects/p7_Song/backup/<stamp>_ann_p7_Song<suffix>". The name is that of the user
    // making the backup, not of the owner.
    target.insert(slash + 1, QStringLiteral("backup/%1_%2_").arg(stamp, m_userName));
    if (!m_files->uploadContent(content, target))
        return fail(tr("Can not write backup project. You may try again (later)."));
    return true;
}

// 0 means that no project is open, and callers that accept 0 for "the open project" stop when they
// get 0 back from here.
quint64 ZuMediaProjectClient::openProjectCloudId()
{
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    ZuMediaProject* project = handler ? handler->currentProject() : nullptr;
    return project ? quint64(project->projectId()) : 0;
}

QString ZuMediaProjectClient::cloudProjectMeta(quint64 projectId)
{
    quint64 id = projectId;
    if (id == 0) {
        ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
        ZuMediaProject* open = handler ? handler->currentProject() : nullptr;
        id = open ? quint64(open->projectId()) : 0;
    }
    if (id == 0)
        return QString();
    // Uses the fetched list, so the first call may ask the service. An id the list doesn't hold
    // gives an empty text, the same as a project without meta text.
    for (ZuMediaProjectProperties* record : cloudProjects()) {
        if (quint64(record->id()) == id)
            return record->meta();
    }
    return QString();
}

QString ZuMediaProjectClient::projectAudioFileName(quint64 projectId)
{
    const quint64 id = projectId == 0 ? openProjectCloudId() : projectId;
    // Only records already in memory are searched, so the name is empty as long as the cloud list
    // has not been loaded.
    ZuMediaProjectProperties* record = cloudProjectById(id);
    return record ? record->name() + QStringLiteral(".wav") : QString();
}

qint64 ZuMediaProjectClient::cloudProjectSize(quint64 projectId, bool askAgain)
{
    ZuMediaProjectProperties* record = cloudProjectById(projectId);
    // A stored size of 0 counts as unknown, so an empty project is asked for again each time. Any
    // other size is answered from the record unless the caller insists with askAgain.
    if (record && record->size() != 0 && !askAgain)
        return record->size();
    const QString folder = remoteProjectFolderById(projectId);
    // Without a folder (unknown project, refused name) nothing is asked.
    const qint64 size = folder.isEmpty() ? 0 : m_files->folderSize(folder + QLatin1Char('/'), false);
    if (record)
        record->setSize(size);
    return size;
}

bool ZuMediaProjectClient::deleteProject(quint64 projectId, const QString& text)
{
    return deleteCloudProject(projectId, text, true);
}

// Shared by deleting on the user's wish and by undoing a failed createProject, which passes false
// for removeLocal. The list is fetched if needed, because the owner check and both folders come
// from the record.
bool ZuMediaProjectClient::deleteCloudProject(quint64 projectId, const QString& text, bool removeLocal)
{
    if (projectId == 0)
        return false;
    ZuMediaProjectProperties* record = cloudProjectByIdFetched(projectId);
    if (!record) {
        reportMessage(tr("The project can not be deleted because it is not known in the cloud."), 0);
        return false;
    }
    // Checked against the list before the request, so a project of someone else is refused without
    // asking the service.
    if (quint64(record->ownerId()) != m_userId) {
        reportMessage(tr("You cannot delete a project that you don't own."), 0);
        return false;
    }
    // The folders are computed while the record still exists.
    const QString localFolder = localProjectFolder(record);
    const QString remoteFolder = remoteProjectFolder(record);
    const QDomElement result = call(kRequestDeleteProject,
                                    payload(kRequestDeleteProject, {QString::number(projectId), text}), true);
    const QDomElement success = result.firstChildElement(QStringLiteral("success"));
    if (success.isNull())
        return false;
    // Cloud and local data go only once the service has agreed.
    if (!remoteFolder.isEmpty())
        m_files->removeFolder(remoteFolder);
    reportWebspace(nullptr);
    if (removeLocal) {
        // An open copy is closed unsaved: a later save would bring it back.
        ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
        if (handler && openProjectCloudId() == projectId)
            handler->closeProject();
        removeLocalProjectData(projectId, localFolder);
    }
    // This deletes the record used above, which must not be touched from here on. The list is
    // fetched again before the signals, so that slots reading it find the state after the
    // deletion.
    clearCloudProjects();
    cloudProjects();
    emit cloudProjectsChanged();
    emit localProjectsChanged();
    // The data is already gone at this point; the id in the reply decides only the message and the
    // return value.
    if (ZuCloudProtocol::numberOf(success, QStringLiteral("id")) > 0) {
        reportMessage(tr("Project successfully deleted."), 1);
        return true;
    }
    reportMessage(tr("Delete Project: Reply error..."), 0);
    return false;
}

bool ZuMediaProjectClient::deleteProjectOf(ZuMediaProject* project, const QString& text)
{
    return project && deleteProject(quint64(project->projectId()), text);
}

// Asks the service first and changes the project only after it agreed: the member's folder is
// added, the project saved and uploaded, and then the cached lists follow. A refusal leaves all of
// these as they were.
bool ZuMediaProjectClient::addProjectMember(ZuMediaProject* project, ZuMediaProjectBuddy* buddy, const QString& text)
{
    if (!m_loggedIn || !project || !buddy)
        return false;
    buddies();
    ZuMediaProjectBuddy* known = buddy;
    // The comparison is by object, not by id. For a buddy object the client doesn't hold, it makes
    // one of its own, so that its lists don't depend on how long the caller keeps the one passed
    // in.
    if (buddy != m_ownBuddy && !m_knownUsers.contains(buddy)) {
        known = new ZuMediaProjectBuddy(buddy->m_name, buddy->m_id, false, nullptr);
        m_knownUsers.append(known);
    }
    if (!isStorageServerManaged()) {
        reportMessage(tr("Sorry, you can not share projects with cloud service %1. You must upgrade to a cloud "
                         "service supporting project sharing.")
                          .arg(vendor(0)),
                      0);
        return false;
    }
    const quint64 projectId = quint64(project->projectId());
    const quint64 buddyId = known->m_id;
    if (project->projectId() <= 0 || buddyId == 0)
        return false;
    const QDomElement result
        = call(kRequestAddMember,
               payload(kRequestAddMember, {QString::number(projectId), QString::number(buddyId), text}), true);
    if (result.firstChildElement(QStringLiteral("success")).isNull())
        return false;
    project->addMemberFolder(known->m_name, buddyId);
    saveCurrentProject();
    uploadProject(project);
    if (ZuMediaProjectProperties* record = cloudProjectById(projectId)) {
        // A member list that was never fetched stays unknown. Storing just the new id would make
        // it look complete and hide the other members.
        if (record->membersKnown()) {
            QList<quint64> ids = record->memberIds();
            ids.append(buddyId);
            record->setMemberIds(ids);
            // The owner's members list shows the new member at once.
            emit projectBuddiesListChanged();
        }
    }
    if (!m_buddyList.contains(known)) {
        m_buddyList.append(known);
        emit buddiesListChanged();
    }
    reportMessage(tr("%1 has been added to project %2.").arg(known->m_name, project->nodeName()), 1);
    return true;
}

// Works only on the open project, because its document has to be changed, saved and uploaded along
// with the member list on the service. All conditions are checked before the request, so a refusal
// here changes nothing.
bool ZuMediaProjectClient::removeProjectMember(quint64 projectId, quint64 userId, const QString& text)
{
    if (!m_loggedIn || projectId == 0 || userId == 0)
        return false;
    ZuMediaProjectBuddy* user = buddyInList(userId);
    if (!user) {
        reportMessage(tr("Can't remove project member: Friend not found."), 0);
        return false;
    }
    // removeMember needs the name as well as the id, so a friend without a name is turned away
    // before the service is asked.
    const QString name = user->m_name;
    if (name.isEmpty()) {
        reportMessage(tr("Can't remove project member: Friend has no name."), 0);
        return false;
    }
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    ZuMediaProject* project = handler ? handler->currentProject() : nullptr;
    if (!project || quint64(project->projectId()) != projectId) {
        reportMessage(tr("Can't remove project member when the project is not open."), 0);
        return false;
    }
    const QDomElement result
        = call(kRequestRemoveMember,
               payload(kRequestRemoveMember, {QString::number(projectId), QString::number(userId), text}), true);
    if (result.isNull())
        return false;
    if (result.firstChildElement(QStringLiteral("success")).isNull()) {
        reportMessage(tr("Server error removing project member."), 0);
        return false;
    }
    // Runs only after the service has agreed. The cached member ids, the open document, the local
    // file and the cloud document follow in this order, so the views find the new state when the
    // signal arrives.
    dropProjectMember(userId, projectId);
    project->removeMember(name, userId, true);
    saveCurrentProject();
    uploadProject(project);
    emit projectBuddiesListChanged();
    return true;
}

// Keeps the local list in step with a project that has got a file. It searches the list as it
// stands instead of calling localProjects(), so it doesn't start a walk through the tree.
void ZuMediaProjectClient::projectChanged(ZuMediaProject* project)
{
    if (!project || project->filePath().isEmpty())
        return;
    for (ZuMediaProjectProperties* record : qAsConst(m_localProjects)) {
        if (record->filePath() == project->filePath())
            return;
        // The same project under another path, for instance after a rename, keeps its record and
        // only gets the new path. The signal is sent just for a record that is added.
        if (record->id() == project->projectId()) {
            record->setFilePath(project->filePath());
            return;
        }
    }
    m_localProjects.append(new ZuMediaProjectProperties(project->projectId(), project->owner(), QString(),
                                                        qint64(project->ownerId()), project->nodeName(),
                                                        project->filePath()));
    emit localProjectsChanged();
}

// The name is taken by value, so it stays valid even when the caller passes the path of the record
// that is deleted here. A path that is not listed is ignored.
void ZuMediaProjectClient::localProjectDeleted(QString fileName)
{
    for (int i = 0; i < m_localProjects.size(); ++i) {
        ZuMediaProjectProperties* record = m_localProjects.at(i);
        if (record->filePath() != fileName)
            continue;
        m_localProjects.removeAt(i);
        // Read before the delete, as the message is shown after the record is gone.
        const QString name = record->name();
        delete record;
        emit localProjectsChanged();
        reportMessage(tr("Local project %1 deleted.").arg(name), 1);
        return;
    }
}

// The project name is passed as a single path part below the user's projects folder, so childPath
// can refuse a name that would lead elsewhere. Empty means refused, and callers must not build a
// path from it.
QString ZuMediaProjectClient::localProjectFolderOf(const QString& ownerName, const QString& projectName)
{
    const QString projects = localProjectsFolder(ownerName);
    return projects.isEmpty() ? QString() : ZuLocalPath::childPath(m_localRoot, projects, {projectName});
}

// The file carries the name of its folder: "<root>/ann/projects/Song/Song<suffix>".
QString ZuMediaProjectClient::localProjectFileOf(const QString& ownerName, const QString& projectName)
{
    const QString folder = localProjectFolderOf(ownerName, projectName);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + projectName + projectFileSuffix();
}

// Builds "u42_ann/projects/p7_Song" for project 7 of user 42. The ids keep projects and users of
// the same name apart; a user or project name that can't be a folder name gives an empty path.
QString ZuMediaProjectClient::remoteProjectFolderOf(quint64 ownerId, const QString& ownerName, quint64 projectId,
                                                    const QString& projectName)
{
    const QString userFolder = userFolderName(ownerId, ownerName);
    if (userFolder.isEmpty() || !ZuLocalPath::isSafeComponent(projectName))
        return QString();
    return QStringLiteral("%1/projects/p%2_%3").arg(userFolder).arg(projectId).arg(projectName);
}

QString ZuMediaProjectClient::remoteProjectFileOf(quint64 ownerId, const QString& ownerName, quint64 projectId,
                                                  const QString& projectName)
{
    const QString folder = remoteProjectFolderOf(ownerId, ownerName, projectId, projectName);
    if (folder.isEmpty())
        return QString();
    return QStringLiteral("%1/p%2_%3%4").arg(folder).arg(projectId).arg(projectName, projectFileSuffix());
}

// Guards the removal of whole folders: only "<root>/<user>/projects/<project>" passes. A user's
// folder has one part below the root and a projects folder two, so neither can be taken for a
// project.
bool ZuMediaProjectClient::isLocalProjectFolder(const QString& folder) const
{
    if (!ZuLocalPath::liesBelow(m_localRoot, folder))
        return false;
    const QString root = ZuLocalPath::canonical(m_localRoot);
    // Both paths are brought into the same form first, because the root is cut off by its length,
    // plus 1 for the slash. With the root "/r", "/r/ann/projects/Song" leaves "ann/projects/Song",
    // three parts with "projects" in the middle.
    const QStringList parts = ZuLocalPath::canonical(folder).mid(root.size() + 1).split(QLatin1Char('/'));
    return parts.size() == kProjectFolderDepth && parts.at(1) == QLatin1String(kProjectsFolder).mid(1);
}

void ZuMediaProjectClient::removeLocalCopy(ZuMediaProjectProperties* record, bool ask)
{
    // The list is searched for the pointer before the record is read, so a record that is no
    // longer listed is not touched.
    if (!record || !m_localProjects.contains(record))
        return;
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    ZuMediaProject* open = handler ? handler->currentProject() : nullptr;
    // The folder of the open project stays, since its files are in use and a later save would
    // write into it again.
    if (open && open->projectId() == record->id())
        return;
    if (record->filePath().isEmpty() || !QFileInfo::exists(record->filePath()))
        return;
    // Taken from where the file really lies, not worked out from the names in the record. The
    // place can therefore be any folder, which is why the test below is needed.
    const QString folder = QFileInfo(record->filePath()).absolutePath();
    // Only a project's own folder goes, never the root or a user's folder.
    if (!isLocalProjectFolder(folder))
        return;
    // Files kept from earlier conflicts lie in this folder and would go with it, so they are named
    // in the question.
    const QStringList kept = keptFilesIn(folder);
    if (ask) {
        QString text = tr("The local project \"%1\" appears to have been deleted in the cloud").arg(record->name());
        if (quint64(record->ownerId()) != m_userId)
            text += tr(", or \"%1\" is no longer your friend.").arg(record->ownerName());
        else
            text += QLatin1Char('.');
        text += tr(" Do you wish to remove it (recommended)?") + keptFilesNote(kept);
        if (showMessageBox(QMessageBox::Question, nullptr, tr("Delete Local Project"), text,
                           QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes)
            return;
    }
    // The folder goes first, then the remembered state and the record. The id is read from the
    // record, so the delete has to come last.
    removeProjectFolder(folder);
    forgetLocalCopy(quint64(record->id()));
    m_localProjects.removeAll(record);
    delete record;
    emit localProjectsChanged();
}

// Loads the list if it is empty and then searches it, so null means that the service doesn't list
// the project, that the fetch failed, or that nobody is logged in.
ZuMediaProjectProperties* ZuMediaProjectClient::cloudProjectByIdFetched(quint64 projectId)
{
    if (!m_loggedIn || projectId == 0)
        return nullptr;
    cloudProjects();
    return cloudProjectById(projectId);
}

// A known record is updated in place, so pointers held by views stay valid and no signal is sent;
// only a new record changes the list.
void ZuMediaProjectClient::updateCloudRecord(ZuMediaProject* project)
{
    if (ZuMediaProjectProperties* record = cloudProjectById(quint64(project->projectId()))) {
        record->readProject(project);
        return;
    }
    m_cloudProjects.append(new ZuMediaProjectProperties(project->projectId(), project->owner(), QString(),
                                                        qint64(project->ownerId()), project->nodeName(), QString()));
    emit cloudProjectsChanged();
}

// Writes the whole document to the cloud without merging. It therefore needs a project the cloud
// list knows, which createProject ensures by adding the record beforehand.
bool ZuMediaProjectClient::uploadProject(ZuMediaProject* project)
{
    if (!project)
        return false;
    if (!cloudProjectByIdFetched(quint64(project->projectId()))) {
        reportMessage(tr("The project %1 can not be uploaded because it is not known in the cloud.")
                          .arg(project->nodeName()),
                      0);
        return false;
    }
    const QString remote = remoteProjectFile(project);
    // Set before the document text is made, so that the uploaded copy and the cloud record both
    // carry the new date.
    project->setModificationDate(QDateTime::currentDateTimeUtc());
    updateCloudRecord(project);
    const QByteArray bytes = nodeDocumentText(project, QStringLiteral("xml"));
    if (bytes.isEmpty() || remote.isEmpty())
        return false;
    if (!m_files->uploadContent(bytes, remote))
        return false;
    // Without this cloudProjectDocument would go on returning the document from before the upload.
    // Only an existing entry is replaced; a project not cached yet is downloaded when it is asked
    // for.
    for (CachedDocument& entry : m_documentCache) {
        if (entry.projectId == quint64(project->projectId())) {
            entry.document = bytes;
            break;
        }
    }
    return true;
}

// True means that the caller may go on: nothing is open, nothing was changed, or the save worked.
// The replacement itself is never saved here; null stands for a project that doesn't exist yet.
bool ZuMediaProjectClient::keepOpenProjectChanges(ZuMediaProject* replacement)
{
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    ZuMediaProject* open = handler ? handler->currentProject() : nullptr;
    if (!open || open == replacement || !open->isModified())
        return true;
    // Only the local file: the cloud document changes by "Sync Project",
    // merged by member, never by a plain write of a whole copy.
    return handler->saveBeforeClosing();
}

QByteArray ZuMediaProjectClient::downloadProjectFile(ZuMediaProjectProperties* record)
{
    const QString remote = remoteProjectFile(record);
    return remote.isEmpty() ? QByteArray() : m_files->downloadContent(remote);
}

ZuMediaProject* ZuMediaProjectClient::loadProjectDocument(const QByteArray& bytes)
{
    // Cloud copies are plain documents.
    return ZuMediaProject::loadFromData(bytes, nullptr);
}

bool ZuMediaProjectClient::addMembersToProject(ZuMediaProject* project)
{
    bool added = false;
    // The call stands before "|| added" on purpose: the other way round, the first folder added
    // would end the evaluation and the remaining members would get none. The same holds for the
    // current user below.
    for (ZuMediaProjectBuddy* member : projectBuddiesOfProject(project))
        added = project->addMemberFolder(member->m_name, member->m_id) || added;
    added = project->addMemberFolder(m_userName, m_userId) || added;
    return added;
}

// A project id of 0 takes the user out of all projects. Records whose members were never fetched
// are skipped, since there is nothing to correct in them.
void ZuMediaProjectClient::dropProjectMember(quint64 userId, quint64 projectId)
{
    for (ZuMediaProjectProperties* record : cloudProjects()) {
        if (!record->membersKnown() || (projectId != 0 && quint64(record->id()) != projectId))
            continue;
        QList<quint64> ids = record->memberIds();
        if (ids.removeAll(userId) > 0)
            record->setMemberIds(ids);
    }
}

// The local copy comes first, with a question to the user, who may keep it; the cached document
// and the cloud record go in either case.
void ZuMediaProjectClient::forgetCloudProject(quint64 projectId)
{
    if (ZuMediaProjectProperties* local = localProjectById(projectId))
        removeLocalCopy(local, true);
    for (int i = 0; i < m_documentCache.size(); ++i) {
        if (m_documentCache.at(i).projectId == projectId) {
            m_documentCache.removeAt(i);
            break;
        }
    }
    if (ZuMediaProjectProperties* record = cloudProjectById(projectId)) {
        m_cloudProjects.removeAll(record);
        delete record;
        emit cloudProjectsChanged();
    }
}

// An empty function brings back the system time, as backupProject tests the clock before calling
// it.
void ZuMediaProjectClient::setClock(const std::function<QDateTime()>& clock)
{
    m_clock = clock;
}

// A folder that is empty or not at a project's place stays on disk, but the remembered state and
// the record are dropped all the same.
void ZuMediaProjectClient::removeLocalProjectData(quint64 projectId, const QString& folder)
{
    if (!folder.isEmpty() && isLocalProjectFolder(folder))
        removeProjectFolder(folder);
    forgetLocalCopy(projectId);
    // This lookup may read the local tree again when the list is empty. It comes after the folder
    // was removed, so such a walk no longer finds the project there.
    if (ZuMediaProjectProperties* record = localProjectById(projectId)) {
        m_localProjects.removeAll(record);
        delete record;
    }
}

// Loads the file through the handler. Logged out, the project gets the user's name with the id 0.
// Logged in, it is synchronised only if the cloud lists its id; otherwise it is returned as
// loaded.
ZuMediaProject* ZuMediaProjectClient::openLocalProject(ZuMediaProjectProperties* record, ZuProgressHandler* progress)
{
    if (!record || record->filePath().isEmpty())
        return nullptr;
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    ZuMediaProject* project = handler ? handler->loadProject(record->filePath()) : nullptr;
    if (!project)
        return nullptr;
    if (!m_loggedIn) {
        project->setCurrentUser(m_userName, 0);
        return project;
    }
    const qint64 id = record->id();
    for (ZuMediaProjectProperties* cloud : cloudProjects()) {
        if (cloud->id() != id)
            continue;
        project->setCurrentUser(m_userName, qint64(m_userId.load()));
        syncProject(project, progress);
    }
    return project;
}

QStringList ZuMediaProjectClient::localMediaFiles(ZuMediaProject* project)
{
    if (!m_loggedIn)
        return {};
    const QString folder = localProjectFolder(project);
    return folder.isEmpty() ? QStringList() : mediaFilesInFolder(folder);
}

// Collects the media of a folder and its subfolders, hidden files included, as full paths in no
// particular order.
QStringList ZuMediaProjectClient::mediaFilesInFolder(const QString& folder)
{
    const QStringList suffixes = mediaprojectclient::mediaSuffixes();
    // Entries may come as bare names or as full paths: below "/r/x", "take.wav" becomes
    // "/r/x/take.wav", while "/r/x/take.wav" stays as it is.
    const auto absolute = [&folder](const QString& entry) {
        return entry.startsWith(folder) ? entry : folder + QLatin1Char('/') + entry;
    };
    QStringList files;
    const QStringList entries
        = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString& entry : entries) {
        // A kept copy is no medium, whatever the account's name ends with.
        if (!mediaprojectclient::firstMediaSuffix(entry, suffixes).isEmpty() && !isKeptCopy(entry))
            files.append(absolute(entry));
    }
    for (const QString& sub : subDirectories(folder)) {
        // A linked folder may lead back up the tree.
        if (!QFileInfo(sub).isSymLink())
            files.append(mediaFilesInFolder(absolute(sub)));
    }
    return files;
}

// Local and remote folders.

QString ZuMediaProjectClient::localUserFolderOf(quint64 userId)
{
    // The own folder is asked for with an empty name, which localUserFolder replaces by the
    // logged-in user's name. For others the name has to be known from the buddies; without it the
    // path is empty.
    if (userId == 0 || userId == m_userId)
        return localUserFolder(QString());
    ZuMediaProjectBuddy* user = buddyById(userId);
    return user ? localUserFolder(user->m_name) : QString();
}

QString ZuMediaProjectClient::localUserFolder(const QString& userName)
{
    const QString name = userName.isEmpty() ? m_userName : cleanUserName(userName);
    const QString folder = ZuLocalPath::childPath(m_localRoot, m_localRoot, {name});
    // Asking for the path also creates the user's folder, so the methods for project folders and
    // files, which all come through here, have that effect too. The folders below it are not
    // created here.
    if (!folder.isEmpty())
        ensureDirectory(folder);
    return folder;
}

QString ZuMediaProjectClient::localProjectsFolder(const QString& userName)
{
    const QString userFolder = localUserFolder(userName);
    return userFolder.isEmpty() ? QString() : userFolder + QLatin1String(kProjectsFolder);
}

QString ZuMediaProjectClient::localProjectFolderById(quint64 projectId)
{
    // An id of 0 means the open project. The record is searched only in memory, so the path is
    // empty while the cloud list has not been loaded.
    const quint64 id = projectId == 0 ? openProjectCloudId() : projectId;
    ZuMediaProjectProperties* record = id == 0 ? nullptr : cloudProjectById(id);
    return record ? localProjectFolder(record) : QString();
}

QString ZuMediaProjectClient::localProjectFolder(ZuMediaProjectProperties* record)
{
    return record ? localProjectFolderOf(record->ownerName(), record->name()) : QString();
}

QString ZuMediaProjectClient::localProjectFolder(ZuMediaProject* project)
{
    return project ? localProjectFolderOf(project->owner(), project->nodeName()) : QString();
}

QString ZuMediaProjectClient::localProjectFile(ZuMediaProjectProperties* record)
{
    return record ? localProjectFileOf(record->ownerName(), record->name()) : QString();
}

QString ZuMediaProjectClient::localProjectFile(ZuMediaProject* project)
{
    return project ? localProjectFileOf(project->owner(), project->nodeName()) : QString();
}

// Gives "u42_ann", the form userIdFromFolderName reads back. An id of 0 and an empty name each
// stand for the logged-in user, so both are left out to get the own folder.
QString ZuMediaProjectClient::userFolderName(quint64 userId, const QString& userName)
{
    const quint64 id = userId == 0 ? m_userId.load() : userId;
    const QString name = userName.isEmpty() ? m_userName : cleanUserName(userName);
    if (!ZuLocalPath::isSafeComponent(name))
        return QString();
    return QStringLiteral("u%1_%2").arg(id).arg(name);
}

QString ZuMediaProjectClient::remoteProjectFile(ZuMediaProject* project)
{
    if (!project)
        return QString();
    return remoteProjectFileOf(quint64(project->ownerId()), project->owner(), quint64(project->projectId()),
                               project->nodeName());
}

QString ZuMediaProjectClient::remoteProjectFile(ZuMediaProjectProperties* record)
{
    if (!record)
        return QString();
    return remoteProjectFileOf(quint64(record->ownerId()), record->ownerName(), quint64(record->id()),
                               record->name());
}

QString ZuMediaProjectClient::remoteProjectFolder(ZuMediaProjectProperties* record)
{
    if (!record)
        return QString();
    return remoteProjectFolderOf(quint64(record->ownerId()), record->ownerName(), quint64(record->id()),
                                 record->name());
}

QString ZuMediaProjectClient::remoteProjectFolderById(quint64 projectId)
{
    const quint64 id = projectId == 0 ? openProjectCloudId() : projectId;
    ZuMediaProjectProperties* record = id == 0 ? nullptr : cloudProjectById(id);
    return record ? remoteProjectFolder(record) : QString();
}

// Takes owner, id and name from the project itself, so it also works when the cloud list holds no
// record of it.
QString ZuMediaProjectClient::remoteProjectFolder(ZuMediaProject* project)
{
    if (!project)
        return QString();
    return remoteProjectFolderOf(quint64(project->ownerId()), project->owner(), quint64(project->projectId()),
                                 project->nodeName());
}

// Paths are put together with the suffix valid at the time of the call. It has to be set before
// projects are listed or stored, since files with an earlier suffix are no longer found.
void ZuMediaProjectClient::setProjectFileSuffix(const QString& suffix)
{
    projectSuffix() = suffix;
}

QString ZuMediaProjectClient::projectFileSuffix()
{
    return projectSuffix();
}
