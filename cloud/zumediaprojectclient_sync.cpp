// ZuMediaProjectClient: synchronisation. The media files of the open cloud
// project are compared with the cloud on the synchronisation thread, which
// downloads what is missing, uploads the user's own files and clears out
// what no clip uses; GUI work goes to the GUI thread.
#include "cloud/zumediaprojectclient.h"

#include "cloud/imediaclipcopy.h"
#include "cloud/zucloudprotocol.h"
#include "cloud/zulocalpath.h"
#include "cloud/zumediaprojectclient_p.h"
#include "cloud/zunetfiles.h"
#include "framework/zueventthread.h"
#include "framework/zunodedocument.h"
#include "framework/zuprogresshandler.h"
#include "framework/zuutilities.h"
#include "media/zucryptor.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediaprojectproperties.h"
#include "media/zumediatrack.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>

namespace {

constexpr int kRequestMediaUploaded = 13;
constexpr int kRequestSyncProject = 46;
// Counted from 0 at the folder first asked for: files at depth 16 are still listed, but the
// sub-folders below that depth are not entered.
constexpr int kMaxRemoteFolderDepth = 16;
constexpr char kTrashFolder[] = "trash";
using mediaprojectclient::kFlacSuffix;
using mediaprojectclient::withSuffix;
constexpr char kWavSuffix[] = ".wav";
constexpr char kAifSuffix[] = ".aif";
constexpr char kCopySuffix[] = ".part";
// Files an incomplete synchronisation names at most in its message.
constexpr int kMaxFailuresListed = 10;

// Judges by suffix alone, in any letter case. transferFinished() uses it to choose whether a
// failed download is reported at once and whether an upload is announced to the service.
bool isMediaFile(const QString& path)
{
    return path.endsWith(QLatin1String(kWavSuffix), Qt::CaseInsensitive)
        || path.endsWith(QLatin1String(kAifSuffix), Qt::CaseInsensitive)
        || path.endsWith(QLatin1String(kFlacSuffix), Qt::CaseInsensitive);
}

// The trash's name for the n-th file moved to one place in it: the place,
// then "<place>.1", "<place>.2" …
QString trashedName(const QString& place, int n)
{
    return n == 0 ? place : QStringLiteral("%1.%2").arg(place).arg(n);
}

// Whether a ".flac" path stands for the used name: its ".wav" form ends with it.
bool flacStandsFor(const QString& path, const QString& used)
{
    // The suffix test ignores case, the name comparison does not. With used "wav/ann/a.wav", the
    // path "/p/song/wav/ann/a.flac" turns into "/p/song/wav/ann/a.wav", which ends with the used
    // name, so the FLAC file counts as that clip's media.
    return path.endsWith(QLatin1String(kFlacSuffix), Qt::CaseInsensitive)
        && withSuffix(path, kWavSuffix).endsWith(used);
}

// Copies over the target only once the copy is complete.
bool replaceFile(const QString& source, const QString& target)
{
    // The partial copy lies beside the target, so the last step is a rename within one folder and
    // a half-written file does not carry the target's name.
    const QString part = target + QLatin1String(kCopySuffix);
    // QFile::copy() refuses to write over an existing file; a partial copy left by an interrupted
    // run would otherwise block each later attempt.
    QFile::remove(part);
    if (!QFile::copy(source, part))
        return false;
    // QFile::rename() does not overwrite either, so the old target has to go first. If it cannot
    // be removed it stays in use, and the new copy is dropped.
    if (QFile::exists(target) && !QFile::remove(target)) {
        QFile::remove(part);
        return false;
    }
    return QFile::rename(part, target);
}

QString folderOf(const QString& path)
{
    // A path without a slash comes back whole, because lastIndexOf() gives -1 and left() returns
    // the entire string for a negative length. The callers here pass paths built with a slash.
    return path.left(path.lastIndexOf(QLatin1Char('/')));
}

} // namespace

// Finds the newest trashed copy of a project file, or an empty string if there is none.
// moveToTrash() takes the first free number, so the highest number in an unbroken row is the
// latest: with "a.wav" and "a.wav.1" present, "a.wav.1" is returned. Taking back that last one
// leaves no gap in the row.
QString mediaprojectclient::lastTrashedFile(const QString& root, const QString& folder, const QString& relative)
{
    QStringList parts = relative.split(QLatin1Char('/'));
    parts.prepend(QLatin1String(kTrashFolder));
    const QString place = ZuLocalPath::childPath(root, folder, parts);
    if (place.isEmpty())
        return QString();
    QString latest;
    for (int n = 0; QFileInfo(trashedName(place, n)).isFile(); ++n)
        latest = trashedName(place, n);
    return latest;
}

// Sets the flag and wakes the thread, nothing more. The clearing up happens in syncPass() on the
// synchronisation thread, which works on its file lists without a lock.
void ZuMediaProjectClient::stopSync()
{
    m_syncStop = true;
    if (m_syncThread)
        m_syncThread->wakeUp();
}

void ZuMediaProjectClient::requestSync()
{
    // The thread keeps a wake-up that comes while a pass runs.
    if (m_syncThread)
        m_syncThread->wakeUp();
}

// Synchronises the media of a separate copy, loaded from the cloud's document of the project, so
// the thread does not work on the caller's object. If there is no document, or it does not load,
// no synchronisation starts.
void ZuMediaProjectClient::startMediaSync(ZuMediaProject* project, ZuProgressHandler* progress)
{
    if (!project)
        return;
    const QByteArray bytes = cloudProjectDocument(quint64(project->projectId()));
    ZuMediaProject* copy = bytes.isEmpty() ? nullptr : loadProjectDocument(bytes);
    if (!copy)
        return;
    // This has to come before the hand-over, which wakes the thread: a synchronisation with
    // nothing to transfer could otherwise end before the caller has written its files.
    holdSyncEndForCallersWrites(quint64(project->projectId()));
    handOverSyncProject(copy, progress);
}

void ZuMediaProjectClient::holdSyncEndForCallersWrites(quint64 projectId)
{
    // The caller's own writes (the project saved after a download) end with
    // its event: until then this synchronisation does not end, and a save
    // that fails names the file at its end.
    if (!onGuiThread())
        return;
    beginLocalWrites(projectId, {});
    // A queued call runs once control is back in the event loop, after the caller's current event.
    // It closes the bracket opened just above and wakes the thread, which may then finish.
    QMetaObject::invokeMethod(this, [this] { endLocalWrites(true); }, Qt::QueuedConnection);
}

