#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <mutex>

class ZuMediaFile;

// One entry of the media pool: the live media file objects of one absolute
// path, each holding one reference taken by the entry.
class MediaFileReference : public QObject
{
    Q_OBJECT

public:
    // An entry for the file's path; the guard is the pool's mutex, which
    // destruction notices take (may be null for an entry outside a pool).
    MediaFileReference(ZuMediaFile* file, std::mutex* guard);
    // Releases every object still in the entry.
    ~MediaFileReference() override;

    // Adds and retains an object of the entry's path (any path while the
    // entry is empty); null, a listed object or another path change nothing.
    void addFile(ZuMediaFile* file);
    // Releases and removes a listed object; the path is cleared when the
    // entry is then empty.
    void removeFile(ZuMediaFile* file);
    // Removes a listed object without releasing it: the caller owns the
    // entry's reference then. False when the object is not listed.
    bool takeFile(ZuMediaFile* file);

    // The absolute path; empty while the entry holds no object.
    QString path() const { return m_path; }
    // The registered objects in registration order.
    QList<ZuMediaFile*> files() const { return m_files; }
    bool isEmpty() const { return m_files.isEmpty(); }

public slots:
    // Any thread: the object is being destroyed; it leaves the entry
    // without a release.
    void mediaFileDestroyed(QObject* object);

private:
    QString m_path;
    QList<ZuMediaFile*> m_files;
    std::mutex* m_guard = nullptr;
};
