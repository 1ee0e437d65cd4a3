// ZuMediaProjectClient: local copies of cloud projects. The client notes,
// per project, the local file as its last write left it; "Open Project"
// keeps what the user saved since (her own part) and takes the other
// members' parts from the cloud document. A file that is not this
// project's copy is never written over.
#include "cloud/zumediaprojectclient.h"

#include "cloud/zulocalpath.h"
#include "cloud/zumediaprojectclient_p.h"
#include "framework/qguivalue.h"
#include "framework/zunodedocument.h"
#include "framework/zusettingsstore.h"
#include "framework/zuutilities.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediaprojectproperties.h"
#include "media/zumediatrack.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// "localCopies/<project id>/...": the file's time ("savedAt", milliseconds
// since 1970, UTC), size, and SHA-256 of its bytes (hex); the account that
// wrote it last, and whether that write was a local save or the cloud
// document ("write"). Notes of earlier builds hold the time and size only.
constexpr char kLocalCopiesGroup[] = "localCopies";
constexpr char kSavedAtKey[] = "savedAt";
constexpr char kSizeKey[] = "size";
constexpr char kDigestKey[] = "digest";
constexpr char kAccountKey[] = "account";
constexpr char kWriteKey[] = "write";
constexpr char kLocalSave[] = "save";
constexpr char kServiceWrite[] = "service";
using mediaprojectclient::kAsideNameTries;
using mediaprojectclient::kSavedBySuffix;
using mediaprojectclient::kUnreadableSuffix;
constexpr char kSavedByUnknown[] = "another-account";
using mediaprojectclient::kBeforeSyncSuffix;

QString localCopyKey(quint64 projectId, const char* key)
{
    return QStringLiteral("%1/%2/%3").arg(QLatin1String(kLocalCopiesGroup)).arg(projectId).arg(QLatin1String(key));
}

// The hex SHA-256 of the file's bytes; empty when it does not read.
QString fileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

// A project's local copy note as the settings hold it.
struct CopyNote
{
    bool read = false; // time, size and digest all there
    qint64 savedAt = 0;
    qint64 size = 0;
    QString digest;
    QString writer;
    QString write;

    // Whether the file is the one noted. File times may be coarser than
    // saves, so the same time and size are checked by the bytes.
    bool matches(const QFileInfo& info) const
    {
        return info.lastModified().toMSecsSinceEpoch() == savedAt && info.size() == size
               && fileDigest(info.filePath()) == digest;
    }
};

CopyNote readCopyNote(quint64 projectId)
{
    std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
    CopyNote note;
    bool timeRead = false;
    bool sizeRead = false;
    note.savedAt = settings->value(localCopyKey(projectId, kSavedAtKey)).toLongLong(&timeRead);
    note.size = settings->value(localCopyKey(projectId, kSizeKey)).toLongLong(&sizeRead);
    note.digest = settings->value(localCopyKey(projectId, kDigestKey)).toString();
    note.writer = settings->value(localCopyKey(projectId, kAccountKey)).toString();
    note.write = settings->value(localCopyKey(projectId, kWriteKey)).toString();
    note.read = timeRead && sizeRead && !note.digest.isEmpty();
    return note;
}

// Whether two top-level tracks are one: the same node id read from both
// documents, else (a document without node ids) the same media ids.
bool sameTrack(ZuMediaTrack* one, ZuMediaTrack* other)
{
    if (one->nodeId() != 0 && one->nodeId() == other->nodeId())
        return true;
    return one->mediaIds() == other->mediaIds();
}