// offerToHost() and uploadOwnFile() keep this mutex locked while they call the interface. Setting
// another pointer, or null, therefore waits for a running call, and the next step of the thread
// sees the new value. Since the mutex is not recursive, the interface must not call back into this
// method or processInterface() from those calls.
void ZuMediaProjectClient::setProcessInterface(IMediaClipCopy* process)
{
    std::lock_guard<std::mutex> lock(m_processMutex);
    m_process = process;
}

IMediaClipCopy* ZuMediaProjectClient::processInterface() const
{
    std::lock_guard<std::mutex> lock(m_processMutex);
    return m_process;
}

QString ZuMediaProjectClient::trashFolderName()
{
    return QLatin1String(kTrashFolder);
}

bool ZuMediaProjectClient::onGuiThread() const
{
    // The GUI thread is taken to be the thread this object lives in, so the object must stay
    // there; queued calls to it are delivered to the same thread.
    return QThread::currentThread() == thread();
}

// Runs the work later on the GUI thread, in the order it was queued, even when called from that
// thread. One event is posted for each piece, but runGuiWork() takes the whole list at once, so a
// later event may find nothing to do.
void ZuMediaProjectClient::queueOnGuiThread(const std::function<void()>& work)
{
    // The work goes through a list of our own: the event carries no data.
    {
        std::lock_guard<std::mutex> lock(m_guiWorkMutex);
        m_guiWork.append(work);
    }
    QMetaObject::invokeMethod(this, "runGuiWork", Qt::QueuedConnection);
}

void ZuMediaProjectClient::runGuiWork()
{
    QList<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(m_guiWorkMutex);
        // The list is swapped out so that the steps run without the lock. A step may queue further
        // work without a deadlock; that work lands in the fresh list and runs with its own event.
        work.swap(m_guiWork);
    }
    for (const std::function<void()>& step : qAsConst(work))
        step();
}

// Gives up this client's hold on a project, from either thread; null is accepted. It must not be
// called with m_transferMutex held, because off the GUI thread it locks that mutex itself.
void ZuMediaProjectClient::retireProject(ZuMediaProject* project)
{
    if (!project)
        return;
    if (onGuiThread()) {
        project->release();
        return;
    }
    // Projects belong to the GUI thread; they go there.
    {
        std::lock_guard<std::mutex> lock(m_transferMutex);
        m_retiredProjects.append(project);
    }
    queueOnGuiThread([this] { releaseRetiredProjects(); });
}

void ZuMediaProjectClient::releaseRetiredProjects()
{
    QList<ZuMediaProject*> retired;
    {
        std::lock_guard<std::mutex> lock(m_transferMutex);
        // Several projects may have gathered before the first event runs. That event releases them
        // together, outside the lock, and the later ones find an empty list.
        retired.swap(m_retiredProjects);
    }
    for (ZuMediaProject* project : qAsConst(retired))
        project->release();
}

// Takes over the copy and leaves it in the pending slot, where takeOverPendingProject() picks it
// up on the synchronisation thread. The slot holds one project: a newer hand-over displaces one
// not yet begun, and a running synchronisation gives way to it because syncInterrupted() looks at
// the slot.
void ZuMediaProjectClient::handOverSyncProject(ZuMediaProject* copy, ZuProgressHandler* progress, bool mergedOpening)
{
    if (!copy)
        return;
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    // The cipher is made here from the handler's present settings, so the thread gets one of its
    // own and need not ask the handler. With a null or empty key none is made, and
    // takeOverPendingProject() then reads no kept copies.
    std::unique_ptr<ZuCryptor> cipher;
    if (handler && handler->key() && *handler->key())
        cipher = std::make_unique<ZuCryptor>(handler->compress(), handler->encrypt(), QByteArray(handler->key()));
    ZuMediaProject* replaced = nullptr;
    {
        // User name, user id, merge flag and cipher change together with the project, so the
        // thread cannot pair one project with another hand-over's user.
        std::lock_guard<std::mutex> lock(m_transferMutex);
        replaced = m_pendingProject;
        m_pendingProject = copy;
        m_pendingUserName = m_userName;
        m_pendingUserId = m_userId;
        m_pendingMerged = mergedOpening;
        m_pendingCipher = std::move(cipher);
    }
    m_progressHandler = progress;
    // Retiring waits until the lock is released, as retireProject() may take the same mutex.
    retireProject(replaced);
    startThreads();
    if (m_syncThread)
        m_syncThread->wakeUp();
}

// Returns the running synchronisation to "none" and retires its project; any pointer to
// m_syncProject taken earlier must not be used afterwards. The pending slot and the local-write
// failures are left alone, so a project handed over meanwhile still gets its turn.
void ZuMediaProjectClient::resetSyncState()
{
    ZuMediaProject* current = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_transferMutex);
        m_transferRecords.clear();
        current = m_syncProject;
        // From here on fileTransferred() drops what it is told, so a late transfer leaves no
        // record while no synchronisation runs.
        m_syncProject = nullptr;
        m_pendingTransfers = 0;
    }
    m_ownFiles.clear();
    m_ownLocalFiles.clear();
    m_presentFiles.clear();
    m_downloadList.clear();
    m_abortRequested = false;
    m_syncChanged = false;
    m_syncMerged = false;
    m_syncKeptMedia.clear();
    m_syncFailures.clear();
    m_syncFailedFiles.clear();
    retireProject(current);
}

// Off the GUI thread the result is false even though a save has been queued: there it means "not
// saved yet", not "failed". syncProject() reads false as a failure, so it depends on being called
// on the GUI thread.
bool ZuMediaProjectClient::saveCurrentProject()
{
    if (!onGuiThread()) {
        // The project belongs to the GUI thread; the save happens there later.
        queueOnGuiThread([this] { saveCurrentProject(); });
        return false;
    }
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    return handler && handler->saveProject(true, false);
}

// Passes the end of a transfer on to the synchronisation thread as a record; transferFinished()
// deals with it in a later pass. An empty message stands for success.
void ZuMediaProjectClient::fileTransferred(const QString& remote, const QString& local, bool isUpload,
                                           const QString& message)
{
    {
        std::lock_guard<std::mutex> lock(m_transferMutex);
        // Only a running synchronisation takes records.
        if (!m_syncProject)
            return;
        m_transferRecords.append({remote, local, message, isUpload ? 1 : 0});
    }
    if (m_syncThread)
        m_syncThread->wakeUp();
}

// Asked between the steps of a pass. It is also true when no project is being synchronised or a
// newer one waits, so the old one's remaining files are left and the next pass takes over.
bool ZuMediaProjectClient::syncInterrupted()
{
    if (!m_syncThread || !m_syncThread->isActive() || m_abortRequested || m_syncStop)
        return true;
    std::lock_guard<std::mutex> lock(m_transferMutex);
    return !m_syncProject || m_pendingProject;
}

