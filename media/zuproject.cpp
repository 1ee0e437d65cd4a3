/*
 * Keeps a node tree's file path, document type and last write error, and moves the tree to disk as
 * document text, through a cryptor when one is given. Saving resolves the type, prints the tree
 * and hands the bytes to the write step, so the path must be set first. Building the DOM resolves
 * the type the same way, so either call can change what the other uses next.
 */
#include "media/zuproject.h"

#include "framework/zunodedocument.h"
#include "framework/zuutilities.h"
#include "media/zucryptor.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

const QString kProjectDefaultType = QStringLiteral("ZuDocument");
const QString kProjectDocumentName = QStringLiteral("Zu Project");

} // namespace

ZuProject::ZuProject(ZuObject* ownerObject)
    : ZuNode(QStringLiteral("ZuProject"), nullptr, ownerObject),
      m_document(kProjectDocumentName),
      m_documentType(kProjectDefaultType)
{
}

ZuProject::~ZuProject() = default;

void ZuProject::setFilePath(const QString& path)
{
    m_filePath = path;
}

QString ZuProject::filePath() const
{
    return m_filePath;
}

bool ZuProject::saveAs(const QString& path, const QString& documentType, ZuCryptor* cryptor)
{
    setFilePath(path);
    return save(documentType, cryptor);
}

bool ZuProject::save(const QString& documentType, ZuCryptor* cryptor)
{
    // The streaming writer prints what the document would print, without
    // building a DOM of the whole tree first.
    const QByteArray text = nodeDocumentText(this, resolveDocumentType(documentType));
    // With no text the file on disk stays untouched, and clearing the error keeps an earlier
    // failure's message from being taken for this one.
    if (text.isEmpty()) {
        m_writeError.clear();
        return false;
    }
    return writeFile(text, cryptor);
}

bool ZuProject::writeFile(const QByteArray& bytes, ZuCryptor* cryptor)
{
    m_writeError.clear();
    if (m_filePath.isEmpty())
        return false;
    const QString folder = QFileInfo(m_filePath).absolutePath();
    if (!ensureDirectory(folder)) {
        m_writeError = QCoreApplication::translate("ZuProject", "The folder %1 cannot be created.").arg(folder);
        return false;
    }
    return writeFileAtomically(m_filePath, cryptor ? cryptor->encode(bytes) : bytes, &m_writeError);
}

QString ZuProject::writeError() const
{
    return m_writeError;
}

QByteArray ZuProject::readFile(const QString& path, ZuCryptor* cryptor)
{
    QByteArray bytes;
    // A failed read returns before the cryptor runs, so callers see an empty array.
    if (!readRegularFile(path, kMaxNodeDocumentBytes, &bytes))
        return {};
    return cryptor ? cryptor->decode(bytes) : bytes;
}

QDomDocument ZuProject::createDocument(const QString& documentType)
{
    const QString type = resolveDocumentType(documentType);
    // Starting fresh under the same doctype name keeps a second call from adding another root; the
    // import copies the nodes because they belong to a different document.
    m_document = QDomDocument(m_document.doctype().name());
    const QDomDocument built = ZuNode::createDocument(type);
    m_document.appendChild(m_document.importNode(built.documentElement(), true));
    return m_document;
}

QDomDocument ZuProject::document()
{
    return m_document;
}

QString ZuProject::documentType() const
{
    return m_documentType;
}

// The default type never replaces a remembered one: after "A", asking for "ZuDocument" still gives
// "A", while an empty request resets to "ZuDocument".
QString ZuProject::resolveDocumentType(const QString& requested)
{
    if (requested == kProjectDefaultType && m_documentType != kProjectDefaultType)
        return m_documentType;
    m_documentType = requested.isEmpty() ? kProjectDefaultType : requested;
    return m_documentType;
}

// Discards the tree built so far; the next createDocument carries the name over.
void ZuProject::setDocumentName(const QString& name)
{
    m_document = QDomDocument(name);
}
