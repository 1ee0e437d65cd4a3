/*
 * Builds a tree of keys and values from INI files and answers lookups in it. The constructor
 * creates the root keys, then reads the files one after another, and each section and value line
 * goes through addKey() and setValue() into the same tree. Keys sit in one vector and refer to
 * each other by index; hashes with lower-case names serve the lookups, and lists beside them keep
 * order and spelling. The process-wide instance is const and shared by pointer, with a mutex
 * guarding only the pointer's reading and replacement.
 */
#include "platform/zuregistry.h"

#include <QFile>
#include <QStandardPaths>
#include <QtGlobal>
#include <mutex>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Outside any namespace: the resource's init function lives in the global one.
static void initBuiltInRegistry()
{
    // Registers the compiled-in resource by hand, which is needed when it is linked from a static
    // library; otherwise the built-in file could seem to be missing.
    Q_INIT_RESOURCE(registry);
}

namespace {

constexpr char kBuiltInFile[] = ":/registry/registry.ini";
constexpr char kSystemFile[] = "/etc/xdg/Tarvik/registry.ini";
constexpr char kUserFile[] = "/Tarvik/registry.ini";
constexpr char kDefaultValueName[] = "@";
// Replaced in the built-in file by the folder the program is installed in.
constexpr char kInstallPrefixToken[] = "@INSTALL_PREFIX@";
constexpr QChar kSeparator = QLatin1Char('\\');
constexpr int kTopKey = 0;
constexpr int kNoKey = -1;
constexpr char kResourcePrefix = ':';
// What a registry file that grew while it was read is read on in.
constexpr qint64 kReadBlockBytes = 64 * 1024;

const QStringList& rootKeys()
{
    static const QStringList roots = {
        QStringLiteral("HKEY_CLASSES_ROOT"),
        QStringLiteral("HKEY_CURRENT_USER"),
        QStringLiteral("HKEY_LOCAL_MACHINE"),
    };
    return roots;
}

QStringList splitPath(const QString& path)
{
    QStringList parts = path.split(kSeparator, Qt::SkipEmptyParts);
    for (QString& part : parts)
        part = part.trimmed();
    parts.removeAll(QString());
    return parts;
}

QString unquoted(const QString& text)
{
    // A single quote character both starts and ends the text; the length test leaves it as it is.
    // Only the outer pair is removed.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

// Reads a whole regular file of at most maxBytes; false with the reason
// otherwise. *missing tells a file that is simply not there. Opened without
// blocking, so a FIFO or a device is refused instead of waited on.
bool readRegularFile(const QString& path, qint64 maxBytes, QByteArray* bytes, QString* reason,
                     bool* missing)
{
    *missing = false;
    QFile in;
    // A resource path exists only inside Qt and has no file descriptor, so it skips the system
    // calls below.
    if (path.startsWith(QLatin1Char(kResourcePrefix))) {
        in.setFileName(path);
        if (!in.exists()) {
            *missing = true;
            return false;
        }
        if (!in.open(QIODevice::ReadOnly)) {
            *reason = QStringLiteral("cannot be read: %1").arg(in.errorString());
            return false;
        }
    } else {
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        // An absent file is told apart from an unreadable one, because readFile() reports only the
        // latter.
        if (fd < 0) {
            *missing = errno == ENOENT;
            *reason = QStringLiteral("cannot be read: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        struct stat status = {};
        // Asks the open descriptor rather than the path, so the file tested is the very one that
        // is read.
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
            ::close(fd);
            *reason = QStringLiteral("not a regular file");
            return false;
        }
        // On success the QFile owns the descriptor and closes it on every return below.
        if (!in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            *reason = QStringLiteral("cannot be read: %1").arg(in.errorString());
            return false;
        }
    }
    const QString tooLarge = QStringLiteral("larger than %1 bytes").arg(maxBytes);
    if (in.size() > maxBytes) {
        *reason = tooLarge;
        return false;
    }
    // One read of what the file holds, then blocks while it grew meanwhile,
    // never a buffer of the largest size: one byte more than allowed tells a
    // file that grew too far. A short read is the file's end.
    bytes->clear();
    qint64 wanted = in.size() + 1;
    while (bytes->size() <= maxBytes) {
        // With a limit of 100, a file of 100 bytes is asked for 101, comes up short and is
        // accepted. If it has grown, byte 101 arrives, the loop ends and the file is refused.
        wanted = qMin<qint64>(wanted, maxBytes + 1 - bytes->size());
        const QByteArray block = in.read(wanted);
        bytes->append(block);
        if (block.size() < wanted)
            break;
        wanted = kReadBlockBytes;
    }
    if (bytes->size() > maxBytes) {
        bytes->clear();
        *reason = tooLarge;
        return false;
    }
    // A failed read also gives a short block and ends the loop like the file's end; only the error
    // state tells the two apart.
    if (in.error() != QFileDevice::NoError) {
        *reason = QStringLiteral("cannot be read: %1").arg(in.errorString());
        return false;
    }
    return true;
}

std::shared_ptr<const ZuRegistry> readSystemRegistry()
{
    auto registry = std::make_shared<const ZuRegistry>(ZuRegistry::defaultFiles());
    for (const QString& problem : registry->problems())
        qWarning("Registry: %s", qUtf8Printable(problem));
    return registry;
}

struct SystemRegistry
{
    std::mutex mutex;
    std::shared_ptr<const ZuRegistry> registry;
};

SystemRegistry& systemRegistry()
{
    static SystemRegistry s;
    return s;
}

} // namespace

ZuRegistry::ZuRegistry(const QStringList& files)
{
    // Key 0 has no name and holds the roots as its children, so findKey() and addKey() treat a
    // root like any other key.
    m_keys.emplace_back();
    for (const QString& root : rootKeys())
        addKey({root});
    for (const QString& file : files)
        readFile(file, file == QLatin1String(kBuiltInFile));
}

QStringList ZuRegistry::defaultFiles()
{
    return {
        QString::fromLatin1(kBuiltInFile),
        QString::fromLatin1(kSystemFile),
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1String(kUserFile),
    };
}

std::shared_ptr<const ZuRegistry> ZuRegistry::system()
{
    SystemRegistry& s = systemRegistry();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Tested under the lock, so threads arriving together on first use share one reading of the
    // files.
    if (!s.registry) {
        initBuiltInRegistry();
        s.registry = readSystemRegistry();
    }
    return s.registry;
}

void ZuRegistry::reloadSystem()
{
    SystemRegistry& s = systemRegistry();
    std::lock_guard<std::mutex> lock(s.mutex);
    initBuiltInRegistry();
    // The new tree is complete before the pointer changes; until then callers of system() wait for
    // the mutex.
    s.registry = readSystemRegistry();
}

bool ZuRegistry::hasKey(const QString& path) const
{
    return findKey(path) != kNoKey;
}

bool ZuRegistry::subKeyAt(const QString& path, int index, QString* name) const
{
    const int key = findKey(path);
    if (key == kNoKey || index < 0 || index >= m_keys[size_t(key)].subKeys.size())
        return false;
    if (name)
        *name = m_keys[size_t(key)].subKeys.at(index);
    return true;
}

bool ZuRegistry::value(const QString& path, const QString& name, QString* data) const
{
    const int key = findKey(path);
    if (key == kNoKey)
        return false;
    const Key& k = m_keys[size_t(key)];
    // The default value is stored under the empty name, so an empty name needs no special case
    // here.
    const auto it = k.valueIndex.constFind(name.toLower());
    if (it == k.valueIndex.constEnd())
        return false;
    if (data)
        *data = k.values.at(*it).second;
    return true;
}

QStringList ZuRegistry::problems() const
{
    return m_problems;
}

QString ZuRegistry::joinPath(const QString& path, const QString& subPath)
{
    // Splitting both sides first cleans up stray separators: "A\B\" and "\C" join to "A\B\C".
    return (splitPath(path) + splitPath(subPath)).join(kSeparator);
}

void ZuRegistry::readFile(const QString& file, bool builtIn)
{
    QByteArray text;
    QString reason;
    bool missing = false;
    if (!readRegularFile(file, kMaxFileBytes, &text, &reason, &missing)) {
        if (!missing)
            addProblem(QStringLiteral("%1: %2").arg(file, reason));
        return;
    }
    // With the size, so a stray NUL byte does not end the file early.
    const QStringList lines = QString::fromUtf8(text.constData(), text.size()).split(QLatin1Char('\n'));
    text.clear();

    int key = kNoKey; // the current section's key
    bool inBadSection = false;
    bool fullReported = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        auto skip = [&](const QString& reason) {
            // Tests for a full list before building the text, so a file with very many bad lines
            // does not format reports that would be dropped.
            if (!problemsFull())
                addProblem(QStringLiteral("%1:%2: %3").arg(file).arg(i + 1).arg(reason));
        };

        if (line.startsWith(QLatin1Char('['))) {
            // The section counts as bad until its path is accepted. Each early exit below
            // therefore leaves no current key, and the values that follow are skipped without
            // reports of their own.
            key = kNoKey;
            inBadSection = true;
            fullReported = false;
            if (!line.endsWith(QLatin1Char(']'))) {
                skip(QStringLiteral("key path without closing ']'"));
                continue;
            }
            const QStringList parts = splitPath(line.mid(1, line.size() - 2));
            if (parts.isEmpty() || !rootKeys().contains(parts.first(), Qt::CaseInsensitive)) {
                skip(QStringLiteral("key path outside the root keys"));
                continue;
            }
            // Checked before addKey(), so a refused path leaves no partial chain of keys behind.
            if (parts.size() > kMaxKeyDepth) {
                skip(QStringLiteral("key path deeper than %1 keys").arg(kMaxKeyDepth));
                continue;
            }
            key = addKey(parts);
            inBadSection = false;
            continue;
        }
        if (key == kNoKey) {
            // One report per skipped section is enough.
            if (!inBadSection)
                skip(QStringLiteral("value outside a key"));
            inBadSection = true;
            continue;
        }

        // The first '=' divides the line, so data may contain more of them: a=b=c gives the name a
        // and the data b=c. A name cannot contain one, even in quotes.
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) {
            skip(QStringLiteral("line without '='"));
            continue;
        }
        // Trimmed before the quotes come off, so blanks inside the quotes survive.
        QString name = unquoted(line.left(equals).trimmed());
        // Must come before "@" is turned into the empty name: an empty name in the file is an
        // error, while internally it stands for the default value.
        if (name.isEmpty()) {
            skip(QStringLiteral("value without a name"));
            continue;
        }
        if (name == QLatin1String(kDefaultValueName))
            name.clear();
        QString data = unquoted(line.mid(equals + 1).trimmed());
        // Replaced only in the built-in file; in the other files the token stays as ordinary text.
        if (builtIn)
            data.replace(QLatin1String(kInstallPrefixToken), QStringLiteral(ORVANTA_INSTALL_PREFIX));
        if (!setValue(key, name, data) && !fullReported) {
            // Once per section: the rest of a full key is skipped silently.
            skip(QStringLiteral("more than %1 values in the key; the rest are skipped").arg(kMaxValuesPerKey));
            fullReported = true;
        }
    }
}

