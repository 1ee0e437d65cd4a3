#pragma once

#include "cloudrequest.h"

#include <QHash>
#include <functional>

class CloudStore;

// Handlers of the file requests: the file index (size, content, delete,
// folder size, existence, path test, listings, folder removal), storage
// addresses for downloads and uploads, and contents put by multipart posts.
class CloudFileHandlers
{
public:
    // Hands out a one-use storage address (user, owner, path, upload, size).
    using Grant = std::function<QString(qint64, qint64, const QString&, bool, qint64)>;

    CloudFileHandlers(CloudStore& store, Grant grant, qint64 maxFileBytes, qint64 maxContentBytes);

    void install(QHash<int, CloudHandler>& handlers);

private:
    CloudOutcome downloadAddress(const CloudRequest& request);
    CloudOutcome uploadAddress(const CloudRequest& request);
    CloudOutcome fileSize(const CloudRequest& request);
    CloudOutcome fileContent(const CloudRequest& request);
    CloudOutcome deleteFile(const CloudRequest& request);
    CloudOutcome folderSize(const CloudRequest& request);
    CloudOutcome fileExists(const CloudRequest& request);
    CloudOutcome testPath(const CloudRequest& request);
    CloudOutcome listFiles(const CloudRequest& request);
    CloudOutcome listFolders(const CloudRequest& request);
    CloudOutcome removeFolder(const CloudRequest& request);
    CloudOutcome putFile(const CloudRequest& request);

    // The request's first value when the caller may reach it; its owner.
    bool reachablePath(const CloudRequest& request, QString* path, qint64* ownerId);
    // Names one level below the folder: files or sub-folders.
    QStringList namesBelow(const QString& folder, bool folders);

    CloudStore& m_store;
    Grant m_grant;
    qint64 m_maxFileBytes = 0;
    qint64 m_maxContentBytes = 0;
};
