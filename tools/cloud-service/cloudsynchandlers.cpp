#include "cloudsynchandlers.h"

#include "clouddocumentmerge.h"
#include "clouderrors.h"
#include "cloudpath.h"
#include "cloudrequestcodes.h"
#include "cloudstore.h"

#include <QFile>

namespace {

using namespace CloudRequestCodes;

qint64 projectIdOf(const QString& text)
{
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    return ok && id > 0 ? id : 0;
}

// Whether the path names the document of the project.
bool isProjectFile(const QString& path, qint64 projectId)
{
    QStringList parts;
    qint64 folderProject = 0;
    QString name;
    return CloudPath::documentProject(path, &parts, &folderProject, &name) && folderProject == projectId;
}

// The stored document, empty when there is none yet (or it cannot be read).
QByteArray storedDocument(CloudStore& store, const QString& path)
{
    QString blob;
    qint64 size = 0;
    if (!store.file(path, &blob, &size))
        return {};
    QFile file(blob);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The upload keeps the syncing user's part; the others' parts come from the
// stored document. The merged document is stored and is the answer.
CloudOutcome syncProject(CloudStore& store, const CloudHandler& put, const CloudRequest& request)
{
    const QString path = request.values.value(0);
    const qint64 projectId = projectIdOf(request.values.value(1));
    if (projectId == 0 || !isProjectFile(path, projectId))
        return CloudOutcome::failure(QString::fromLatin1(CloudErrors::kBadValue));
    if (!store.projectVisible(projectId, request.userId))
        return CloudOutcome::failure(QString::fromLatin1(CloudErrors::kDenied));
    CloudUser user;
    if (!store.user(request.userId, &user))
        return CloudOutcome::failure(QString::fromLatin1(CloudErrors::kFailed));
    const auto turn = store.lockDocument(projectId);
    QByteArray merged;
    if (!CloudDocumentMerge::merge(request.content, storedDocument(store, path), user.name, &merged))
        return CloudOutcome::failure(QString::fromLatin1(CloudErrors::kBadValue));
    CloudRequest storing = request;
    storing.values = QStringList{path};
    storing.content = merged;
    const CloudOutcome outcome = put.run(storing);
    if (!outcome.ok)
        return outcome;
    return CloudOutcome::success(merged.toHex());
}

CloudOutcome mediaUploaded(CloudStore& store, const CloudRequest& request)
{
    const qint64 projectId = projectIdOf(request.values.value(0));
    if (projectId == 0 || !store.projectVisible(projectId, request.userId))
        return CloudOutcome::failure(QString::fromLatin1(CloudErrors::kDenied));
    store.tellProjectChanged(projectId, request.userId);
    return CloudOutcome::success();
}

} // namespace

void CloudSyncHandlers::install(CloudStore& store, QHash<int, CloudHandler>& handlers)
{
    const CloudHandler put = handlers.value(kPutFile);
    handlers.insert(kSyncProject, {true, [&store, put](const CloudRequest& request) {
                                       return syncProject(store, put, request);
                                   }});
    handlers.insert(kMediaUploaded,
                    {true, [&store](const CloudRequest& request) { return mediaUploaded(store, request); }});
}