// A top-level track of nobody in the user's copy that is the cloud's same
// track (of nobody there, or of the project owner, as the service's merge
// names such a track) would come in beside it as a second one. The service
// holds it as the project owner's, so it is his in both copies before the
// merge: the owner keeps his copy's, a member takes the cloud's.
void claimSharedTracksOfNobody(ZuMediaProject* mine, ZuMediaProject* theirs, const QString& projectOwner)
{
    if (projectOwner.isEmpty())
        return;
    const QList<ZuMediaTrack*> cloudTracks = theirs->tracks(ZuMediaTrack::kAllTypes);
    for (ZuMediaTrack* own : mine->tracks(ZuMediaTrack::kAllTypes)) {
        if (!own->owner().isEmpty() && own->owner() != projectOwner)
            continue;
        for (ZuMediaTrack* track : cloudTracks) {
            const bool ownersTrack = track->owner().isEmpty() || track->owner() == projectOwner;
            if (ownersTrack && sameTrack(own, track)) {
                own->setOwner(projectOwner);
                track->setOwner(projectOwner);
                break;
            }
        }
    }
}

} // namespace

void ZuMediaProjectClient::rememberLocalCopy(ZuMediaProject* project)
{
    noteLocalCopy(project, false);
}

void ZuMediaProjectClient::noteLocalSave(ZuMediaProject* project)
{
    // Only the project's own local copy: a save elsewhere says nothing of it.
    if (project && project->projectId() > 0 && project->filePath() == localProjectFile(project))
        noteLocalCopy(project, true);
}

bool ZuMediaProjectClient::noteLocalCopy(ZuMediaProject* project, bool localSave)
{
    if (!project || project->projectId() <= 0)
        return false;
    const QFileInfo file(project->filePath());
    if (!file.exists())
        return false;
    const quint64 id = quint64(project->projectId());
    const QString account = project->currentUserName().isEmpty() ? m_userName : project->currentUserName();
    std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
    settings->setValue(localCopyKey(id, kSavedAtKey), file.lastModified().toMSecsSinceEpoch());
    settings->setValue(localCopyKey(id, kSizeKey), file.size());
    settings->setValue(localCopyKey(id, kDigestKey), fileDigest(file.filePath()));
    settings->setValue(localCopyKey(id, kAccountKey), account);
    settings->setValue(localCopyKey(id, kWriteKey), QLatin1String(localSave ? kLocalSave : kServiceWrite));
    return saveSettings(*settings, SettingsKind::LocalCopyNote);
}

QString ZuMediaProjectClient::keepUploadedWork(ZuMediaProject* project)
{
    // The open project went up whole; its file holds at most an earlier
    // save of it. Noted as the service's copy, the next opening takes the
    // cloud document; where the note cannot be written, a rename (which
    // needs no room) leaves no local copy to take.
    // Once either is done the project holds nothing the cloud lacks: closing
    // it, logging out or opening another one writes no file again.
    const QString file = project ? project->filePath() : QString();
    if (file.isEmpty() || file != localProjectFile(project))
        return tr("the cloud has its changes");
    if (!QFileInfo::exists(file)) {
        project->setSavedElsewhere();
        return tr("the cloud has its changes");
    }
    if (noteLocalCopy(project, false)) {
        project->setSavedElsewhere();
        return tr("the cloud has its changes, and \"Open Project\" takes the cloud copy");
    }
    QString kept;
    QString reason;
    if (moveAside(file, QLatin1String(kBeforeSyncSuffix), &kept, &reason)) {
        project->setSavedElsewhere();
        return tr("the cloud has its changes; the settings could not be written, so the older file was moved "
                  "aside to %1")
            .arg(kept);
    }
    return tr("the cloud has its changes, but neither the settings could be written nor the older file moved "
              "aside (%1): \"Open Project\" may take its older part")
        .arg(reason);
}

void ZuMediaProjectClient::forgetLocalCopy(quint64 projectId)
{
    if (projectId == 0)
        return;
    std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
    settings->remove(QStringLiteral("%1/%2").arg(QLatin1String(kLocalCopiesGroup)).arg(projectId));
    saveSettings(*settings, SettingsKind::LocalCopyNote);
}

