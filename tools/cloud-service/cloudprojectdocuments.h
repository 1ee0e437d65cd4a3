#pragma once

#include "cloudrequest.h"

#include <QByteArray>
#include <QString>

class CloudStore;
struct CloudProject;

// Every write of a project's document: the writer's upload merged with the
// stored version by member (CloudDocumentMerge), read, merged and stored in
// the project's turn, so no write loses another member's part. Both the
// synchronisation and the plain file put come here.
class CloudProjectDocuments
{
public:
    // maxDocumentBytes bounds what one merge reads, of the upload and of
    // the stored version alike.
    CloudProjectDocuments(CloudStore& store, qint64 maxDocumentBytes);

    // Whether the path names the document of an existing project: in its
    // owner's folder, under the project's id and name.
    bool isDocument(const QString& path, CloudProject* project);
    // Merges the content with the stored document and stores the result,
    // which *stored receives; tells the project's other people. Refused:
    // content that is no project document, or larger than the limit.
    CloudOutcome write(qint64 writerId, const QString& path, const CloudProject& project, const QByteArray& content,
                       QByteArray* stored);

    qint64 maxDocumentBytes() const { return m_maxDocumentBytes; }

private:
    // The stored document: false when there is none; a larger one is read
    // only up to one byte beyond the limit (and so cannot be read whole).
    bool readStored(const QString& path, QByteArray* bytes);
    // Names of the project's owner and members.
    QStringList peopleOf(qint64 projectId);

    CloudStore& m_store;
    qint64 m_maxDocumentBytes = 0;
};
