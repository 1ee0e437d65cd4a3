#include "cloudsynchandlers.h"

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

CloudOutcome syncProject(CloudStore& store, const CloudHandler& put, const CloudRequest& request)
{
    const QString path = request.values.value(0);
    const qint64 projectId = projectIdOf(request.values.value(1));
    if (projectId == 0 || !isProjectFile(path, projectId))
        return CloudOutcome::failure(QString::fromLatin1(CloudErrors::kBadValue));
    if (!store.projectVisible(projectId, request.userId))
        return CloudOutcome::failure(QString::fromLatin1(CloudErrors::kDenied));
    CloudRequest stored = request;
    stored.values = QStringList{path};
    const CloudOutcome outcome = put.run(stored);
    if (!outcome.ok)
        return outcome;
    QString blob;
    qint64 size = 0;
    QFile file;
    if (!store.file(path, &blob, &size))
        return CloudOutcome::failure(QString::fromLatin1(CloudErrors::kFailed));
    file.setFileName(blob);
    if (!file.open(QIODevice::ReadOnly))
        return CloudOutcome::failure(QString::fromLatin1(CloudErrors::kFailed));
    return CloudOutcome::success(file.readAll().toHex());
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
