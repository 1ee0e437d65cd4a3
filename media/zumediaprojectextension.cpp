/*
 * Keeps path records as child nodes: adding first scans the children for an equal record, and
 * listing filters the same children by user name.
 */
#include "media/zumediaprojectextension.h"

#include "media/zumediaprojectextensionpath.h"

ZuMediaProjectExtension::ZuMediaProjectExtension()
    : ZuNode(QStringLiteral("ZuMediaProjectExtension"))
{
}

bool ZuMediaProjectExtension::addPath(const QString& userName, const QString& projectPath,
                                      const QString& workingPath, qint64 projectUniqueId)
{
    // All four values must match exactly, case included, to count as a duplicate; the same paths
    // with id 5 and then id 6 give two records.
    for (ZuNode* child : children()) {
        const auto* path = qobject_cast<ZuMediaProjectExtensionPath*>(child);
        if (path && path->userName() == userName && path->projectPath() == projectPath
            && path->workingPath() == workingPath && path->projectUniqueId() == projectUniqueId)
            return false;
    }
    auto* path = new ZuMediaProjectExtensionPath;
    path->setValues(userName, projectPath, workingPath, projectUniqueId);
    addChild(path);
    return true;
}

QList<ZuMediaProjectPathInfo> ZuMediaProjectExtension::paths(const QString& userName) const
{
    QList<ZuMediaProjectPathInfo> list;
    for (ZuNode* child : children()) {
        // Children of another class cast to null and are skipped.
        const auto* path = qobject_cast<ZuMediaProjectExtensionPath*>(child);
        if (path && path->userName() == userName)
            list.append({path->projectPath(), path->workingPath(), path->projectUniqueId()});
    }
    return list;
}
