#include "framework/zusettingsstore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kBackupInfix = QStringLiteral(".unreadable-");
const QString kCheckCopyName = QStringLiteral("check.ini");
// The old file's second name while a save writes the new one.
const QString kKeptSuffix = QStringLiteral(".saving");
// The file that finds out why a save failed, and its least size.
const QString kProbeSuffix = QStringLiteral(".probe");
constexpr qint64 kProbeBytes = 64 * 1024;
// Hex digits of the contents' digest in a backup's name: enough to tell
// different broken files apart, so one file is kept aside only once.
constexpr int kDigestDigits = 16;

std::unique_ptr<QSettings> openFile()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QCoreApplication::organizationName(),
                                       QCoreApplication::applicationName());
}

// Entry lines of an INI text as a plain line reader sees them: every line
// that is neither blank, a comment nor a section header. Qt's reader drops
// what it cannot take without an error (a line without "=", everything up to
// the partner of a stray quote), so it then holds fewer keys than this.
int entryLines(const QByteArray& text)
{
    int count = 0;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!line.isEmpty() && !line.startsWith(';') && !line.startsWith('#') && !line.startsWith('['))
            ++count;
    }
    return count;
}

bool holdsEveryEntry(const QSettings& settings, int entries)
{
    return settings.status() == QSettings::NoError && settings.allKeys().size() >= entries;
}

// Whether Qt read every entry of the file's contents. The settings object
// shares Qt's view of the file with every other one of the process, changes
// not yet written included; when that view disagrees, a private copy of the
// contents decides.
bool readsCleanly(const QSettings& settings, const QByteArray& contents)
{
    const int entries = entryLines(contents);
    if (holdsEveryEntry(settings, entries))
        return true;
    QTemporaryDir dir;
    QFile copy(dir.filePath(kCheckCopyName));
    if (!dir.isValid() || !copy.open(QIODevice::WriteOnly) || copy.write(contents) != contents.size())
        return false;
    copy.close();
    return holdsEveryEntry(QSettings(copy.fileName(), QSettings::IniFormat), entries);
}

// Whether the store's file holds every key the settings hold: one complete
// line each (Qt writes one line per key, each ending in a line feed).
bool writtenWhole(QSettings& settings)
{
    // The keys of this file alone, without those of the fallback files.
    const bool fallbacks = settings.fallbacksEnabled();
    settings.setFallbacksEnabled(false);
    const int keys = settings.allKeys().size();
    settings.setFallbacksEnabled(fallbacks);
    QFile file(settings.fileName());
    // Without keys Qt writes no file.
    if (!file.open(QIODevice::ReadOnly))
        return keys == 0 && !file.exists();
    const QByteArray text = file.readAll();
    return (text.isEmpty() || text.endsWith('\n')) && entryLines(text) >= keys;
}

// Why a save failed, in the system's words: Qt keeps no reason, so a
// probe file larger than the settings is written beside them and dropped.
// The disk that just refused the settings refuses it alike.
QString failureReason(const QString& path)
{
    if (path.isEmpty())
        return QCoreApplication::translate("ZuSettingsStore", "the settings have no file");
    const QByteArray probe = QFile::encodeName(path + kProbeSuffix);
    const QByteArray bytes(int(qMax<qint64>(kProbeBytes, 2 * QFileInfo(path).size())), ' ');
    int error = 0;
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = errno;
    } else {
        qint64 written = 0;
        while (written < bytes.size() && error == 0) {
            const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
            if (n < 0 && errno != EINTR)
                error = errno;
            else if (n > 0)
                written += n;
        }
        if (error == 0 && ::fsync(fd) != 0)
            error = errno;
        ::close(fd);
        ::unlink(probe.constData());
    }
    return error != 0 ? QString::fromLocal8Bit(std::strerror(error))
                      : QCoreApplication::translate("ZuSettingsStore", "the file could not be written");
}

QVariantMap valuesOf(const QSettings& settings)
{
    QVariantMap values;
    for (const QString& key : settings.allKeys())
        values.insert(key, settings.value(key));
    return values;
}

