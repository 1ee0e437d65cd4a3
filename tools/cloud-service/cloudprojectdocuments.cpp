/*
 * Merges an uploaded project document with the stored one and stores the result as a new blob.
 * isDocument() recognises a document's path and fills in the project that write() needs. write()
 * holds the project's lock from before it reads the stored version until the result is in the
 * store, and every failure returns before the path points to a new blob, so the old version stays.
 */
#include "cloudprojectdocuments.h"

#include "clouddocumentmerge.h"
#include "clouderrors.h"
#include "cloudpath.h"
#include "cloudstore.h"

#include <QDateTime>
#include <QFile>

namespace {

// A merge's place among those running, held while it runs.
class MergeTurn
{
public:
    // Waits until fewer than most merges run. The mutex guards only the count and is free while
    // the merge runs. A most of 0 would wait for ever, hence the qMax() in the constructor below.
    MergeTurn(std::mutex& mutex, std::condition_variable& ended, int& running, int most)
        : m_mutex(mutex)
        , m_ended(ended)
        , m_running(running)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ended.wait(lock, [&] { return m_running < most; });
        ++m_running;
    }
    ~MergeTurn()
    {
        {
            // The count changes under the mutex, so a thread about to wait cannot miss it; the
            // notice goes out after the unlock, so the woken thread need not wait for the mutex.
            std::lock_guard<std::mutex> lock(m_mutex);
            --m_running;
        }
        m_ended.notify_one();
    }
    MergeTurn(const MergeTurn&) = delete;
    MergeTurn& operator=(const MergeTurn&) = delete;

private:
    std::mutex& m_mutex;
    std::condition_variable& m_ended;
    int& m_running;
};

} // namespace

CloudProjectDocuments::CloudProjectDocuments(CloudStore& store, qint64 maxDocumentBytes, int maxMerges,
                                             std::function<qint64()> clock)
    : m_store(store)
    , m_maxDocumentBytes(maxDocumentBytes)
    , m_maxMerges(qMax(1, maxMerges))
    , m_clock(std::move(clock))
{
}

// The id alone is not enough: for project 7 named "song", a path with "p7_tune" or another owner's
// folder is no document.
bool CloudProjectDocuments::isDocument(const QString& path, CloudProject* project)
{
    QStringList parts;
    qint64 projectId = 0;
    QString name;
    return CloudPath::documentProject(path, &parts, &projectId, &name) && m_store.project(projectId, project)
        && project->name == name && parts.first() == CloudPath::userFolderName(project->ownerId, project->ownerName);
}

CloudOutcome CloudProjectDocuments::write(qint64 writerId, const QString& path, const CloudProject& project,
                                          const QByteArray& content, QByteArray* stored)
{
    // Tested before any lock, so an upload that is too large holds up no one.
    if (content.size() > m_maxDocumentBytes)
        return CloudOutcome::failure(CloudErrors::kDocumentTooLarge);
    CloudDocumentMerge::Write write;
    write.project = {project.id, project.ownerId, project.ownerName, project.name};
    // The project's turn first, then a merge's: a merge that runs never
    // waits for a project.
    const auto turn = m_store.lockDocument(project.id);
    bool writes = false;
    // Read within the project's turn. The writer has to be among these people and have a user
    // record, or the write is denied.
    for (const qint64 id : m_store.projectPeople(project.id)) {
        CloudUser user;
        if (!m_store.user(id, &user))
            continue;
        write.people.append({user.name, id});
        if (id == writerId) {
            write.writer = user.name;
            writes = true;
        }
    }
    if (!writes)
        return CloudOutcome::failure(CloudErrors::kDenied);
    // Destroyed before the project's lock, as locals go in reverse order, so both last until the
    // result is stored.
    const MergeTurn merging(m_mergesMutex, m_mergeEnded, m_merges, m_maxMerges);
    const QDateTime now = m_clock ? QDateTime::fromSecsSinceEpoch(m_clock(), Qt::UTC) : QDateTime::currentDateTimeUtc();
    write.today = now.date();
    QByteArray before;
    const Read read = readStored(path, &before);
    if (read == Read::Failed)
        return CloudOutcome::failure(CloudErrors::kDocumentUnreadable);
    QByteArray merged;
    if (!CloudDocumentMerge::merge(content, read == Read::Read ? &before : nullptr, write, &merged))
        return CloudOutcome::failure(CloudErrors::kBadValue);
    before.clear();
    // Two versions within the limit can merge into one beyond it, so the result is measured again.
    if (merged.size() > m_maxDocumentBytes)
        return CloudOutcome::failure(CloudErrors::kDocumentTooLarge);
    if (const char* error = m_store.spaceFor(project.ownerId, path, merged.size()))
        return CloudOutcome::failure(error);
    const QString blob = m_store.newBlobPath();
    if (!CloudStore::writeBlob(blob, merged))
        return CloudOutcome::failure(CloudErrors::kFailed);
    if (!m_store.putFile(path, project.ownerId, blob)) {
        // No path refers to the blob when putFile() fails, so it is removed here.
        QFile::remove(blob);
        return CloudOutcome::failure(CloudErrors::kFailed);
    }
    m_store.tellProjectChanged(project.id, writerId);
    *stored = merged;
    return CloudOutcome::success();
}

CloudProjectDocuments::Read CloudProjectDocuments::readStored(const QString& path, QByteArray* bytes)
{
    QString blob;
    qint64 size = 0;
    if (!m_store.file(path, &blob, &size))
        return Read::None;
    // Only a document read from disk can be judged: one that cannot be
    // opened or read (no descriptor left, an I/O error, the blob gone) is
    // no damaged document.
    QFile file(blob);
    if (!file.open(QIODevice::ReadOnly))
        return Read::Failed;
    *bytes = file.read(m_maxDocumentBytes + 1);
    // read() may return part of the bytes before an error, so the file's error state decides and
    // not the length.
    return file.error() == QFileDevice::NoError ? Read::Read : Read::Failed;
}
