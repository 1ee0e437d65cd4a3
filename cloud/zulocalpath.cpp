#include "cloud/zulocalpath.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr ushort kFirstPrintable = 0x20;
constexpr ushort kDelete = 0x7F;
constexpr ushort kLastC1Control = 0x9F;

bool isControl(QChar c)
{
    const ushort code = c.unicode();
    return code < kFirstPrintable || (code >= kDelete && code <= kLastC1Control);
}

} // namespace

bool ZuLocalPath::isSafeComponent(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || isControl(c))
            return false;
    }
    return true;
}

QString ZuLocalPath::canonical(const QString& path)
{
    if (path.isEmpty())
        return QString();
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    // Walk up to the deepest part that exists and resolve its links.
    while (!QFileInfo::exists(existing)) {
        const int slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return existing;
        missing.prepend(existing.mid(slash + 1));
        existing.truncate(slash);
    }
    QString resolved = QFileInfo(existing).canonicalFilePath();
    if (resolved.isEmpty())
        return QString();
    for (const QString& part : qAsConst(missing))
        resolved += QLatin1Char('/') + part;
    return resolved;
}

bool ZuLocalPath::liesBelow(const QString& root, const QString& path)
{
    const QString base = canonical(root);
    const QString target = canonical(path);
    if (base.isEmpty() || target.isEmpty())
        return false;
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    return target.size() > prefix.size() && target.startsWith(prefix);
}

QString ZuLocalPath::childPath(const QString& root, const QString& folder, const QStringList& names)
{
    if (root.isEmpty() || folder.isEmpty() || names.isEmpty())
        return QString();
    for (const QString& name : names) {
        if (!isSafeComponent(name))
            return QString();
    }
    const QString path = folder + QLatin1Char('/') + names.join(QLatin1Char('/'));
    return liesBelow(root, path) ? path : QString();
}
