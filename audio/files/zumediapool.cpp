#include "audio/files/zumediapool.h"

#include "audio/files/mediafilereference.h"
#include "audio/files/zumediafile.h"
#include "audio/files/zumediaimage.h"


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
    if (!file)
        return;
    std::lock_guard<std::mutex> locker(m_mutex);
    if (MediaFileReference* entry = findReference(file))
        entry->addFile(file);
    else
        m_entries.append(new MediaFileReference(file, &m_mutex));
}

void ZuMediaPool::removeFile(ZuMediaFile* file)
{
    if (!file)
        return;
    std::lock_guard<std::mutex> locker(m_mutex);
    MediaFileReference* entry = findReference(file);
    if (!entry)
        return;
    entry->removeFile(file);
    if (entry->isEmpty()) {
        m_entries.removeOne(entry);
        delete entry;
    }
}

void ZuMediaPool::clear()
{
    std::lock_guard<std::mutex> locker(m_mutex);
    const QList<MediaFileReference*> entries = m_entries;
    m_entries.clear();
    qDeleteAll(entries);
}

ZuMediaImage* ZuMediaPool::audioImage(ZuMediaFile* file)
{
    if (!file)
        return nullptr;
    m_mutex.lock();
    MediaFileReference* entry = findReference(file);
    if (!entry) {
        // The mutex is not recursive: registration takes it itself.
        m_mutex.unlock();
        addFile(file);
        m_mutex.lock();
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
