#include "cloudprojectdocuments.h"

#include "clouddocumentmerge.h"
#include "clouderrors.h"
#include "cloudpath.h"
#include "cloudstore.h"

#include <QFile>

CloudProjectDocuments::CloudProjectDocuments(CloudStore& store, qint64 maxDocumentBytes)
    : m_store(store)
    , m_maxDocumentBytes(maxDocumentBytes)
{
}

bool CloudProjectDocuments::isDocument(const QString& path, CloudProject* project)
{
    QStringList parts;
    qint64 projectId = 0;
    QString name;
    return CloudPath::documentProject(path, &parts, &projectId, &name) && m_store.project(projectId, project)
        && project->name == name && parts.first() == CloudPath::userFolderName(project->ownerId, project->ownerName);
}

CloudOutcome CloudProjectDocuments::write(qint64 writerId, const QString& path, const CloudProject& project,
                                          const QByteArray& content, QByteArray* stored)
{
    if (content.size() > m_maxDocumentBytes)
        return CloudOutcome::failure(CloudErrors::kDocumentTooLarge);
    CloudUser writer;
    if (!m_store.user(writerId, &writer))
        return CloudOutcome::failure(CloudErrors::kFailed);
    const auto turn = m_store.lockDocument(project.id);
    QByteArray before;
    const bool hasBefore = readStored(path, &before);
    QByteArray merged;
    if (!CloudDocumentMerge::merge(content, hasBefore ? &before : nullptr, writer.name, peopleOf(project.id),
                                   &merged))
        return CloudOutcome::failure(CloudErrors::kBadValue);
    if (merged.size() > m_maxDocumentBytes)
        return CloudOutcome::failure(CloudErrors::kDocumentTooLarge);
    CloudQuota quota;
    if (!m_store.quota(project.ownerId, &quota) || merged.size() > quota.remainStorage)
        return CloudOutcome::failure(CloudErrors::kDenied);
    const QString blob = m_store.newBlobPath();
    QFile file(blob);
    if (!file.open(QIODevice::WriteOnly) || file.write(merged) != merged.size()) {
        file.close();
        QFile::remove(blob);
        return CloudOutcome::failure(CloudErrors::kFailed);
    }
    file.close();
    if (!m_store.putFile(path, project.ownerId, blob)) {
        QFile::remove(blob);
        return CloudOutcome::failure(CloudErrors::kFailed);
    }
    m_store.tellProjectChanged(project.id, writerId);
    *stored = merged;
    return CloudOutcome::success();
}

bool CloudProjectDocuments::readStored(const QString& path, QByteArray* bytes)
{
    QString blob;
    qint64 size = 0;
    if (!m_store.file(path, &blob, &size))
        return false;
    QFile file(blob);
    // A blob that cannot be opened is a document that cannot be read.
    *bytes = file.open(QIODevice::ReadOnly) ? file.read(m_maxDocumentBytes + 1) : QByteArray();
    return true;
}

QStringList CloudProjectDocuments::peopleOf(qint64 projectId)
{
    QStringList names;
    for (const qint64 id : m_store.projectPeople(projectId)) {
        CloudUser user;
        if (m_store.user(id, &user))
            names.append(user.name);
    }
    return names;
}
