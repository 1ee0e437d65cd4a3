#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

// Merges a written project document into the stored one by member: the
// writer's part (the top-level tracks the writer owns) comes from the
// upload, every other current member's part from the stored document, the
// member folders first, as the media project's own member merge does it.
// On top of the model's rule: parts of users who are no longer members go;
// of another member's part the upload brings nothing but, where the stored
// document holds no part of that member yet, the member's new folder
// exactly as the client writes one (with the client's indentation); a
// top-level track of nobody is the project owner's in both documents, so it
// stays one; the project's identity is the service's record and its
// modification day the day of the write. The documents are streamed, never
// built as trees, so a merge costs memory in proportion to their size;
// nothing of the client's model runs here but its reader's nesting check.
class CloudDocumentMerge
{
public:
    // One of the project's people.
    struct Person
    {
        QString name;
        qint64 id = 0;
    };
    // The project as the service's records hold it.
    struct Project
    {
        qint64 id = 0;
        qint64 ownerId = 0;
        QString ownerName;
        QString name;
    };
    // Who writes which project, and when.
    struct Write
    {
        Project project;
        QString writer;
        // The owner and the members, the writer among them.
        QList<Person> people;
        // The day the write is stored on.
        QDate today;
    };

    // What was read of the stored document.
    enum class Stored { None, Whole, Salvaged };

    // The merged document; false when the upload is no project document
    // every client reads (or the result would not read back as one).
    // stored is null when there is none: the upload is then the first
    // version. A stored document that does not read as one is salvaged:
    // the top-level tracks read whole before its first fault count as
    // stored, and no part but the writer's is taken from the upload.
    static bool merge(const QByteArray& upload, const QByteArray* stored, const Write& write, QByteArray* merged,
                      Stored* read = nullptr);
    // Whether the text is a project document every client reads whole: a
    // plain XML text whose root holds one media project with its root
    // track "Root", nested within the node document reader's limits in
    // either form of its element tags.
    static bool isProjectDocument(const QByteArray& text);
};
