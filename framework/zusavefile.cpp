#include "framework/zusavefile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString saveFileText(const char* text)
{
    return QCoreApplication::translate("ZuSaveFile", text);
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// File systems without a sync say so; their bytes are as written as they get.
bool syncUnsupported(int error)
{
    return error == EINVAL || error == EROFS || error == ENOTSUP;
}

// Best effort: the file is in place already, and a folder that cannot be
// opened or synced (some file systems) changes nothing of that.
void syncFolderOf(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

ZuSaveFile::ZuSaveFile(const QString& path)
    : m_file(path)
{
}

ZuSaveFile::~ZuSaveFile()
{
    cancel();
}

bool ZuSaveFile::open()
{
    m_failed = false;
    m_error.clear();
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(m_file.errorString());
    return true;
}

bool ZuSaveFile::write(const char* data, qint64 size)
{
    if (m_failed || !m_file.isOpen())
        return fail(QString());
    // A write the system cut short (the limit met mid-way) reports no error
    // of its own: the next write of the rest meets the refusal and its reason.
    while (size > 0) {
        const qint64 written = m_file.write(data, size);
        if (written <= 0)
            return fail(m_file.errorString());
        data += written;
        size -= written;
    }
    return true;
}

bool ZuSaveFile::commit()
{
    if (m_failed || !m_file.isOpen()) {
        cancel();
        return fail(QString());
    }
    // Qt syncs too but ignores the answer; a disk that takes the bytes only
    // here says so here.
    if (::fsync(m_file.handle()) != 0 && !syncUnsupported(errno)) {
        const QString reason = systemReason(errno);
        cancel();
        return fail(reason);
    }
    if (!m_file.commit())
        return fail(m_file.errorString());
    // The new name lives in the folder: until the folder reaches the disk,
    // a power cut may bring the old file back after a save said done.
    syncFolderOf(m_file.fileName());
    return true;
}

void ZuSaveFile::cancel()
{
    if (!m_file.isOpen())
        return;
    m_file.cancelWriting();
    // Committing a cancelled file removes what was written aside.
    m_file.commit();
}

bool ZuSaveFile::fail(const QString& reason)
{
    if (!m_failed) {
        m_failed = true;
        m_error = reason.isEmpty() ? saveFileText("the file could not be written") : reason;
    }
    return false;
}
