/*
 * Gives QFile typed values with a chosen byte order, a remembered write error and a copy with
 * progress. Typed reads and writes pass through readValue and writeValue, which consult
 * m_swapBytes on each call, so the flag must be set before the first value it governs. A write or
 * flush that falls short leaves its reason in m_writeErrno, where writeError finds it.
 */
#include "audio/files/zufile.h"

#include "framework/zuapplication.h"

#include <QByteArray>
#include <QFileInfo>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <limits>

namespace {

constexpr qint64 kFileCopyBlockSize = 65536;

// Reports copy progress while an application object exists.
void reportFileCopyProgress(double fraction, const QString& text)
{
    if (ZuApplication* application = ZuApplication::current())
        application->progress(fraction, text);
}

} // namespace

ZuFile::ZuFile(const QString& fileName, ZuObject* owner)
    : QFile(fileName)
    , ZuObject(QStringLiteral("ZuFile"), owner)
{
}

int ZuFile::read(char* data, int length)
{
    if (!data || length <= 0)
        return 0;
    const qint64 count = QFile::read(data, qint64(length));
    // QFile's -1 becomes 0, so the count alone does not tell an error from the end of the file.
    return count > 0 ? int(count) : 0;
}

int ZuFile::write(const char* data, int length)
{
    if (!data || length <= 0)
        return 0;
    const qint64 count = QFile::write(data, qint64(length));
    // A partial write is a failure too: when 6 of 10 bytes go out, the reason is kept and 6 is
    // returned.
    if (count < length)
        noteWriteFailure();
    return count > 0 ? int(count) : 0;
}

bool ZuFile::flush()
{
    if (QFile::flush())
        return true;
    noteWriteFailure();
    return false;
}

QString ZuFile::writeError() const
{
    if (m_writeErrno != 0)
        return QString::fromLocal8Bit(std::strerror(m_writeErrno));
    return error() == QFileDevice::NoError ? QString() : errorString();
}

void ZuFile::noteWriteFailure()
{
    // Has to run right after the failing call, as another library call may change errno. EIO
    // replaces 0 because writeError takes 0 to mean that nothing was recorded.
    m_writeErrno = errno != 0 ? errno : EIO;
}

// The order is the file's, not the host's: bytes 02 01 read as the qint16 0x0102 with the flag
// clear and as 0x0201 with it set. A short read leaves value untouched but has consumed the bytes
// it got.
template <typename T>
bool ZuFile::readValue(T& value)
{
    char bytes[sizeof(T)];
    if (QFile::read(bytes, qint64(sizeof(T))) != qint64(sizeof(T)))
        return false;
    value = m_swapBytes ? qFromBigEndian<T>(bytes) : qFromLittleEndian<T>(bytes);
    return true;
}

template <typename T>
bool ZuFile::writeValue(T value)
{
    char bytes[sizeof(T)];
    if (m_swapBytes)
        qToBigEndian<T>(value, bytes);
    else
        qToLittleEndian<T>(value, bytes);
    if (QFile::write(bytes, qint64(sizeof(T))) == qint64(sizeof(T)))
        return true;
    noteWriteFailure();
    return false;
}

bool ZuFile::read(qint32& value)
{
    return readValue(value);
}

bool ZuFile::read(quint32& value)
{
    return readValue(value);
}

bool ZuFile::read(qint16& value)
{
    return readValue(value);
}

bool ZuFile::read(quint16& value)
{
    return readValue(value);
}

bool ZuFile::read(float& value)
{
    // The swap is a byte reversal of the float's bits, not a conversion.
    quint32 bits = 0;
    if (!readValue(bits))
        return false;
    std::memcpy(&value, &bits, sizeof(value));
    return true;
}

bool ZuFile::write(const qint32& value)
{
    return writeValue(value);
}

bool ZuFile::write(const float& value)
{
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return writeValue(bits);
}

bool ZuFile::write(const quint32& value)
{
    return writeValue(value);
}

bool ZuFile::write(const long& value)
{
    // A long is a 32-bit field in every format; signed and unsigned readings fit.
    if (value < long(std::numeric_limits<qint32>::min()) || value > long(std::numeric_limits<quint32>::max()))
        return false;
    // Negative values wrap modulo 2^32: -1 goes out as FF FF FF FF, which a signed 32-bit read
    // turns back into -1.
    return writeValue(quint32(value));
}

bool ZuFile::write(const qint16& value)
{
    return writeValue(value);
}

bool ZuFile::write(const quint16& value)
{
    return writeValue(value);
}

QString ZuFile::absoluteFilePath() const
{
    return QFileInfo(fileName()).absoluteFilePath();
}

bool ZuFile::copy(const QString& targetPath)
{
    return copyShownAs(targetPath, targetPath);
}

bool ZuFile::copyShownAs(const QString& targetPath, const QString& shownTargetPath)
{
    // Read through a second handle, so this file keeps its open mode and
    // position whatever happens; a file being written hands over its
    // buffered bytes first.
    if (QFile::isOpen() && (openMode() & QIODevice::WriteOnly))
        flush();
    const QFileInfo sourceInfo(fileName());
    const QFileInfo targetInfo(targetPath);
    // Opening the file itself as the target would truncate it.
    if (targetInfo.exists() && targetInfo.canonicalFilePath() == sourceInfo.canonicalFilePath())
        return false;
    // The source is opened first, so an unreadable one leaves an existing target untouched.
    QFile source(fileName());
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly))
        return false;

    QString text = tr("Copying to ") + QFileInfo(shownTargetPath).fileName();
    QByteArray buffer(int(kFileCopyBlockSize), Qt::Uninitialized);
    const qint64 total = source.size();
    qint64 remaining = total;
    qint64 copied = 0;
    bool failed = false;
    // 150000 bytes go as blocks of 65536, 65536 and 18928, reporting about 0.44, 0.87 and 1.0. An
    // empty source skips the loop, so nothing is divided by a total of 0, and counts as copied.
    while (remaining >= 1) {
        const qint64 block = qMin(remaining, kFileCopyBlockSize);
        const qint64 got = source.read(buffer.data(), block);
        // 0 means the source ended before the size taken at the start; without the break the loop
        // would never finish.
        if (got <= 0) {
            failed = true;
            break;
        }
        if (target.write(buffer.constData(), got) != got) {
            failed = true;
            break;
        }
        remaining -= got;
        copied += got;
        reportFileCopyProgress(double(copied) / double(total), text);
    }
    // Bytes may still sit in the target's buffer, so a full disk can show up as late as here.
    if (!target.flush())
        failed = true;
    target.close();
    source.close();

    text += failed ? tr(" error!") : tr(" ready.");
    reportFileCopyProgress(1.0, text);
    return !failed;
}
