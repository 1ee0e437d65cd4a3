/*
 * Decides whether given names may form a path under a root. childPath() checks each name, joins
 * them, and has liesBelow() compare canonical forms, which also refuses a path that a symbolic
 * link leads out of the root.
 */
#include "cloud/zulocalpath.h"

#include "framework/zuutilities.h"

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
    return canonicalPath(path);
}

bool ZuLocalPath::liesBelow(const QString& root, const QString& path)
{
    const QString base = canonical(root);
    const QString target = canonical(path);
    if (base.isEmpty() || target.isEmpty())
        return false;
    // The closing slash keeps siblings out: root "/a/b" gives "/a/b/", which "/a/bc" does not
    // start with. A root of "/" already has it.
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
    // The path is returned as joined, with its links unresolved.
    return liesBelow(root, path) ? path : QString();
}