QHash<quint64, QString> ZuMediaProjectClient::localCopyWriters()
{
    std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
    settings->beginGroup(QLatin1String(kLocalCopiesGroup));
    QHash<quint64, QString> writers;
    for (const QString& id : settings->childGroups()) {
        const QString writer = settings->value(id + QLatin1Char('/') + QLatin1String(kAccountKey)).toString();
        writers.insert(id.toULongLong(), writer);
    }
    return writers;
}

ZuMediaProjectClient::LocalCopyWork ZuMediaProjectClient::localCopyWork(quint64 projectId, const QString& file,
                                                                        QString* account)
{
    const QFileInfo info(file);
    if (!info.exists())
        return LocalCopyWork::Nothing;
    const CopyNote note = readCopyNote(projectId);
    const bool localSave = note.write == QLatin1String(kLocalSave);
    // No note, one of an earlier build or one that does not read is no
    // proof: the copy may hold work.
    if (!note.read || note.writer.isEmpty() || (!localSave && note.write != QLatin1String(kServiceWrite)))
        return LocalCopyWork::Own;
    const bool changed = !note.matches(info);
    if (note.writer != m_userName && (localSave || changed)) {
        *account = note.writer;
        return LocalCopyWork::OtherAccount;
    }
    return changed || localSave ? LocalCopyWork::Own : LocalCopyWork::Nothing;
}

bool ZuMediaProjectClient::noteProvesCopy(quint64 projectId, const QString& file)
{
    const QFileInfo info(file);
    const CopyNote note = readCopyNote(projectId);
    return note.read && info.isFile() && !info.isSymLink() && note.matches(info);
}

bool ZuMediaProjectClient::moveAside(const QString& file, const QString& suffix, QString* kept, QString* reason)
{
    const QByteArray from = QFile::encodeName(file);
    for (int n = 1; n <= kAsideNameTries; ++n) {
        const QString candidate = n == 1 ? file + suffix : QStringLiteral("%1%2.%3").arg(file, suffix).arg(n);
        const QByteArray to = QFile::encodeName(candidate);
        // A rename, never a copy (a full disk cannot stop it), and never
        // over a file of that name, also one made meanwhile.
        int result = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        int error = errno;
        if (result != 0 && (error == EINVAL || error == ENOSYS)) {
            // A file system without that flag: the name is checked first.
            struct stat existing;
            if (::lstat(to.constData(), &existing) == 0)
                continue;
            result = ::rename(from.constData(), to.constData());
            error = errno;
        }
        if (result == 0) {
            *kept = candidate;
            return true;
        }
        if (error != EEXIST) {
            *reason = QString::fromLocal8Bit(std::strerror(error));
            return false;
        }
    }
    *reason = tr("no free name beside it");
    return false;
}

void ZuMediaProjectClient::warnUser(const QString& text)
{
    if (onGuiThread())
        showWarningMessage(nullptr, tr("Open Project"), text, QMessageBox::Ok);
    else
        reportMessage(text, 0);
}

bool ZuMediaProjectClient::clearPlaceForCloudCopy(ZuMediaProjectProperties* record, const QString& file,
                                                  bool noteMayProve)
{
    if (!QFileInfo::exists(file) && !QFileInfo(file).isSymLink())
        return true;
    // The file as this project's last write left it (an opening's, a
    // synchronisation's save) needs no reading.
    if (noteMayProve && noteProvesCopy(quint64(record->id()), file))
        return true;
    ZuMediaProject* held = mediaprojectclient::readProjectFile(file);
    if (held) {
        const bool own = held->projectId() == record->id();
        const QString text = tr("The local file %1 holds another project, %2 of %3 (number %4), not project %5 of "
                                "%6. It is left as it is, and project %5 is not opened.")
                                 .arg(file, held->nodeName(), held->owner(), QString::number(held->projectId()),
                                      record->name(), record->ownerName());
        held->release();
        if (!own)
            warnUser(text);
        return own;
    }
    QString kept;
    QString reason;
    if (!moveAside(file, QLatin1String(kUnreadableSuffix), &kept, &reason)) {
        warnUser(tr("The local copy of project %1 could not be read, nor moved aside: %2 (%3). Nothing was "
                    "written, and the project is not opened.")
                     .arg(record->name(), file, reason));
        return false;
    }
    warnUser(tr("The local copy of project %1 could not be read; it was moved aside to %2, and the cloud copy "
                "opens.")
                 .arg(record->name(), kept));
    return true;
}

