#include "platform/zuregistry.h"

#include <QFile>
#include <QStandardPaths>
#include <mutex>

// Outside any namespace: the resource's init function lives in the global one.
static void initBuiltInRegistry()
{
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

QString lookupName(const QStringList& parts)
{
    return parts.join(kSeparator).toLower();
}

QString unquoted(const QString& text)
{
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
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
    if (!s.registry) {
        initBuiltInRegistry();
        s.registry = std::make_shared<const ZuRegistry>(defaultFiles());
    }
    return s.registry;
}

void ZuRegistry::reloadSystem()
{
    SystemRegistry& s = systemRegistry();
    std::lock_guard<std::mutex> lock(s.mutex);
    initBuiltInRegistry();
    s.registry = std::make_shared<const ZuRegistry>(defaultFiles());
}

bool ZuRegistry::hasKey(const QString& path) const
{
    return m_keys.contains(lookupName(splitPath(path)));
}

bool ZuRegistry::subKeyAt(const QString& path, int index, QString* name) const
{
    const auto it = m_keys.constFind(lookupName(splitPath(path)));
    if (it == m_keys.constEnd() || index < 0 || index >= it->subKeys.size())
        return false;
    if (name)
        *name = it->subKeys.at(index);
    return true;
}

bool ZuRegistry::value(const QString& path, const QString& name, QString* data) const
{
    const auto it = m_keys.constFind(lookupName(splitPath(path)));
    if (it == m_keys.constEnd())
        return false;
    for (const auto& entry : it->values) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            if (data)
                *data = entry.second;
            return true;
        }
    }
    return false;
}

QStringList ZuRegistry::problems() const
{
    return m_problems;
}

QString ZuRegistry::joinPath(const QString& path, const QString& subPath)
{
    return (splitPath(path) + splitPath(subPath)).join(kSeparator);
}

void ZuRegistry::readFile(const QString& file, bool builtIn)
{
    QFile in(file);
    if (!in.exists())
        return;
    if (!in.open(QIODevice::ReadOnly)) {
        m_problems << QStringLiteral("%1: cannot be read: %2").arg(file, in.errorString());
        return;
    }
    const QByteArray text = in.readAll();
    // With the size, so a stray NUL byte does not end the file early.
    const QStringList lines = QString::fromUtf8(text.constData(), text.size()).split(QLatin1Char('\n'));

    QString key; // lookup name of the current section's key, empty outside one
    bool inBadSection = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        auto skip = [&](const char* reason) {
            m_problems << QStringLiteral("%1:%2: %3").arg(file).arg(i + 1).arg(QLatin1String(reason));
        };

        if (line.startsWith(QLatin1Char('['))) {
            key.clear();
            inBadSection = true;
            if (!line.endsWith(QLatin1Char(']'))) {
                skip("key path without closing ']'");
                continue;
            }
            const QStringList parts = splitPath(line.mid(1, line.size() - 2));
            if (parts.isEmpty() || !rootKeys().contains(parts.first(), Qt::CaseInsensitive)) {
                skip("key path outside the root keys");
                continue;
            }
            key = addKey(parts);
            inBadSection = false;
            continue;
        }
        if (key.isEmpty()) {
            // One report per skipped section is enough.
            if (!inBadSection)
                skip("value outside a key");
            inBadSection = true;
            continue;
        }

        const int equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) {
            skip("line without '='");
            continue;
        }
        QString name = unquoted(line.left(equals).trimmed());
        if (name.isEmpty()) {
            skip("value without a name");
            continue;
        }
        if (name == QLatin1String(kDefaultValueName))
            name.clear();
        QString data = unquoted(line.mid(equals + 1).trimmed());
        if (builtIn)
            data.replace(QLatin1String(kInstallPrefixToken), QStringLiteral(ORVANTA_INSTALL_PREFIX));

        auto& values = m_keys[key].values;
        bool replaced = false;
        for (auto& entry : values) {
            if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
                entry.second = data;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            values.append({name, data});
    }
}

QString ZuRegistry::addKey(const QStringList& parts)
{
    // Every key on the way exists too, listed under its parent where first seen.
    QString parent;
    for (int depth = 1; depth <= parts.size(); ++depth) {
        const QString lookup = lookupName(parts.mid(0, depth));
        if (!m_keys.contains(lookup)) {
            m_keys.insert(lookup, Key());
            if (!parent.isEmpty())
                m_keys[parent].subKeys.append(parts.at(depth - 1));
        }
        parent = lookup;
    }
    return parent;
}
