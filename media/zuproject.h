#pragma once

#include "framework/zunode.h"

#include <QByteArray>
#include <QDomDocument>
#include <QString>

class ZuCryptor;

// A node that knows the file it lives in: writes its tree as a node
// document, optionally through a cryptor, and reads a file back as bytes.
class ZuProject : public ZuNode
{
    Q_OBJECT

public:
    explicit ZuProject(ZuObject* ownerObject = nullptr);
    ~ZuProject() override;

    // File.
    virtual void setFilePath(const QString& path);
    QString filePath() const;
    // Stores the path, then saves.
    virtual bool saveAs(const QString& path, const QString& documentType, ZuCryptor* cryptor);
    // The node document as text with an indent of 1, written to the file path.
    virtual bool save(const QString& documentType, ZuCryptor* cryptor);
    // Encodes with the cryptor's own flags when one is given and replaces the
    // file atomically: a failed write (a full disk included) keeps the old file.
    virtual bool writeFile(const QByteArray& bytes, ZuCryptor* cryptor);
    // Why the last write failed, in the system's words where it gave one;
    // empty after a write that succeeded.
    QString writeError() const;
    // The whole file, decoded with the cryptor's own flags; empty when the
    // file is missing, unreadable or no regular file.
    static QByteArray readFile(const QString& path, ZuCryptor* cryptor);

    // Documents. "ZuDocument" stands for the project's own document type.
    QDomDocument createDocument(const QString& documentType) override;
    QDomDocument document() override;
    QString documentType() const;

protected:
    // The document type a request resolves to; it becomes the project's.
    QString resolveDocumentType(const QString& requested);
    // Replaces the own document by an empty one of that type name.
    void setDocumentName(const QString& name);

private:
    QDomDocument m_document;
    QString m_filePath;
    QString m_documentType;
    QString m_writeError;
};
