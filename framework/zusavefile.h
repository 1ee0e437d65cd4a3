#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

// A file written beside its place and put there whole, or not at all. It is
// written without Qt's buffer: Qt's commit() takes a flush that failed (a
// full disk, a file size limit) for success and puts the short file in
// place, so here every write reaches the system at once, a refused one fails
// with the system's reason, and commit() puts nothing in place after it.
class ZuSaveFile
{
public:
    explicit ZuSaveFile(const QString& path);
    // Drops a file not committed: the old one stays.
    ~ZuSaveFile();

    // Opens the file written aside.
    bool open();
    // Writes every byte; false at the first write the system refused.
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // Syncs the bytes to the disk and puts the file in place; false after any
    // failure so far, and the old file stays.
    bool commit();
    // Drops the file written aside; the old file stays.
    void cancel();

    // Why the first failing step failed, in the system's words ("No space
    // left on device"); empty while nothing failed.
    QString errorString() const { return m_error; }
    QString fileName() const { return m_file.fileName(); }

    ZuSaveFile(const ZuSaveFile&) = delete;
    ZuSaveFile& operator=(const ZuSaveFile&) = delete;

private:
    bool fail(const QString& reason);

    QSaveFile m_file;
    QString m_error;
    bool m_failed = false;
};