// Runs passes back to back until one has nothing to do at once. The end of a pass is not the end
// of the synchronisation: with transfers still under way it goes on when the next wake-up comes.
void ZuMediaProjectClient::syncMediaFiles()
{
    while (m_syncThread && m_syncThread->isActive()) {
        if (syncPass() == PassEnd::End)
            return;
    }
}

// One step of the synchronisation. Stop and abort come first, then a waiting project, then at most
// one each of transfer record, download, received file, present file and own file. Working in such
// small portions lets a stop or a new project in between them. finishSync() is reached when the
// lists are empty, no transfer is pending and no local write is open.
ZuMediaProjectClient::PassEnd ZuMediaProjectClient::syncPass()
{
    if (m_syncStop) {
        // The flag is cleared first, since syncInterrupted() would otherwise report true for each
        // later project too.
        m_syncStop = false;
        // Transfers are stopped before the state is reset, so records that have arrived by then
        // are cleared with the rest.
        m_files->stopTransfers();
        resetSyncState();
        // Whoever leaves the project saved it first (the log-out button, a
        // switch); a project that still holds edits, a failed save's, stays
        // open with them.
        queueOnGuiThread([] {
            // Handler and project are looked up when the work runs, because the open project may
            // have changed since it was queued.
            ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
            ZuMediaProject* open = handler ? handler->currentProject() : nullptr;
            if (open && !open->isModified())
                handler->closeProject();
        });
    }
    if (m_abortRequested)
        resetSyncState();
    // A take-over can end without a project, for instance when a folder is unknown.
    // syncInterrupted() is then true, and the next pass ends at the check for a missing project.
    if (takeOverPendingProject() && syncInterrupted())
        return PassEnd::NextPass;
    if (!m_syncProject)
        return PassEnd::End;

    TransferRecord record;
    bool haveRecord = false;
    {
        std::lock_guard<std::mutex> lock(m_transferMutex);
        if (!m_transferRecords.isEmpty()) {
            record = m_transferRecords.takeFirst();
            // The count must not fall below zero: the end of the pass waits while it differs from
            // zero, so a surplus record would otherwise hold the synchronisation open.
            m_pendingTransfers = qMax(0, m_pendingTransfers - 1);
            haveRecord = true;
        }
    }
    if (haveRecord) {
        transferFinished(record.remote, record.local, record.isUpload != 0, record.message);
        if (syncInterrupted())
            return PassEnd::NextPass;
    }

    if (!m_downloadList.isEmpty()) {
        queueNextDownload();
        if (syncInterrupted())
            return PassEnd::NextPass;
    }

    QString received;
    {
        std::lock_guard<std::mutex> lock(m_transferMutex);
        if (!m_receivedFiles.isEmpty())
            received = m_receivedFiles.takeFirst();
    }
    if (!received.isEmpty()) {
        // Called after the lock on the transfer data is released, as the host's copy may take long
        // and fileTransferred() needs that lock.
        offerToHost(received);
        emit mediaFileReceived(received);
    }

    // These files were here already, so the host gets them without the signal for a received file.
    if (!m_presentFiles.isEmpty())
        offerToHost(m_presentFiles.takeFirst());

    if (!m_ownFiles.isEmpty()) {
        uploadOwnFile();
        if (syncInterrupted())
            return PassEnd::NextPass;
    }

    if (!m_syncProject)
        return PassEnd::End;
    bool recordsLeft = false;
    int pending = 0;
    bool localWrites = false;
    {
        // The shared values are read under one lock, so the decision to finish rests on a single
        // moment. The other lists belong to this thread.
        std::lock_guard<std::mutex> lock(m_transferMutex);
        recordsLeft = !m_transferRecords.isEmpty() || !m_receivedFiles.isEmpty();
        pending = m_pendingTransfers;
        localWrites = m_localWritesOpen > 0;
    }
    if (recordsLeft || !m_presentFiles.isEmpty() || !m_ownFiles.isEmpty() || !m_downloadList.isEmpty())
        return PassEnd::NextPass;
    // The next transferred-file record wakes the thread again, and so does
    // the end of the GUI thread's local writes.
    if (pending != 0 || localWrites)
        return PassEnd::End;
    // At this point nothing is queued, in transit or being written, so what the cloud holds can be
    // compared with what the project uses.
    finishSync();
    return PassEnd::End;
}

// Makes the pending project the running one and sorts its media into own files, files present and
// files to fetch. The result tells whether one was waiting, not whether it can be synchronised:
// without a remote or local folder it is dropped and true is returned all the same.
bool ZuMediaProjectClient::takeOverPendingProject()
{
    {
        std::lock_guard<std::mutex> lock(m_transferMutex);
        if (!m_pendingProject)
            return false;
    }
    // The previous project has to be retired before the new one takes its place. Because the reset
    // locks m_transferMutex itself, the lock above is released first and taken again below; a
    // project handed over in between is then the one taken.
    resetSyncState();
    ZuMediaProject* project = nullptr;
    std::unique_ptr<ZuCryptor> cipher;
    {
        std::lock_guard<std::mutex> lock(m_transferMutex);
        project = m_pendingProject;
        m_pendingProject = nullptr;
        m_syncProject = project;
        m_syncUserName = m_pendingUserName;
        m_syncUserId = m_pendingUserId;
        m_syncMerged = m_pendingMerged;
        cipher = std::move(m_pendingCipher);
    }
    if (!project)
        return true;
    // Quotas may have changed since the last synchronisation.
    {
        std::lock_guard<std::mutex> lock(m_syncQuotaMutex);
        m_syncQuotas.clear();
    }
    const QString remoteFolder = remoteProjectFolder(project);
    const QString localFolder = localProjectFolder(project);
    if (remoteFolder.isEmpty() || localFolder.isEmpty()) {
        // The reset also retires the project just taken, which would otherwise remain as the
        // running one.
        resetSyncState();
        return true;
    }
    m_ownFiles = project->memberMediaFiles(m_syncUserName, m_syncUserId);
    for (const QString& file : qAsConst(m_ownFiles)) {
        const QString name = confinedMediaName(localFolder, cleanFileName(file));
        // Keeps the full local paths of the user's own files, so queueNextDownload() can tell that
        // a file the service lacks is one that goes up later and is no failure.
        if (!name.isEmpty())
            m_ownLocalFiles.insert(QStringLiteral("%1/%2").arg(localFolder, name));
    }
    for (const QString& file : project->mediaFilesOfOwner(QString())) {
        const QString name = confinedMediaName(localFolder, cleanFileName(file));
        if (name.isEmpty())
            continue;
        const QString local = QStringLiteral("%1/%2").arg(localFolder, name);
        if (QFile::exists(local)) {
            m_presentFiles.append(local);
        } else {
            // The list holds pairs, the remote path followed by the local one. queueNextDownload()
            // relies on that order and takes two entries at a time.
            m_downloadList.append(QStringLiteral("%1/%2").arg(remoteFolder, name));
            m_downloadList.append(local);
        }
    }
    // Read here, off the GUI thread: kept copies pile up and may be large.
    if (cipher)
        m_syncKeptMedia = keptCopiesMedia(keptCopiesIn(localFolder), cipher.get());
    reportMessage(tr("Removing unused local media files..."), 1);
    removeUnusedLocalMediaFiles(project);
    return true;
}

