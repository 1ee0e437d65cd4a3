#pragma once

#include <QString>
#include <QStringList>

// Relative paths of the service's storage: "u<id>_<name>/…" for a user's
// folder and "u<id>_<name>/projects/p<id>_<name>/…" for a project folder.
// Only the parsing lives here; who may reach a path is the store's call.
class CloudPath
{
public:
    static constexpr int kMaxLength = 4096;

    // Components of a clean relative path; false for an empty or absolute
    // path, "." or ".." parts, empty parts, backslashes and control
    // characters.
    static bool split(const QString& path, QStringList* parts);
    // "u<id>_<name>": id above 0 in its canonical form (no leading zero)
    // and a non-empty name.
    static bool userFolder(const QString& part, qint64* id, QString* name);
    // "p<id>_<name>": the same for a project.
    static bool projectFolder(const QString& part, qint64* id, QString* name);
    // The folder name of a user.
    static QString userFolderName(qint64 id, const QString& name);
    // Whether the parts name a project's document: "<user folder>/projects/
    // p<id>_<name>/p<id>_<name>.mediaprj", the name the client gives it.
    // Any other name in the folder is an ordinary file.
    static bool isProjectDocument(const QStringList& parts);
    // Whether the path ends in "/": it names a folder, never a file, nor
    // the document of the folder it would split to.
    static bool namesFolder(const QString& path);
    // Splits the path and, when it names a project's document, gives the
    // project's id and name from its folder.
    static bool documentProject(const QString& path, QStringList* parts, qint64* projectId, QString* projectName);
    // Whether the parts lie in the member's own media sub-folder of a
    // project folder: "<project folder>/<media folder>/<member>/...".
    static bool isMemberMedia(const QStringList& parts, const QString& memberName);
    // The media sub-folders of a project folder, one per media type.
    static const QStringList& mediaFolders();

    // The second component of every project folder.
    static constexpr char kProjectsFolder[] = "projects";
};