ZuMediaProject* ZuMediaProjectClient::openCloudProject(ZuMediaProjectProperties* record, ZuProgressHandler* progress)
{
    if (!m_loggedIn || !record)
        return downloadProject(record, progress);
    // The open project's edits reach its file first: it may be this project.
    if (!keepOpenProjectChanges(nullptr))
        return nullptr;
    const QString file = localProjectFile(record);
    if (file.isEmpty())
        return downloadProject(record, progress);
    QString account;
    switch (localCopyWork(quint64(record->id()), file, &account)) {
    case LocalCopyWork::Nothing:
        return openCloudCopyOrKeptWork(record, file, progress);
    case LocalCopyWork::OtherAccount: {
        // Not this account's to merge: kept whole beside the cloud copy.
        const QString suffix = QLatin1String(kSavedBySuffix)
                               + (ZuLocalPath::isSafeComponent(account) ? account : QLatin1String(kSavedByUnknown));
        QString kept;
        QString reason;
        if (!moveAside(file, suffix, &kept, &reason)) {
            warnUser(tr("The local copy of project %1 holds work that %2 saved, and it could not be moved aside: "
                        "%3 (%4). Nothing was written, and the project is not opened.")
                         .arg(record->name(), account, file, reason));
            return nullptr;
        }
        // The name may fit another account too ("demo", "demo.2"): the record tells.
        if (ZuLocalPath::isSafeComponent(account))
            recordKeptCopy(quint64(record->id()), kept, account);
        warnUser(tr("The local copy of project %1 holds work that %2 saved; it was moved aside to %3, and the "
                    "cloud copy opens.")
                     .arg(record->name(), account, kept));
        return openCloudCopyOrKeptWork(record, file, progress);
    }
    case LocalCopyWork::Own:
        tellKeptWork(record, file);
        break;
    }
    bool fallBack = false;
    ZuMediaProject* project = openMergedCopy(record, file, progress, &fallBack);
    return fallBack ? downloadProject(record, progress) : project;
}

ZuMediaProject* ZuMediaProjectClient::openMergedCopy(ZuMediaProjectProperties* record, const QString& file,
                                                     ZuProgressHandler* progress, bool* fallBack,
                                                     const QString& keptCopy, bool* saved)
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
    // The project's settings (tempo, markers, view) are the local file's.
    ZuMediaProject* local = ZuMediaProject::loadFromFile(keptCopy.isEmpty() ? file : keptCopy, handler);
    if (!local || local->projectId() != record->id()) {
        cloud->release();
        if (local)
            local->release();
        // The cloud copy opens only where a file that did not read went
        // aside, also one its note names; a kept copy stays where it is.
        if (keptCopy.isEmpty()) {
            *fallBack = clearPlaceForCloudCopy(record, file, false);
        } else {
            keptCopyDidNotRead(record, keptCopy);
            *fallBack = true;
        }
        return nullptr;
    }
    // A bring-back finds its media where an older build's trash pass took them.
    if (!keptCopy.isEmpty())
        takeBackFromTrash(localProjectFolder(record), local->mediaFiles());
    local->setCurrentUser(m_userName, qint64(m_userId.load()));
    local->setProjectFolder(localProjectFolder(record));
    local->setFilePath(file);
    claimSharedTracksOfNobody(local, cloud, record->ownerName());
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
    const bool written = saveCurrentProject() && !local->isModified();
    if (saved)
        *saved = written;
    emit cloudProjectsChanged();
    return local;
}