// Callers treat an empty result as "leave this file alone", so a name that does not pass is
// neither read nor written.
QString ZuMediaProjectClient::confinedMediaName(const QString& localFolder, const QString& name)
{
    return mediaprojectclient::confinedMediaName(m_localRoot, localFolder, name);
}

// Finds whose quota a transfer counts against: the user id in the folder name, or the
// synchronising user when the name yields 0.
quint64 ZuMediaProjectClient::syncOwnerOf(const QString& remotePath)
{
    const quint64 owner = userIdFromFolderName(remotePath);
    return owner == 0 ? m_syncUserId : owner;
}

// Starts one download and returns; its end comes back through fileTransferred(). The file is
// looked up under its own name first and in FLAC form second, then checked against the owner's
// quota. A file that cannot be fetched is noted for the closing message, and the next pass goes on
// with the following pair.
void ZuMediaProjectClient::queueNextDownload()
{
    QString remote = m_downloadList.takeFirst();
    QString local = m_downloadList.isEmpty() ? QString() : m_downloadList.takeFirst();
    if (local.isEmpty())
        return;
    qint64 size = m_files->fileSize(remote, false);
    if (size <= 0) {
        const QString flac = withSuffix(remote, kFlacSuffix);
        size = m_files->fileSize(flac, false);
        if (size <= 0) {
            // The service lacks the file the document names, or did not
            // answer. The user's own files go up instead, from here or the host.
            if (!m_ownLocalFiles.contains(local))
                noteSyncFailure(local, false, tr("the service has no such file or did not tell its size"));
            return;
        }
        // Both names change together, so the FLAC data is not stored under the uncompressed name.
        remote = flac;
        local = withSuffix(local, kFlacSuffix);
    }
    const quint64 owner = syncOwnerOf(remote);
    switch (syncQuotaAllows(owner, quint64(size), false)) {
    case QuotaAnswer::Allowed:
        break;
    case QuotaAnswer::Unknown:
        // The request's failure was reported; the next synchronisation tries again.
        noteSyncFailure(local, false, tr("the quota could not be read"));
        return;
    case QuotaAnswer::Refused: {
        const QString why = tr("the download traffic quota has been exhausted");
        noteSyncFailure(local, false, why);
        // Local paths sit at the odd positions: in remote1, local1, remote2, local2 they are
        // entries 1 and 3. Each waiting file is named as a failure before the list is emptied, so
        // the closing message covers those not tried.
        for (int i = 1; i < m_downloadList.size(); i += 2)
            noteSyncFailure(m_downloadList.at(i), false, why);
        m_downloadList.clear();
        m_presentFiles.clear();
        reportQuotaExhausted(owner, false);
        return;
    }
    }
    ensureDirectory(folderOf(local));
    setDownloadName(local);
    {
        std::lock_guard<std::mutex> lock(m_transferMutex);
        // Counted before the transfer starts. If its record were handled first, the count would
        // stay at 0 and then rise to 1 with nothing left to lower it, and the synchronisation
        // would not end.
        ++m_pendingTransfers;
    }
    m_syncChanged = true;
    m_files->download(remote, local, this);
}

// The host names the place where it wants the file; an empty name or the file's own path means no
// copy. The lock is held to the end so the interface cannot be exchanged during the call.
void ZuMediaProjectClient::offerToHost(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_processMutex);
    if (!m_process)
        return;
    const QString target = m_process->hostTargetFile(path);
    if (target.isEmpty() || target == path)
        return;
    // QFile::copy() fails if the target exists, so a file the host already has is neither
    // overwritten nor announced.
    if (QFile::copy(path, target))
        m_process->mediaFileCopied(target);
}

// Brings one of the user's own files to the service. The host may supply the file first; then the
// plain form is preferred and the FLAC form is used if only that lies here. A file the service
// already has under the name to be sent needs no transfer.
void ZuMediaProjectClient::uploadOwnFile()
{
    // The entry leaves the list before anything can go wrong, so a failing file is tried once and
    // cannot keep the passes running.
    const QString name = cleanFileName(m_ownFiles.takeFirst());
    const QString remoteFolder = remoteProjectFolder(m_syncProject);
    const QString localFolder = localProjectFolder(m_syncProject);
    if (name.isEmpty() || remoteFolder.isEmpty() || localFolder.isEmpty())
        return;
    const QString relative = confinedMediaName(localFolder, name);
    if (relative.isEmpty())
        return;
    QString local = QStringLiteral("%1/%2").arg(localFolder, relative);
    QString remote = QStringLiteral("%1/%2").arg(remoteFolder, relative);
    QString source = name;
    bool replace = false;
    {
        std::lock_guard<std::mutex> lock(m_processMutex);
        // The host may name another source for the file, and may ask through "replace" that it
        // take the place of a copy already in the project folder.
        if (m_process)
            source = m_process->mediaSourceFile(name, replace);
    }
    if (source != name) {
        ensureDirectory(folderOf(local));
        // A present file is exchanged only at the host's request, by way of a finished partial
        // copy; a missing one is simply copied. Whether either worked shows in the checks for the
        // local file that follow.
        if (replace && QFile::exists(local))
            replaceFile(source, local);
        else if (!QFile::exists(local))
            QFile::copy(source, local);
    }
    if (!QFile::exists(local)) {
        const QString flac = withSuffix(local, kFlacSuffix);
        const QString remoteFlac = withSuffix(remote, kFlacSuffix);
        // With no plain file here, either form on the service is enough and nothing is sent.
        if (m_files->fileExists(remote) || m_files->fileExists(remoteFlac))
            return;
        // Neither here nor on the service, in either form: the clip's file
        // reaches nobody.
        if (!QFile::exists(flac)) {
            noteSyncFailure(local, true, tr("the file is missing from the project folder"));
            return;
        }
        // Here only in its FLAC form: that form goes up.
        local = flac;
        remote = remoteFlac;
    } else if (m_files->fileExists(remote)) {
        return;
    }
    const quint64 owner = syncOwnerOf(remoteFolder);
    switch (syncQuotaAllows(owner, quint64(QFileInfo(local).size()), true)) {
    case QuotaAnswer::Allowed:
        break;
    case QuotaAnswer::Unknown:
        noteSyncFailure(local, true, tr("the quota could not be read"));
        return;
    case QuotaAnswer::Refused:
        noteSyncFailure(local, true, tr("the webspace quota has been exhausted"));
        reportQuotaExhausted(owner, true);
        m_ownFiles.clear();
        return;
    }
    // The FLAC lookup is for the uncompressed forms; a file going up as FLAC has had that very
    // name looked up above.
    const bool uncompressed = remote.endsWith(QLatin1String(kWavSuffix), Qt::CaseInsensitive)
        || remote.endsWith(QLatin1String(kAifSuffix), Qt::CaseInsensitive);
    if (uncompressed && m_files->fileExists(withSuffix(remote, kFlacSuffix)))
        return;
    setUploadName(local);
    {
        std::lock_guard<std::mutex> lock(m_transferMutex);
        ++m_pendingTransfers;
    }
    m_syncChanged = true;
    m_files->upload(remote, local, this);
}

