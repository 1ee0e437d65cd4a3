#include "audio/files/mediafilereference.h"

#include "audio/files/zumediafile.h"


MediaFileReference::MediaFileReference(ZuMediaFile* file, std::mutex* guard)
    : m_guard(guard)
{
    addFile(file);
}

MediaFileReference::~MediaFileReference()
{
    const QList<ZuMediaFile*> files = m_files;
    m_files.clear();
    m_path.clear();
    // The pool may hold its mutex here: a release that destroys the object
    // must not send a notice back that takes it again.
    for (ZuMediaFile* file : files) {
        disconnect(file, &QObject::destroyed, this, &MediaFileReference::mediaFileDestroyed);
        file->release();
    }
}

void MediaFileReference::addFile(ZuMediaFile* file)
{
    if (!file || m_files.contains(file))
        return;
    const QString path = file->absoluteFilePath();
    const bool accepted = path == m_path || (m_files.isEmpty() && m_path.isEmpty());
    if (!accepted)
        return;
    file->retain();
    // Direct: the notice must arrive while the object still exists, on
    // whatever thread destroys it.
    connect(file, &QObject::destroyed, this, &MediaFileReference::mediaFileDestroyed,
            Qt::DirectConnection);
    if (m_files.isEmpty())
        m_path = path;
    m_files.append(file);
}

void MediaFileReference::removeFile(ZuMediaFile* file)
{
    if (takeFile(file))
        file->release();
}

bool MediaFileReference::takeFile(ZuMediaFile* file)
{
    if (!file || !m_files.contains(file))
        return false;
    m_files.removeAll(file);
    if (m_files.isEmpty())
        m_path.clear();
    disconnect(file, &QObject::destroyed, this, &MediaFileReference::mediaFileDestroyed);
    return true;
}

void MediaFileReference::mediaFileDestroyed(QObject* object)
{
    std::unique_lock<std::mutex> locker;
    if (m_guard)
        locker = std::unique_lock<std::mutex>(*m_guard);
    // Compared as QObject pointers: the dying object can no longer be cast down.
    for (int i = m_files.size() - 1; i >= 0; --i) {
        if (static_cast<QObject*>(m_files.at(i)) == object)
            m_files.removeAt(i);
    }
    if (m_files.isEmpty())
        m_path.clear();
}