void setValues(QSettings& settings, const QVariantMap& values)
{
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        settings.setValue(it.key(), it.value());
}

// Copies the file aside, then writes what Qt could read as a clean file in
// its place. False when the copy could not be made: the file is untouched.
bool keepAsideAndRepair(std::unique_ptr<QSettings>& settings, const QByteArray& contents)
{
    const QString path = settings->fileName();
    const QString backup = ZuSettingsStore::backupPath(path, contents);
    // A copy made before (the same contents) is kept as it is.
    if (!QFileInfo(backup).isFile() && !QFile::copy(path, backup)) {
        qWarning("Settings file %s does not read cleanly and cannot be copied aside to %s; it is "
                 "left as it is and nothing is saved to it",
                 qUtf8Printable(path), qUtf8Printable(backup));
        return false;
    }
    qWarning("Settings file %s does not read cleanly; it is kept as %s and written again with "
             "what could be read",
             qUtf8Printable(path), qUtf8Printable(backup));
    const QVariantMap values = valuesOf(*settings);
    settings.reset();
    QFile::remove(path);
    settings = openFile();
    setValues(*settings, values);
    ZuSettingsStore::save(*settings);
    return true;
}

} // namespace

std::unique_ptr<QSettings> ZuSettingsStore::open()
{
    // Two threads that find the same broken file repair it once.
    static std::mutex checkMutex;
    std::lock_guard<std::mutex> lock(checkMutex);
    std::unique_ptr<QSettings> settings = openFile();
    QFile file(settings->fileName());
    if (!file.exists())
        return settings;
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Settings file %s cannot be read: %s", qUtf8Printable(file.fileName()),
                 qUtf8Printable(file.errorString()));
        return settings;
    }
    const QByteArray contents = file.readAll();
    file.close();
    if (readsCleanly(*settings, contents))
        return settings;
    const QVariantMap values = valuesOf(*settings);
    if (!keepAsideAndRepair(settings, contents)) {
        // What could be read is served from memory; no file backs it.
        settings = std::make_unique<QSettings>(QString(), QSettings::IniFormat);
        setValues(*settings, values);
    }
    return settings;
}

bool ZuSettingsStore::save(QSettings& settings, QString* why)
{
    // Saves of two threads keep the old file under one name in turn.
    static std::mutex saveMutex;
    std::lock_guard<std::mutex> lock(saveMutex);
    const QString path = settings.fileName();
    // Qt's writer takes a failed flush (a full disk) for success and puts
    // the short file in place: the old file keeps a second name until the
    // new one reads back whole, and takes its place again otherwise.
    const QString kept = path + kKeptSuffix;
    const QByteArray keptName = QFile::encodeName(kept);
    const bool existed = !path.isEmpty() && QFileInfo::exists(path);
    bool keeping = false;
    if (existed) {
        ::unlink(keptName.constData());
        keeping = ::link(QFile::encodeName(path).constData(), keptName.constData()) == 0;
    }
    settings.sync();
    const bool saved = settings.status() == QSettings::NoError && !path.isEmpty() && writtenWhole(settings);
    if (saved) {
        if (keeping)
            ::unlink(keptName.constData());
        return true;
    }
    // A save that never replaced the file leaves two names of it, and a
    // rename between them does nothing: the second name goes then.
    if (keeping && ::rename(keptName.constData(), QFile::encodeName(path).constData()) == 0)
        ::unlink(keptName.constData());
    else if (!existed && !path.isEmpty())
        QFile::remove(path);
    const QString reason = failureReason(path);
    qWarning("Settings could not be saved to %s: %s", qUtf8Printable(path), qUtf8Printable(reason));
    if (why)
        *why = reason;
    return false;
}

QString ZuSettingsStore::backupPath(const QString& path, const QByteArray& contents)
{
    const QByteArray digest = QCryptographicHash::hash(contents, QCryptographicHash::Sha256).toHex();
    return path + kBackupInfix + QString::fromLatin1(digest.left(kDigestDigits));
}
