/*
 * Reads storage paths purely as text, without touching the disk or the store. split() turns a path
 * into clean parts, and the tests on part lists then look at fixed places in them, checking the
 * number of parts before they index. User and project folder names go through the same reader,
 * prefixedId(), so both follow the same rules.
 */
#include "cloudpath.h"

#include "media/zumediaprojectformat.h"

namespace {

constexpr QChar kSeparator = QLatin1Char('/');
constexpr QChar kNameSeparator = QLatin1Char('_');
// Parts of a project document's path, and of a member's media sub-folder.
constexpr int kProjectDocumentParts = 4;
constexpr int kMemberMediaParts = 5;
constexpr int kProjectFolderPart = 2;
constexpr int kMediaFolderPart = 3;
constexpr int kMemberPart = 4;

// Takes the folder itself as well as anything below it, such as "u1_ann/projects/p7_song". The id
// and name read here are dropped; only their form matters.
bool inProjectFolder(const QStringList& parts)
{
    qint64 id = 0;
    QString name;
    return parts.size() > kProjectFolderPart && CloudPath::userFolder(parts.at(0), &id, &name)
        && parts.at(1) == QLatin1String(CloudPath::kProjectsFolder)
        && CloudPath::projectFolder(parts.at(kProjectFolderPart), &id, &name);
}

// "u12_ann" gives 12 and "ann". Only the first "_" separates, so a name may hold more of them. The
// outputs are written only on success.
bool prefixedId(const QString& part, QChar prefix, qint64* id, QString* name)
{
    if (!part.startsWith(prefix))
        return false;
    const int separator = part.indexOf(kNameSeparator);
    // Below 2 there is no "_" or no digit before it, as in "u_ann"; the second test refuses an
    // empty name, as in "u1_".
    if (separator < 2 || separator + 1 >= part.size())
        return false;
    const QStringRef digits = part.midRef(1, separator - 1);
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    // Only the canonical form: "u01_ann" would be a second name of "u1_ann".
    if (!ok || value <= 0 || digits != QString::number(value))
        return false;
    *id = value;
    *name = part.mid(separator + 1);
    return true;
}

} // namespace

// On failure the parts are left empty. "a/b/" gives "a" and "b", while "a//b" and "a//" are
// refused for their empty part.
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

bool CloudPath::isProjectDocument(const QStringList& parts)
{
    return parts.size() == kProjectDocumentParts && inProjectFolder(parts)
        && parts.last() == parts.at(kProjectFolderPart) + QLatin1String(ZuMediaProjectFormat::kProjectFileSuffix);
}

bool CloudPath::namesFolder(const QString& path)
{
    return path.endsWith(kSeparator);
}

bool CloudPath::documentProject(const QString& path, QStringList* parts, qint64* projectId, QString* projectName)
{
    // The "/" at the end is tested before split(), which would drop it and let the path pass for
    // the document.
    return !namesFolder(path) && split(path, parts) && isProjectDocument(*parts)
        && projectFolder(parts->at(kProjectFolderPart), projectId, projectName);
}

bool CloudPath::isMemberMedia(const QStringList& parts, const QString& memberName)
{
    // Five parts are enough, so the member's sub-folder itself counts too, not just what lies in
    // it.
    return parts.size() >= kMemberMediaParts && inProjectFolder(parts) && !memberName.isEmpty()
        && mediaFolders().contains(parts.at(kMediaFolderPart)) && parts.at(kMemberPart) == memberName;
}

const QStringList& CloudPath::mediaFolders()
{
    // The client's media folders, and "media" for any other type.
    static const QStringList folders{QStringLiteral("audio"), QStringLiteral("midi"), QStringLiteral("video"),
                                     QStringLiteral("instruments"), QStringLiteral("media")};
    return folders;
}