// Handles one finished transfer on the synchronisation thread. A failure is noted for the closing
// message, a download goes on the list of received files, and an uploaded media file is announced
// to the service with the project's id.
void ZuMediaProjectClient::transferFinished(const QString& remote, const QString& local, bool isUpload,
                                           const QString& message)
{
    if (!message.isEmpty()) {
        // A failed media download is tried again by the next synchronisation;
        // the end of this one names it.
        if (isUpload || !isMediaFile(local))
            reportMessage(message, 1);
        noteSyncFailure(local, isUpload, message);
        return;
    }
    if (!isUpload) {
        setDownloadName(QString());
        // A download reported as successful is passed on only if its file is really there, as the
        // host and the listeners will open it by this path.
        if (QFile::exists(local)) {
            std::lock_guard<std::mutex> lock(m_transferMutex);
            m_receivedFiles.append(local);
        }
        return;
    }
    if (!m_loggedIn)
        return;
    setUploadName(QString());
    // The project being synchronised stands for the open one: both are the same cloud project.
    if (isMediaFile(local) && m_syncProject && m_syncProject->projectId() > 0)
        call(kRequestMediaUploaded,
             payload(kRequestMediaUploaded, {QString::number(m_syncProject->projectId())}), true);
    reportMessage(tr("%1 uploaded successfully.").arg(QFileInfo(local).fileName()), 1);
}

// Checks a transfer against the owner's quota and, if it fits, books its bytes. With 100 upstream
// and 80 storage left, an upload of 90 is refused for lack of storage and changes nothing; one of
// 50 is allowed and leaves 50 and 30. Unknown means that the quota could not be fetched.
ZuMediaProjectClient::QuotaAnswer ZuMediaProjectClient::syncQuotaAllows(quint64 owner, quint64 bytes, bool upload)
{
    ZuMediaProjectBuddy::Quota quota;
    {
        std::lock_guard<std::mutex> lock(m_syncQuotaMutex);
        // The lock is released before a quota is fetched, so it is not held during a request. An
        // owner not met before yields a quota that is not loaded.
        quota = m_syncQuotas.value(owner);
    }
    if (!quota.loaded) {
        if (!mediaprojectclient::fetchQuota(*this, owner, quota))
            return QuotaAnswer::Unknown;
        std::lock_guard<std::mutex> lock(m_syncQuotaMutex);
        m_syncQuotas.insert(owner, quota);
    }
    // An upload needs both traffic and storage, a download just traffic. Comparing before
    // subtracting keeps the remainders from going below zero.
    const bool allowed = upload ? quota.remainUpstream >= bytes && quota.remainStorage >= bytes
                                : quota.remainDownstream >= bytes;
    if (!allowed)
        return QuotaAnswer::Refused;
    // The transfer's bytes count at once, so later checks need no request.
    std::lock_guard<std::mutex> lock(m_syncQuotaMutex);
    ZuMediaProjectBuddy::Quota& kept = m_syncQuotas[owner];
    if (upload) {
        kept.remainUpstream -= bytes;
        kept.remainStorage -= bytes;
    } else {
        kept.remainDownstream -= bytes;
    }
    return QuotaAnswer::Allowed;
}

// Runs on the synchronisation thread, where the user's own case is reported directly; another
// owner's needs a name and takes the way over the GUI thread.
void ZuMediaProjectClient::reportQuotaExhausted(quint64 owner, bool upload)
{
    if (owner == m_syncUserId) {
        reportMessage(upload ? tr("Can not upload media files, your webspace quota has been exhausted.")
                             : tr("Can not download media files, your download traffic quota has been exhausted."),
                      0);
        return;
    }
    // The owner's name is user information of the GUI thread.
    queueOnGuiThread([this, owner, upload] {
        const QString name = nameOfBuddy(owner);
        reportMessage(upload ? tr("Can not upload media files, %1's webspace quota has been exhausted.").arg(name)
                             : tr("Can not download media files, %1's download traffic quota has been exhausted.")
                                   .arg(name),
                      0);
    });
}

