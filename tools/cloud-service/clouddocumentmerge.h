#pragma once

#include <QByteArray>
#include <QString>

// Merges a synchronised project document into the stored one by member:
// the syncing user's part comes from the upload, every other member's part
// from the stored document (the media project's own member merge, applied
// to the documents' elements). The documents are read as they are; nothing
// of the client's model runs here.
class CloudDocumentMerge
{
public:
    // Elements nested deeper are refused (the client reads no deeper either).
    static constexpr int kMaxElementDepth = 1024;

    // The merged document; false when the upload is no project document.
    // A stored document that cannot be read counts as none: the upload is
    // then kept as it is.
    static bool merge(const QByteArray& upload, const QByteArray& stored, const QString& userName,
                      QByteArray* merged);
};
