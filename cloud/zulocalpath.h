#pragma once

#include <QString>
#include <QStringList>

// Paths built from names that come from the service, a document or a peer.
// Such a name becomes a path only when it is one harmless component and the
// result lies strictly below the root it is meant for; otherwise the path is
// empty and callers that write or delete do nothing.
class ZuLocalPath
{
public:
    // Whether the name may be one path component: not empty, not "." or
    // "..", and without "/", "\\", ":" or control characters.
    static bool isSafeComponent(const QString& name);

    // folder + "/" + the names joined by "/", when every name is a safe
    // component and the canonical result lies strictly below the root;
    // otherwise empty. The folder itself may be the root.
    static QString childPath(const QString& root, const QString& folder, const QStringList& names);

    // Whether the path, canonicalised, lies strictly below the canonical root.
    static bool liesBelow(const QString& root, const QString& path);

    // The absolute, cleaned path with the symbolic links of its existing
    // part resolved; the part that does not exist yet is appended as it is.
    static QString canonical(const QString& path);
};
