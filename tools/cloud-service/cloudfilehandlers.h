#pragma once

#include "cloudrequest.h"

#include <QHash>
#include <functional>

class CloudProjectDocuments;
class CloudStore;

// Handlers of the file requests: the file index (size, content, delete,
// folder size, existence, path test, listings, folder removal), storage
// addresses for downloads and uploads, and contents put by multipart posts.
// A project's document is written only by a put, which merges it like a
// synchronisation; only the project's owner deletes it.
class CloudFileHandlers
{
public:
    // Hands out a one-use storage address (user, owner, path, upload, size,
    // session).
    using Grant = std::function<QString(qint64, qint64, const QString&, bool, qint64, qint64)>;

    CloudFileHandlers(CloudStore& store, CloudProjectDocuments& documents, Grant grant, qint64 maxFileBytes,
                      qint64 maxContentBytes);

    void install(QHash<int, CloudHandler>& handlers);
    // Off: a put of a project document is stored as sent (tests only).
    void setMergesDocumentPuts(bool on) { m_mergesDocumentPuts = on; }

private:
    // Each handler gets the request's path, which the caller may reach, and
    // the user whose folder holds it.
    CloudOutcome downloadAddress(const CloudRequest& request, const QString& path, qint64 owner);
    CloudOutcome uploadAddress(const CloudRequest& request, const QString& path, qint64 owner);
    CloudOutcome fileSize(const CloudRequest& request, const QString& path, qint64 owner);
    CloudOutcome fileContent(const CloudRequest& request, const QString& path, qint64 owner);
    CloudOutcome deleteFile(const CloudRequest& request, const QString& path, qint64 owner);
    CloudOutcome folderSize(const CloudRequest& request, const QString& path, qint64 owner);
    CloudOutcome fileExists(const CloudRequest& request, const QString& path, qint64 owner);
    CloudOutcome testPath(const CloudRequest& request, const QString& path, qint64 owner);
    CloudOutcome listFiles(const CloudRequest& request, const QString& path, qint64 owner);
    CloudOutcome listFolders(const CloudRequest& request, const QString& path, qint64 owner);
    CloudOutcome removeFolder(const CloudRequest& request, const QString& path, qint64 owner);
    CloudOutcome putFile(const CloudRequest& request, const QString& path, qint64 owner);

    // Names one level below the folder: files or sub-folders.
    QStringList namesBelow(const QString& folder, bool folders);

    CloudStore& m_store;
    CloudProjectDocuments& m_documents;
    Grant m_grant;
    qint64 m_maxFileBytes = 0;
    qint64 m_maxContentBytes = 0;
    bool m_mergesDocumentPuts = true;
};
