#pragma once

#include "framework/zunode.h"
#include "media/zumediaprojectpathinfo.h"

#include <QList>
#include <QString>

// The host project files of one member, as ZuMediaProjectExtensionPath
// children below the member's folder track. Owner name and id are the
// member's.
class ZuMediaProjectExtension : public ZuNode
{
    Q_OBJECT

public:
    ZuMediaProjectExtension();

    // Adds a path node unless one holds the same four values; true when added.
    bool addPath(const QString& userName, const QString& projectPath, const QString& workingPath,
                 qint64 projectUniqueId);
    // The paths recorded for the user, in child order.
    QList<ZuMediaProjectPathInfo> paths(const QString& userName) const;
};
