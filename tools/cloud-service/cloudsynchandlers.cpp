/*
 * Registers two request handlers that turn a request's positional values into work on the store
 * and the project documents. Both parse a project id and refuse unless the requesting user may see
 * that project. A sync then has the upload merged and answers with the result as hex, while a
 * media notice changes no document and only tells the project's people. The handlers hold
 * references, so the store and the documents must outlive the handler table.
 */
#include "cloudsynchandlers.h"

#include "clouderrors.h"
#include "cloudprojectdocuments.h"
#include "cloudrequestcodes.h"
#include "cloudstore.h"

namespace {

using namespace CloudRequestCodes;

// Gives 0 for empty, non-numeric, overflowing or negative text, so callers test one value.
qint64 projectIdOf(const QString& text)
{
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    return ok && id > 0 ? id : 0;
}

// The upload keeps the syncing user's part; the others' parts come from the
// stored document. The merged document is stored and is the answer.
CloudOutcome syncProject(CloudStore& store, CloudProjectDocuments& documents, const CloudRequest& request)
{
    const QString path = request.values.value(0);
    const qint64 projectId = projectIdOf(request.values.value(1));
    CloudProject project;
    // The order matters: isDocument fills the project that the id is then compared with. Without
    // that match, access checked for one project could write another's document.
    if (projectId == 0 || !documents.isDocument(path, &project) || project.id != projectId)
        return CloudOutcome::failure(CloudErrors::kBadValue);
    if (!store.projectVisible(projectId, request.userId))
        return CloudOutcome::failure(CloudErrors::kDenied);
    QByteArray merged;
    const CloudOutcome outcome = documents.write(request.userId, path, project, request.content, &merged);
    if (!outcome.ok)
        return outcome;
    return CloudOutcome::success(merged.toHex());
}

CloudOutcome mediaUploaded(CloudStore& store, const CloudRequest& request)
{
    const qint64 projectId = projectIdOf(request.values.value(0));
    if (projectId == 0 || !store.projectVisible(projectId, request.userId))
        return CloudOutcome::failure(CloudErrors::kDenied);
    store.tellProjectChanged(projectId, request.userId);
    return CloudOutcome::success();
}

} // namespace

void CloudSyncHandlers::install(CloudStore& store, CloudProjectDocuments& documents,
                                QHash<int, CloudHandler>& handlers)
{
    handlers.insert(kSyncProject, {true, [&store, &documents](const CloudRequest& request) {
                                       return syncProject(store, documents, request);
                                   }});
    handlers.insert(kMediaUploaded,
                    {true, [&store](const CloudRequest& request) { return mediaUploaded(store, request); }});
}