// Closes the synchronisation: clears unused files from the service, has the GUI refresh its sizes,
// and reports the outcome. What the report needs from the project is copied before
// resetSyncState(), which retires it.
void ZuMediaProjectClient::finishSync()
{
    ZuMediaProject* project = m_syncProject;
    const QString localFolder = localProjectFolder(project);
    const QStringList used = project->memberMediaFiles(m_syncUserName, m_syncUserId);
    // Lists just this user's folders, so the removal below does not reach the files of other
    // members.
    const QStringList stored = remoteMemberMediaFiles(remoteProjectFolder(project), m_syncUserName);
    if (removeUnusedRemoteMediaFiles(localFolder, used, stored))
        m_syncChanged = true;
    if (m_syncChanged) {
        // Copied into the queued work by value, since the project may be released before that work
        // runs.
        const quint64 cloudId = quint64(project->projectId());
        const bool ownProject = project->ownerId() == m_syncUserId;
        // The cloud list and the webspace report belong to the GUI thread.
        queueOnGuiThread([this, cloudId, ownProject] {
            const qint64 size = cloudProjectSize(cloudId, true);
            // A negative size is sent as 0, because the signal carries an unsigned number.
            emit cloudProjectSizeChanged(cloudId, qulonglong(qMax<qint64>(0, size)));
            if (ownProject)
                reportWebspace(nullptr);
        });
    }
    // The project's own file first: the GUI thread could not write it.
    QList<LocalWriteFailure> notWritten;
    {
        std::lock_guard<std::mutex> lock(m_transferMutex);
        // Failures kept for another project do not belong in this report; they are cleared along
        // with the rest.
        if (m_localWritesProject == quint64(project->projectId()))
            notWritten = m_localWriteFailures;
        m_localWriteFailures.clear();
        m_localWritesProject = 0;
    }
    QStringList failures;
    for (const LocalWriteFailure& failure : qAsConst(notWritten)) {
        failures.append(tr("%1 was not saved: %2").arg(failure.file, failure.why));
        m_syncFailedFiles.insert(failure.file);
    }
    failures += m_syncFailures;
    // Counts files, not reasons: one file with two reasons gives two lines but a count of 1, and
    // the status then names the first reason without a number.
    const int failedFiles = m_syncFailedFiles.size();
    const bool merged = m_syncMerged;
    const QString name = project->nodeName();
    resetSyncState();
    if (failures.isEmpty()) {
        // The user's saved part reaches the service only at "Sync Project".
        reportMessage(merged ? tr("%1: saved changes not in the cloud; Sync Project sends them.").arg(name)
                             : tr("Sync Project complete."),
                      1);
        return;
    }
    // Never "complete" while a file stayed behind: the status line names
    // the first, the message lists them. The message's first line is the
    // status line again, as the main view puts it there.
    const QString status = failedFiles <= 1 ? tr("Sync Project incomplete: %1").arg(failures.first())
                                            : tr("Sync Project incomplete: %1 files could not be moved; %2")
                                                  .arg(failedFiles)
                                                  .arg(failures.first());
    reportMessage(status, 1);
    // With 13 failures the message lists the first 10 and adds "and 3 more."
    QStringList listed = failures.mid(0, kMaxFailuresListed);
    if (failures.size() > kMaxFailuresListed)
        listed.append(tr("and %1 more.").arg(failures.size() - kMaxFailuresListed));
    reportMessage(tr("%1\nThese files could not be moved:\n%2").arg(status, listed.join(QLatin1Char('\n'))), 0);
}

// Opens a bracket during which the synchronisation does not finish; each call needs one
// endLocalWrites(). Brackets nest: syncProject() opens one with its failure, and startMediaSync()
// opens another for the same project with an empty list, which must not clear that failure.
void ZuMediaProjectClient::beginLocalWrites(quint64 projectId, const QList<LocalWriteFailure>& failures)
{
    std::lock_guard<std::mutex> lock(m_transferMutex);
    // What an earlier bracket kept stays only while one is open for the project.
    if (m_localWritesOpen == 0 || m_localWritesProject != projectId)
        m_localWriteFailures.clear();
    m_localWritesProject = projectId;
    ++m_localWritesOpen;
    for (const LocalWriteFailure& failure : failures) {
        // The caller's account of a file, with what was done about it, wins.
        m_localWriteFailures.erase(std::remove_if(m_localWriteFailures.begin(), m_localWriteFailures.end(),
                                                  [&](const LocalWriteFailure& kept) {
                                                      return kept.file == failure.file;
                                                  }),
                                   m_localWriteFailures.end());
        m_localWriteFailures.append(failure);
    }
}

// Adds to the reason already kept what was done about the file. It has no effect for a file not on
// the list, and must run before the last bracket closes, after which finishSync() may take the
// list.
void ZuMediaProjectClient::amendLocalWriteFailure(const QString& file, const QString& done)
{
    std::lock_guard<std::mutex> lock(m_transferMutex);
    for (LocalWriteFailure& failure : m_localWriteFailures) {
        if (failure.file == file)
            failure.why += QStringLiteral("; ") + done;
    }
}

// Closes one bracket. With "synchronising" true the failures stay for finishSync() to name; with
// false they are dropped, but only when no other bracket is still open.
void ZuMediaProjectClient::endLocalWrites(bool synchronising)
{
    {
        std::lock_guard<std::mutex> lock(m_transferMutex);
        m_localWritesOpen = qMax(0, m_localWritesOpen - 1);
        // Without a synchronisation of its own nothing is left to name them.
        if (!synchronising && m_localWritesOpen == 0) {
            m_localWriteFailures.clear();
            m_localWritesProject = 0;
        }
    }
    // A pass that found the bracket open has ended without finishing, so the thread needs this
    // wake-up to look again.
    if (m_syncThread)
        m_syncThread->wakeUp();
}

// The caller must hold m_transferMutex. Unlike beginLocalWrites(), which replaces an earlier
// entry, this keeps the first reason noted for a file.
void ZuMediaProjectClient::keepLocalWriteFailure(const LocalWriteFailure& failure)
{
    const bool named = std::any_of(m_localWriteFailures.cbegin(), m_localWriteFailures.cend(),
                                   [&](const LocalWriteFailure& kept) { return kept.file == failure.file; });
    if (!named)
        m_localWriteFailures.append(failure);
}

// Notes a failed save if it falls inside an open bracket for the same project; at other times no
// closing message would be waiting for it.
void ZuMediaProjectClient::noteLocalSaveFailure(ZuMediaProject* project)
{
    if (!project)
        return;
    const LocalWriteFailure failure = localSaveFailure(project);
    std::lock_guard<std::mutex> lock(m_transferMutex);
    if (m_localWritesOpen > 0 && m_localWritesProject == quint64(project->projectId()))
        keepLocalWriteFailure(failure);
}

// Must be called while the handler's last error still belongs to this save; without an error text
// a general reason is used.
ZuMediaProjectClient::LocalWriteFailure ZuMediaProjectClient::localSaveFailure(ZuMediaProject* project) const
{
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    const QString why = handler ? handler->saveError() : QString();
    return {project ? QFileInfo(project->filePath()).fileName() : QString(),
            why.isEmpty() ? tr("the project could not be saved") : why};
}

void ZuMediaProjectClient::noteSyncFailure(const QString& localPath, bool upload, const QString& why)
{
    // Named as in the project: relative to its local folder.
    const QString folder = m_syncProject ? localProjectFolder(m_syncProject) : QString();
    const QString prefix = folder + QLatin1Char('/');
    // With the local folder "/p/song", the file "/p/song/wav/ann/a.wav" is named "wav/ann/a.wav".
    // A path outside the folder, or a missing folder, leaves the bare file name.
    const QString name = !folder.isEmpty() && localPath.startsWith(prefix) ? localPath.mid(prefix.size())
                                                                           : QFileInfo(localPath).fileName();
    const QString line = upload ? tr("%1 was not uploaded: %2").arg(name, why)
                                : tr("%1 was not downloaded: %2").arg(name, why);
    // The same failure met twice gives one line in the message.
    if (!m_syncFailures.contains(line))
        m_syncFailures.append(line);
    // A file may fail for more than one reason; the count is of files.
    m_syncFailedFiles.insert(name);
}