int ZuRegistry::findKey(const QString& path) const
{
    const QStringList parts = splitPath(path);
    // An empty path finds nothing, which keeps the nameless key 0 out of callers' reach.
    if (parts.isEmpty())
        return kNoKey;
    int key = kTopKey;
    for (const QString& part : parts) {
        const Key& k = m_keys[size_t(key)];
        const auto it = k.children.constFind(part.toLower());
        if (it == k.children.constEnd())
            return kNoKey;
        key = *it;
    }
    return key;
}

int ZuRegistry::addKey(const QStringList& parts)
{
    // Every key on the way exists too, listed under its parent where first seen.
    int key = kTopKey;
    for (const QString& part : parts) {
        const QString lookup = part.toLower();
        const auto it = m_keys[size_t(key)].children.constFind(lookup);
        if (it != m_keys[size_t(key)].children.constEnd()) {
            key = *it;
            continue;
        }
        // The new key's index is the vector's size before it grows. In a fresh tree the three
        // roots take 1 to 3, so HKEY_LOCAL_MACHINE\A\B puts A at 4 and B at 5.
        const int child = int(m_keys.size());
        m_keys.emplace_back();
        // Taken only after emplace_back(), which may move the whole vector and would leave an
        // earlier reference dangling.
        Key& parent = m_keys[size_t(key)];
        parent.children.insert(lookup, child);
        parent.subKeys.append(part);
        key = child;
    }
    return key;
}

bool ZuRegistry::setValue(int key, const QString& name, const QString& data)
{
    Key& k = m_keys[size_t(key)];
    const QString lookup = name.toLower();
    const auto it = k.valueIndex.constFind(lookup);
    // A replaced value keeps its place and the spelling of its name. This comes before the limit
    // is tested, so a full key still accepts new data for names it has.
    if (it != k.valueIndex.constEnd()) {
        k.values[*it].second = data;
        return true;
    }
    if (k.values.size() >= kMaxValuesPerKey)
        return false;
    // The index has to be read before the append, while the size still equals the new entry's
    // position.
    k.valueIndex.insert(lookup, k.values.size());
    k.values.append({name, data});
    return true;
}

bool ZuRegistry::problemsFull() const
{
    // Greater than, not equal: with a limit of 100 the list takes 100 reports and then one closing
    // note, so it is full at 101 entries.
    return m_problems.size() > kMaxProblems;
}

void ZuRegistry::addProblem(const QString& problem)
{
    if (problemsFull())
        return;
    if (m_problems.size() == kMaxProblems) {
        m_problems << QStringLiteral("further problems are not listed");
        return;
    }
    m_problems << problem;
}
