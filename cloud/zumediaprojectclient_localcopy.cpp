// ZuMediaProjectClient: local copies of cloud projects. The client notes,
// per project, the local file as it was when the cloud document was last
// written there; "Open Project" keeps what the user saved since (her own
// part) and takes the other members' parts from the cloud document.
#include "cloud/zumediaprojectclient.h"

#include "framework/qguivalue.h"
#include "framework/zunodedocument.h"
#include "framework/zusettingsstore.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediaprojectproperties.h"
#include "media/zumediatrack.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

// "localCopies/<project id>/savedAt" (milliseconds since 1970, UTC) and
// ".../size" (bytes) of the local project file.
constexpr char kLocalCopiesGroup[] = "localCopies";
constexpr char kSavedAtKey[] = "savedAt";
constexpr char kSizeKey[] = "size";
// Beside a local copy that cannot be read, before the cloud copy replaces it.
constexpr char kUnreadableSuffix[] = ".unreadable";

QString localCopyKey(quint64 projectId, const char* key)
{
    return QStringLiteral("%1/%2/%3").arg(QLatin1String(kLocalCopiesGroup)).arg(projectId).arg(QLatin1String(key));
}

// A top-level track of nobody that both copies hold is the user's in her
// copy (the merge gives it her name): the other copy's would come in beside
// it as a second one. It becomes hers there too, so the merge leaves it out.
void claimSharedTracksOfNobody(ZuMediaProject* mine, ZuMediaProject* theirs, const QString& userName)
{
    const QList<ZuMediaTrack*> ownTracks = mine->tracks(ZuMediaTrack::kAllTypes);
    for (ZuMediaTrack* track : theirs->tracks(ZuMediaTrack::kAllTypes)) {
        if (!track->owner().isEmpty())
            continue;
        for (ZuMediaTrack* own : ownTracks) {
            const bool hers = own->owner().isEmpty() || own->owner() == userName;
            if (hers && own->mediaIds() == track->mediaIds()) {
                track->setOwner(userName);
                break;
            }
        }
    }
}

} // namespace

void ZuMediaProjectClient::rememberLocalCopy(ZuMediaProject* project)
{
    if (!project || project->projectId() <= 0)
        return;
    const QFileInfo file(project->filePath());
    if (!file.exists())
        return;
    std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
    settings->setValue(localCopyKey(quint64(project->projectId()), kSavedAtKey),
                       file.lastModified().toMSecsSinceEpoch());
    settings->setValue(localCopyKey(quint64(project->projectId()), kSizeKey), file.size());
    saveSettings(*settings, SettingsKind::LocalCopyNote);
}

void ZuMediaProjectClient::forgetLocalCopy(quint64 projectId)
{
    if (projectId == 0)
        return;
    std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
    settings->remove(QStringLiteral("%1/%2").arg(QLatin1String(kLocalCopiesGroup)).arg(projectId));
    saveSettings(*settings, SettingsKind::LocalCopyNote);
}

bool ZuMediaProjectClient::localCopyHoldsOwnWork(quint64 projectId, const QString& file)
{
    const QFileInfo info(file);
    if (!info.exists())
        return false;
    std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
    bool timeRead = false;
    bool sizeRead = false;
    const qint64 savedAt = settings->value(localCopyKey(projectId, kSavedAtKey)).toLongLong(&timeRead);
    const qint64 size = settings->value(localCopyKey(projectId, kSizeKey)).toLongLong(&sizeRead);
    // No note (or one that does not read) is no proof: the copy may hold work.
    if (!timeRead || !sizeRead)
        return true;
    // Another size at the same time too: file times may be coarser than saves.
    return info.lastModified().toMSecsSinceEpoch() != savedAt || info.size() != size;
}

ZuMediaProject* ZuMediaProjectClient::openCloudProject(ZuMediaProjectProperties* record, ZuProgressHandler* progress)
{
    if (!m_loggedIn || !record)
        return downloadProject(record, progress);
    // The open project's edits reach its file first: it may be this project.
    if (!keepOpenProjectChanges(nullptr))
        return nullptr;
    const QString file = localProjectFile(record);
    if (file.isEmpty() || !localCopyHoldsOwnWork(quint64(record->id()), file))
        return downloadProject(record, progress);
    bool fallBack = false;
    ZuMediaProject* project = openMergedCopy(record, file, progress, &fallBack);
    return fallBack ? downloadProject(record, progress) : project;
}

ZuMediaProject* ZuMediaProjectClient::openMergedCopy(ZuMediaProjectProperties* record, const QString& file,
                                                     ZuProgressHandler* progress, bool* fallBack)
{
    const QByteArray bytes = cloudProjectDocument(quint64(record->id()));
    ZuMediaProject* cloud = bytes.isEmpty() ? nullptr : loadProjectDocument(bytes);
    if (!cloud) {
        reportMessage(tr("Project could not be downloaded, it does not exist."), 0);
        return nullptr;
    }
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    if (!handler) {
        cloud->release();
        *fallBack = true;
        return nullptr;
    }
    // Read last: the transport keeps the settings of the document read last,
    // and the project's settings are the local file's.
    ZuMediaProject* local = ZuMediaProject::loadFromFile(file, handler);
    if (!local || local->projectId() != record->id()) {
        cloud->release();
        if (local) {
            // Another project's file at this place: the cloud copy opens as ever.
            local->release();
        } else {
            // The cloud copy replaces a file that does not read: it stays beside.
            const QString kept = file + QLatin1String(kUnreadableSuffix);
            QFile::remove(kept);
            reportMessage(QFile::copy(file, kept)
                              ? tr("The local copy of project %1 could not be read; it is kept as %2, and the "
                                   "cloud copy opens.")
                                    .arg(record->name(), kept)
                              : tr("The local copy of project %1 could not be read, nor kept aside; the cloud "
                                   "copy opens.")
                                    .arg(record->name()),
                          0);
        }
        *fallBack = true;
        return nullptr;
    }
    local->setCurrentUser(m_userName, qint64(m_userId.load()));
    local->setProjectFolder(localProjectFolder(record));
    local->setFilePath(file);
    claimSharedTracksOfNobody(local, cloud, m_userName);
    local->mergeFrom(cloud, m_userName);
    cloud->release();
    const bool added = addMembersToProject(local);
    local->realize(false);
    if (!handler->setProject(local))
        return nullptr;
    local->setModified(true);
    if (QGuiValue* value = valueById(kUploadProject))
        value->setEnabled(true);
    if (added)
        uploadProject(local);
    // The synchronisation works on this copy, so the user's own media stay.
    holdSyncEndForCallersWrites(quint64(record->id()));
    handOverSyncProject(loadProjectDocument(nodeDocumentText(local, QStringLiteral("xml"))), progress, true);
    // Saved without a note: the file still holds work the service lacks,
    // and the next opening merges again until a synchronisation takes it.
    saveCurrentProject();
    emit cloudProjectsChanged();
    return local;
}