// Moves local media used neither by the project nor by a kept copy to the trash. Candidates are
// full paths and used names may be relative, so they are matched by their endings; a file that
// merely ends like a used name is kept too.
void ZuMediaProjectClient::removeUnusedLocalMediaFiles(ZuMediaProject* project)
{
    if (!project)
        return;
    const QString localFolder = localProjectFolder(project);
    // What lies in the trash stays there.
    const QString trash = QStringLiteral("%1/%2/").arg(localFolder, QLatin1String(kTrashFolder));
    // The trash prefix ends with a slash, so a folder whose name just begins like the trash's is
    // still examined.
    QStringList candidates = localMediaFiles(project);
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&trash](const QString& candidate) { return candidate.startsWith(trash); }),
                     candidates.end());
    // A kept copy's media stay for its bring-back.
    for (const QString& used : project->mediaFiles() + m_syncKeptMedia) {
        candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                        [&used](const QString& candidate) {
                                            return candidate.endsWith(used) || flacStandsFor(candidate, used);
                                        }),
                         candidates.end());
    }
    for (const QString& file : qAsConst(candidates))
        moveToTrash(localFolder, file);
}

// Keeps the sub-folders below the trash: "wav/ann/a.wav" goes to "trash/wav/ann/a.wav". A file
// outside the project folder is left where it is.
void ZuMediaProjectClient::moveToTrash(const QString& localFolder, const QString& file)
{
    const QString prefix = localFolder + QLatin1Char('/');
    if (localFolder.isEmpty() || !file.startsWith(prefix))
        return;
    QStringList parts = file.mid(prefix.size()).split(QLatin1Char('/'));
    parts.prepend(QLatin1String(kTrashFolder));
    const QString target = ZuLocalPath::childPath(m_localRoot, localFolder, parts);
    if (target.isEmpty())
        return;
    ensureDirectory(folderOf(target));
    // Takes the first free number, so nothing in the trash is overwritten and lastTrashedFile()
    // can find the newest by counting up.
    int n = 0;
    while (QFile::exists(trashedName(target, n)))
        ++n;
    // A file that cannot be moved stays where it is.
    QFile::rename(file, trashedName(target, n));
}

// Restores the newest trashed copy of each named file that the project folder lacks. Names that
// are not confined to the folder, files already present and files without a trashed copy are
// passed over.
void ZuMediaProjectClient::takeBackFromTrash(const QString& folder, const QStringList& names)
{
    for (const QString& name : names) {
        const QString relative = confinedMediaName(folder, cleanFileName(name));
        if (relative.isEmpty())
            continue;
        const QString target = QStringLiteral("%1/%2").arg(folder, relative);
        if (QFileInfo::exists(target))
            continue;
        const QString latest = mediaprojectclient::lastTrashedFile(m_localRoot, folder, relative);
        if (latest.isEmpty())
            continue;
        ensureDirectory(QFileInfo(target).absolutePath());
        // Never over a file of that name.
        if (!QFile::rename(latest, target))
            reportMessage(tr("%1 could not be taken back from the trash folder.").arg(relative), 1);
    }
}

// Deletes from the service the stored files that no used name accounts for. The result says that
// deletions were requested, not that they succeeded; finishSync() then has the sizes read again.
bool ZuMediaProjectClient::removeUnusedRemoteMediaFiles(const QString& localFolder, const QStringList& used,
                                                        const QStringList& stored)
{
    // An empty list of used files must not count as "nothing is used", or every stored file would
    // be deleted.
    if (used.isEmpty() || stored.isEmpty())
        return false;
    QString folder = localFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    QStringList remaining = stored;
    for (const QString& path : used) {
        // Used names may be full local paths: with the folder "/p/song/", "/p/song/wav/ann/a.wav"
        // becomes "wav/ann/a.wav", which can be compared with the end of a remote path.
        const QString relative = folder.isEmpty() ? path : QString(path).remove(folder);
        // The service keeps names as its requests carried them.
        const QString storedName = ZuCloudProtocol::storedText(relative);
        remaining.erase(std::remove_if(remaining.begin(), remaining.end(),
                                       [&](const QString& candidate) {
                                           return candidate.endsWith(relative) || candidate.endsWith(storedName)
                                               || flacStandsFor(candidate, relative)
                                               || flacStandsFor(candidate, storedName);
                                       }),
                        remaining.end());
    }
    if (remaining.isEmpty())
        return false;
    for (const QString& path : qAsConst(remaining))
        m_files->deleteFile(path);
    return true;
}

QStringList ZuMediaProjectClient::remoteMediaFiles(const QString& remoteFolder)
{
    return remoteMediaFilesBelow(remoteFolder, 0);
}

// Collects media files of a folder and its sub-folders. Names come from the service and become
// parts of paths, so those that are no safe path component are skipped, files and folders alike.
QStringList ZuMediaProjectClient::remoteMediaFilesBelow(const QString& folder, int depth)
{
    const QStringList suffixes = mediaprojectclient::mediaSuffixes();
    QStringList files;
    for (const QString& name : m_files->listFiles(folder)) {
        if (ZuLocalPath::isSafeComponent(name) && !mediaprojectclient::firstMediaSuffix(name, suffixes).isEmpty())
            files.append(QStringLiteral("%1/%2").arg(folder, name));
    }
    // A listing that names the folder itself would never end.
    if (depth >= kMaxRemoteFolderDepth)
        return files;
    for (const QString& sub : m_files->listFolders(folder)) {
        if (ZuLocalPath::isSafeComponent(sub))
            files += remoteMediaFilesBelow(QStringLiteral("%1/%2").arg(folder, sub), depth + 1);
    }
    return files;
}

// For use on the GUI thread, to which the user names belong. finishSync() calls
// remoteMemberMediaFiles() directly with the name stored at the hand-over.
QStringList ZuMediaProjectClient::remoteUserMediaFiles(quint64 projectId, quint64 userId)
{
    if (userId == 0)
        return {};
    const QString folder = remoteProjectFolderById(projectId);
    if (folder.isEmpty())
        return {};
    const QString name = nameOfBuddy(userId);
    if (name.isEmpty())
        return {};
    return remoteMemberMediaFiles(folder, name);
}

