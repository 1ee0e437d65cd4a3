/*
 * Locks a folder against writing for the guard's lifetime by one of two means, chosen by effective
 * user id; the destructor undoes the means that was used.
 */
#include "support/testwriteguard.h"

#include <QFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvanta::test {

namespace {

// Read and enter, but create, rename or delete nothing.
constexpr mode_t kReadOnlyFolder = 0555;
constexpr mode_t kWritableFolder = 0755;

} // namespace

WriteGuard::WriteGuard(const QString& folder, const QString& target)
    : m_folder(folder), m_target(target)
{
    // Root ignores mode bits, so only other users take the chmod way.
    if (geteuid() != 0) {
        m_active = chmod(QFile::encodeName(folder).constData(), kReadOnlyFolder) == 0;
        m_viaMode = m_active;
        return;
    }
    m_active = setImmutable(true);
}

WriteGuard::~WriteGuard()
{
    // A lock that failed leaves nothing to undo.
    if (!m_active)
        return;
    if (m_viaMode)
        chmod(QFile::encodeName(m_folder).constData(), kWritableFolder);
    else
        setImmutable(false);
}

bool WriteGuard::setImmutable(bool on)
{
    const int fd = open(QFile::encodeName(m_target).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    // The present flags are read first so that just the immutable bit changes.
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return ok;
}

} // namespace orvanta::test
