#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Merges a written project document into the stored one by member: the
// writer's part comes from the upload, every other current member's part
// from the stored document (the media project's own member merge, applied
// to the documents' elements). On top of the model's rule: parts of users
// who are no longer members go; a member whose part the stored document
// does not hold yet keeps the one of the upload; a track of nobody is the
// writer's in both documents, so it stays one; the later modification day
// stays. The documents are read as they are; nothing of the client's model
// runs here.
class CloudDocumentMerge
{
public:
    // Elements nested deeper are refused (the client reads no deeper either).
    static const int kMaxElementDepth;

    // What was read of the stored document.
    enum class Stored { None, Whole, Salvaged };

    // The merged document; false when the upload is no project document
    // (or the result would not read back as one).
    // stored is null when there is none: the upload is then the first
    // version. A stored document that cannot be read is salvaged: the
    // top-level tracks read whole before its first fault count as stored,
    // and no part but the writer's is taken from the upload. members names
    // the project's owner and members, the writer among them.
    static bool merge(const QByteArray& upload, const QByteArray* stored, const QString& writer,
                      const QStringList& members, QByteArray* merged, Stored* read = nullptr);
};