QStringList ZuMediaProjectClient::remoteMemberMediaFiles(const QString& projectFolder, const QString& userName)
{
    if (projectFolder.isEmpty() || userName.isEmpty())
        return {};
    const QStringList subFolders = m_files->listFolders(projectFolder);
    QStringList files;
    for (const QString& mediaFolder : ZuMediaClip::mediaFolderNames()) {
        // Once per media folder, however many sub-folders begin with its name.
        const bool present = std::any_of(subFolders.begin(), subFolders.end(),
                                         [&](const QString& sub) { return sub.startsWith(mediaFolder); });
        if (present)
            files += remoteMediaFiles(QStringLiteral("%1/%2/%3").arg(projectFolder, mediaFolder, userName));
    }
    return files;
}

// Has the clips of the open project load a file that has arrived. A clip names its file relative
// to the project, so the end of the path decides; several clips may share one file, and the signal
// is sent for each of them.
void ZuMediaProjectClient::mediaFileDownloaded(QString localFile)
{
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    ZuMediaProject* open = handler ? handler->currentProject() : nullptr;
    ZuMediaTrack* root = open ? open->rootNode() : nullptr;
    if (root) {
        ZuMediaProject* synced = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_transferMutex);
            synced = m_syncProject;
        }
        for (ZuMediaClip* clip : root->allClips()) {
            const QString file = clip->mediaFile();
            if (file.isEmpty() || !localFile.endsWith(file))
                continue;
            clip->reloadMedia();
            emit mediaFileLoaded(synced, localFile);
        }
    }
    if (ZuProgressHandler* progress = m_progressHandler)
        progress->progress(0.0, tr("%1 downloaded successfully.").arg(QFileInfo(localFile).fileName()));
}

// Saves the open project, sends the given one to the service, and takes the service's answer as
// the new state, whose media are then synchronised. True means that the answer was downloaded and
// opened. False can also follow a successful upload, when the open project could not be written
// and therefore was not replaced.
bool ZuMediaProjectClient::syncProject(ZuMediaProject* project, ZuProgressHandler* progress)
{
    if (!m_loggedIn || !project)
        return false;
    const quint64 id = quint64(project->projectId());
    const QString name = project->nodeName();
    if (!cloudProjectByIdFetched(id)) {
        reportMessage(tr("The project %1 can not be synchronised because it is not known in the cloud.").arg(name), 0);
        return false;
    }
    // Set before the save and before the document is built, so the file and the upload carry the
    // same date.
    project->setModificationDate(QDateTime::currentDateTimeUtc());
    // A project this machine cannot write still goes up: its changes reach
    // the service, and the synchronisation ends incomplete, naming its file.
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    QList<LocalWriteFailure> notWritten;
    // The save concerns the handler's open project. Its failure is kept with the reason and does
    // not stop the upload.
    if (!saveCurrentProject() && handler && handler->currentProject())
        notWritten.append(localSaveFailure(handler->currentProject()));
    updateCloudRecord(project);
    const QByteArray document = nodeDocumentText(project, QStringLiteral("xml"));
    if (document.isEmpty()) {
        reportMessage(tr("The project %1 can not be synchronised because it is still empty.").arg(name), 0);
        return false;
    }
    setUploadName(QFileInfo(project->filePath()).fileName());
    emit projectAboutToBeUploaded();
    const bool uploaded = m_files->multipartUpload(
        document, kRequestSyncProject, payload(kRequestSyncProject, {remoteProjectFile(project), QString::number(id)}));
    setUploadName(QString());
    const QDomElement success = lastSuccess();
    // A completed transfer is not enough: without the service's success element the request counts
    // as failed.
    if (!uploaded || success.isNull()) {
        const QDomElement error = lastError();
        reportMessage(error.isNull()
                          ? tr("The project %1 can not be synchronised, unknown error.").arg(name)
                          : tr("The project %1 can not be synchronised. Server error: %2")
                                .arg(name, ZuCloudProtocol::capServerText(error.text())),
                      0);
        return false;
    }
    // The service has the open project's changes: its file, which could not
    // take them, must not bring older ones back; the end says what was done.
    if (!notWritten.isEmpty() && handler->currentProject() == project)
        notWritten.first().why += QStringLiteral("; ") + keepUploadedWork(project);
    const QString hex = success.text().trimmed();
    if (hex.isEmpty()) {
        reportMessage(tr("The project %1 can not be synchronised, no download.").arg(name), 0);
        return false;
    }
    // The answer is a project document written as hexadecimal text. fromHex() skips characters
    // that are not hexadecimal digits, so text without any gives an empty array, which is caught
    // below.
    const QByteArray answer = QByteArray::fromHex(hex.toLatin1());
    if (answer.isEmpty()) {
        reportMessage(tr("The project %1 can not be synchronised, no conversion.").arg(name), 0);
        return false;
    }
    // An entry already cached for this project gets the answer in place of its older document; no
    // entry is added if there is none.
    for (CachedDocument& entry : m_documentCache) {
        if (entry.projectId == id) {
            entry.document = answer;
            break;
        }
    }
    ZuMediaProjectProperties* record = cloudProjectById(id);
    if (!record)
        return false;
    // Opened before either path below can start the media synchronisation, so that one cannot end
    // before the failures are known. Each return from here on closes the bracket.
    beginLocalWrites(id, notWritten);
    if (!notWritten.isEmpty()) {
        // The open project that could not be written is not replaced, which
        // would write it first once more: it stays open with its changes,
        // which went up with the request. The media follow the answer, and
        // the end names the file.
        startMediaSync(project, progress);
        emit cloudProjectsChanged();
        endLocalWrites(true);
        return false;
    }
    // Nothing downloaded (the open project could not be saved, and said
    // so): the open one is not written again.
    ZuMediaProject* downloaded = downloadProject(record, progress);
    // No synchronisation is expected to follow, hence false: with no other bracket open, the kept
    // failures are dropped.
    if (!downloaded) {
        endLocalWrites(false);
        return false;
    }
    // The answer could not be written: the file keeps this synchronisation's
    // save, which went up.
    if (downloaded->isModified() && handler && handler->currentProject() == downloaded)
        amendLocalWriteFailure(QFileInfo(downloaded->filePath()).fileName(), keepUploadedWork(downloaded));
    // The download saved the answer; a failure there is noted for the end.
    endLocalWrites(true);
    return true;
}

// A project still waiting in the pending slot counts as well, so the answer is true from the
// hand-over on, before the thread has taken it up.
bool ZuMediaProjectClient::isSynchronising()
{
    std::lock_guard<std::mutex> lock(m_transferMutex);
    return m_pendingProject || m_syncProject;
}
