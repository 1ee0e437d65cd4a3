/*
 * Keeps one entry per absolute file path and hands the objects of a path the overview image of the
 * entry's first object. Callers from outside take the one mutex on each call, and findReference
 * scans the list under it without locking. Entries are given a pointer to that same mutex. A
 * per-thread counter turns addFile off while an Unlisted scope is open, so audioImage must cope
 * with a registration that did nothing.
 */
#include "audio/files/zumediapool.h"

#include "audio/files/mediafilereference.h"
#include "audio/files/zumediafile.h"
#include "audio/files/zumediaimage.h"

namespace {

// Open Unlisted scopes of the calling thread.
thread_local int t_unlisted = 0;

} // namespace

ZuMediaPool::Unlisted::Unlisted()
{
    // A count rather than a flag lets scopes nest: after two opens and one close it is 1, and
    // addFile still ignores the thread's objects.
    ++t_unlisted;
}

ZuMediaPool::Unlisted::~Unlisted()
{
    --t_unlisted;
}

ZuMediaPool::ZuMediaPool(ZuObject* owner)
    : ZuSingleton(QStringLiteral("ZuMediaPool"), nullptr, owner)
{
}

ZuMediaPool::~ZuMediaPool()
{
    clear();
}

void ZuMediaPool::addFile(ZuMediaFile* file)
{
    if (!file || t_unlisted > 0)
        return;
    std::lock_guard<std::mutex> locker(m_mutex);
    if (MediaFileReference* entry = findReference(file))
        entry->addFile(file);
    else
        m_entries.append(new MediaFileReference(file, &m_mutex));
}

// Releases happen after the mutex is let go: a release that destroys the
// object may wait for a thread (an image's peak builder) that registers a
// file of its own.
void ZuMediaPool::removeFile(ZuMediaFile* file)
{
    if (!file)
        return;
    bool taken = false;
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        MediaFileReference* entry = findReference(file);
        if (!entry)
            return;
        taken = entry->takeFile(file);
        // The emptied entry goes while the mutex is still held, so no other thread can look it up
        // in between.
        if (entry->isEmpty()) {
            m_entries.removeOne(entry);
            delete entry;
        }
    }
    if (taken)
        file->release();
}

void ZuMediaPool::clear()
{
    QList<MediaFileReference*> entries;
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        // The swap empties the pool at once; the entries are then deleted with the mutex free, as
        // in removeFile, because that releases their objects.
        entries.swap(m_entries);
    }
    qDeleteAll(entries);
}

ZuMediaImage* ZuMediaPool::audioImage(ZuMediaFile* file)
{
    if (!file)
        return nullptr;
    m_mutex.lock();
    // An entry made by another object of the same path is enough; this object is then not
    // registered.
    MediaFileReference* entry = findReference(file);
    if (!entry) {
        // The mutex is not recursive: registration takes it itself.
        m_mutex.unlock();
        addFile(file);
        m_mutex.lock();
        // The list is searched again because the mutex was free in between, and because addFile
        // adds nothing inside an Unlisted scope.
        entry = findReference(file);
        if (!entry) {
            m_mutex.unlock();
            removeFile(file);
            return nullptr;
        }
    }
    ZuMediaImage* image = nullptr;
    if (!entry->isEmpty())
        image = entry->files().constFirst()->overviewImage();
    m_mutex.unlock();
    return image;
}

void ZuMediaPool::prepareImages()
{
    std::lock_guard<std::mutex> locker(m_mutex);
    for (MediaFileReference* entry : qAsConst(m_entries)) {
        if (entry->isEmpty())
            continue;
        if (ZuMediaImage* image = entry->files().constFirst()->overviewImage())
            image->refresh();
    }
}

MediaFileReference* ZuMediaPool::findReference(ZuMediaFile* file)
{
    if (!file)
        return nullptr;
    const QString path = file->absoluteFilePath();
    for (MediaFileReference* entry : qAsConst(m_entries)) {
        if (entry->path() == path)
            return entry;
    }
    return nullptr;
}
