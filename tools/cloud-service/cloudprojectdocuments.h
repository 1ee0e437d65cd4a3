#pragma once

#include "cloudrequest.h"

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <functional>
#include <mutex>

class CloudStore;
struct CloudProject;

// Every write of a project's document: the writer's upload merged with the
// stored version by member (CloudDocumentMerge), read, merged and stored in
// the project's turn, so no write loses another member's part. Both the
// synchronisation and the plain file put come here. Merges of different
// projects run side by side, at most a few at a time.
class CloudProjectDocuments
{
public:
    // maxDocumentBytes bounds what one merge reads, of the upload and of
    // the stored version alike; maxMerges how many run at once; clock gives
    // seconds since 1970 (the system clock when empty).
    CloudProjectDocuments(CloudStore& store, qint64 maxDocumentBytes, int maxMerges,
                          std::function<qint64()> clock = {});

    // Whether the path names the document of an existing project: in its
    // owner's folder, under the project's id and name, with the client's
    // document suffix.
    bool isDocument(const QString& path, CloudProject* project);
    // Merges the content with the stored document and stores the result,
    // which *stored receives; tells the project's other people. Refused:
    // a writer who is none of the project's people, content that is no
    // project document or larger than the limit, and any write while the
    // stored document cannot be read from disk (it stays as it is).
    CloudOutcome write(qint64 writerId, const QString& path, const CloudProject& project, const QByteArray& content,
                       QByteArray* stored);

    qint64 maxDocumentBytes() const { return m_maxDocumentBytes; }

private:
    enum class Read { None, Read, Failed };
    // The stored document: None when there is none, Failed when its blob
    // cannot be opened or read; a larger one is read only up to one byte
    // beyond the limit (and so cannot be read as a document).
    Read readStored(const QString& path, QByteArray* bytes);
    CloudStore& m_store;
    qint64 m_maxDocumentBytes = 0;
    int m_maxMerges = 1;
    std::function<qint64()> m_clock;
    // Merges running now, at most m_maxMerges.
    std::mutex m_mergesMutex;
    std::condition_variable m_mergeEnded;
    int m_merges = 0;
};
