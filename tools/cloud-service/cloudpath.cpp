#include "cloudpath.h"

namespace {

constexpr QChar kSeparator = QLatin1Char('/');
constexpr QChar kNameSeparator = QLatin1Char('_');

bool prefixedId(const QString& part, QChar prefix, qint64* id, QString* name)
{
    if (!part.startsWith(prefix))
        return false;
    const int separator = part.indexOf(kNameSeparator);
    if (separator < 2 || separator + 1 >= part.size())
        return false;
    const QStringRef digits = part.midRef(1, separator - 1);
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (!ok || value <= 0)
        return false;
    *id = value;
    *name = part.mid(separator + 1);
    return true;
}

} // namespace

bool CloudPath::split(const QString& path, QStringList* parts)
{
    parts->clear();
    if (path.isEmpty() || path.size() > kMaxLength || path.startsWith(kSeparator))
        return false;
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char('\\'))
            return false;
    }
    QStringList split = path.split(kSeparator);
    // One trailing "/" names the folder itself.
    if (split.size() > 1 && split.last().isEmpty())
        split.removeLast();
    for (const QString& part : split) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    *parts = split;
    return true;
}

bool CloudPath::userFolder(const QString& part, qint64* id, QString* name)
{
    return prefixedId(part, QLatin1Char('u'), id, name);
}

bool CloudPath::projectFolder(const QString& part, qint64* id, QString* name)
{
    return prefixedId(part, QLatin1Char('p'), id, name);
}

QString CloudPath::userFolderName(qint64 id, const QString& name)
{
    return QStringLiteral("u%1_%2").arg(id).arg(name);
}
