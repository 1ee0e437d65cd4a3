/*
 * Answers the file and folder requests, each of which names a path first. install puts one entry
 * per request code into the handler table; that entry checks access, learns the path's owner and
 * only then calls the method for the request. The methods look paths up in the store, and folders
 * are worked out from the paths of the files below them. Project documents are set apart through
 * m_documents: they get no upload address, only the project's owner may delete them, and a put can
 * be routed through its write.
 */
#include "cloudfilehandlers.h"

#include "clouderrors.h"
#include "cloudpath.h"
#include "cloudprojectdocuments.h"
#include "cloudreply.h"
#include "cloudrequestcodes.h"
#include "cloudstore.h"

#include <QFile>
#include <QSet>

namespace {

using namespace CloudRequestCodes;

constexpr char kTrue[] = "true";
constexpr char kFalse[] = "false";

// Gives "a/" for both "a" and "a/", so cutting the prefix off a stored path leaves no leading
// slash.
QString folderPrefix(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

CloudFileHandlers::CloudFileHandlers(CloudStore& store, CloudProjectDocuments& documents, Grant grant,
                                     qint64 maxFileBytes, qint64 maxContentBytes)
    : m_store(store)
    , m_documents(documents)
    , m_grant(std::move(grant))
    , m_maxFileBytes(maxFileBytes)
    , m_maxContentBytes(maxContentBytes)
{
}

void CloudFileHandlers::install(QHash<int, CloudHandler>& handlers)
{
    using Member = CloudOutcome (CloudFileHandlers::*)(const CloudRequest&, const QString&, qint64);
    using Access = CloudStore::Access;
    // Every file request names a path first; the caller must reach it as
    // the request needs: reading, or writing and deleting.
    const auto add = [&](int code, Access access, Member member) {
        // A file is never stored under a folder's name.
        const bool writesFile = code == kPutFile || code == kUploadAddress;
        // The entry captures this, so the handler table must not be used after this object is
        // gone. Access and member are copied, as they are locals of install.
        handlers.insert(code, {true, [this, access, member, writesFile](const CloudRequest& request) {
                                   const QString path = request.values.value(0);
                                   qint64 owner = 0;
                                   // Runs before the folder-name check and the method, so a caller
                                   // without access gets kDenied whatever else is wrong with the
                                   // request. It also fills owner, the account whose space
                                   // spaceFor checks later.
                                   if (!m_store.reachable(request.userId, path, access, &owner))
                                       return CloudOutcome::failure(CloudErrors::kDenied);
                                   if (writesFile && CloudPath::namesFolder(path))
                                       return CloudOutcome::failure(CloudErrors::kBadValue);
                                   return (this->*member)(request, path, owner);
                               }});
    };
    add(kDownloadAddress, Access::Read, &CloudFileHandlers::downloadAddress);
    add(kUploadAddress, Access::Write, &CloudFileHandlers::uploadAddress);
    add(kFileSize, Access::Read, &CloudFileHandlers::fileSize);
    add(kFileContent, Access::Read, &CloudFileHandlers::fileContent);
    add(kDeleteFile, Access::Write, &CloudFileHandlers::deleteFile);
    add(kFolderSize, Access::Read, &CloudFileHandlers::folderSize);
    add(kFileExists, Access::Read, &CloudFileHandlers::fileExists);
    add(kTestPath, Access::Read, &CloudFileHandlers::testPath);
    add(kListFiles, Access::Read, &CloudFileHandlers::listFiles);
    add(kListFolders, Access::Read, &CloudFileHandlers::listFolders);
    add(kRemoveFolder, Access::Write, &CloudFileHandlers::removeFolder);
    add(kPutFile, Access::Write, &CloudFileHandlers::putFile);
}

CloudOutcome CloudFileHandlers::downloadAddress(const CloudRequest& request, const QString& path, qint64 owner)
{
    QString blob;
    qint64 size = 0;
    if (!m_store.file(path, &blob, &size))
        return CloudOutcome::failure(CloudErrors::kNotFound);
    // The flag tells the two kinds of grant apart: false here for a download, true in
    // uploadAddress. An empty address means that none was granted.
    const QString address = m_grant(request.userId, owner, path, false, size, request.sessionId);
    if (address.isEmpty())
        return CloudOutcome::failure(CloudErrors::kFailed);
    // Sent as the hex digits of its UTF-8 bytes, so the address needs no escaping in the reply:
    // "a/" travels as "612f".
    return CloudOutcome::success(CloudReply::element("url", QString::fromLatin1(address.toUtf8().toHex())));
}

CloudOutcome CloudFileHandlers::uploadAddress(const CloudRequest& request, const QString& path, qint64 owner)
{
    qint64 size = 0;
    // The client states the size in advance. Zero and exactly m_maxFileBytes are both accepted; a
    // negative size or text that is no decimal is not.
    if (!CloudRequest::decimal(request.values.value(1), &size) || size < 0 || size > m_maxFileBytes)
        return CloudOutcome::failure(CloudErrors::kBadValue);
    // Storage would take the document as sent, past the merge.
    CloudProject project;
    if (m_documents.isDocument(path, &project))
        return CloudOutcome::failure(CloudErrors::kDenied);
    // spaceFor returns null when the size fits and otherwise the error text to reply with. The
    // same size then goes into the grant.
    if (const char* error = m_store.spaceFor(owner, path, size))
        return CloudOutcome::failure(error);
    const QString address = m_grant(request.userId, owner, path, true, size, request.sessionId);
    if (address.isEmpty())
        return CloudOutcome::failure(CloudErrors::kFailed);
    return CloudOutcome::success(CloudReply::element("url", QString::fromLatin1(address.toUtf8().toHex())));
}

CloudOutcome CloudFileHandlers::fileSize(const CloudRequest& request, const QString& path, qint64 owner)
{
    QString blob;
    qint64 size = 0;
    // A missing file is answered with 0 and not with an error, so the client cannot tell it from
    // an empty one; fileExists can.
    if (!m_store.file(path, &blob, &size))
        size = 0;
    return CloudOutcome::success(CloudReply::escape(QString::number(size)));
}

CloudOutcome CloudFileHandlers::fileContent(const CloudRequest& request, const QString& path, qint64 owner)
{
    QString blob;
    qint64 size = 0;
    if (!m_store.file(path, &blob, &size))
        return CloudOutcome::failure(CloudErrors::kNotFound);
    // The whole file is held in memory and hex doubles its length, so 1000 bytes become 2000 in
    // the reply. The limit is therefore checked before the file is opened.
    if (size > m_maxContentBytes)
        return CloudOutcome::failure(CloudErrors::kBadValue);
    QFile file(blob);
    // The store knows the path but its blob cannot be opened, hence kFailed and not kNotFound.
    if (!file.open(QIODevice::ReadOnly))
        return CloudOutcome::failure(CloudErrors::kFailed);
    return CloudOutcome::success(file.readAll().toHex());
}

CloudOutcome CloudFileHandlers::deleteFile(const CloudRequest& request, const QString& path, qint64 owner)
{
    // Without the document a member's next write would be the first version.
    CloudProject project;
    // isDocument fills project, so it has to stand first in the condition. A member with write
    // access passes the check in install and is stopped here.
    if (m_documents.isDocument(path, &project) && request.userId != project.ownerId)
        return CloudOutcome::failure(CloudErrors::kDenied);
    if (!m_store.removeFile(path))
        return CloudOutcome::failure(CloudErrors::kNotFound);
    return CloudOutcome::success(kTrue);
}

CloudOutcome CloudFileHandlers::folderSize(const CloudRequest& request, const QString& path, qint64 owner)
{
    qint64 total = 0;
    // A path whose lookup fails adds nothing, and a folder with no files gives 0.
    for (const QString& stored : m_store.pathsBelow(path)) {
        QString blob;
        qint64 size = 0;
        if (m_store.file(stored, &blob, &size))
            total += size;
    }
    return CloudOutcome::success(QByteArray::number(total));
}

CloudOutcome CloudFileHandlers::fileExists(const CloudRequest& request, const QString& path, qint64 owner)
{
    QString blob;
    qint64 size = 0;
    return CloudOutcome::success(m_store.file(path, &blob, &size) ? kTrue : kFalse);
}

// Whether a file or a folder with files lies at the path.
CloudOutcome CloudFileHandlers::testPath(const CloudRequest& request, const QString& path, qint64 owner)
{
    QString blob;
    qint64 size = 0;
    const bool present = m_store.file(path, &blob, &size) || !m_store.pathsBelow(path).isEmpty();
    return CloudOutcome::success(present ? kTrue : kFalse);
}

QStringList CloudFileHandlers::namesBelow(const QString& folder, bool folders)
{
    // Needs pathsBelow to return full paths that begin with this prefix, because the cut below
    // goes by length alone.
    const QString prefix = folderPrefix(folder);
    QStringList names;
    QSet<QString> seen;
    for (const QString& path : m_store.pathsBelow(folder)) {
        const QString rest = path.mid(prefix.size());
        const int slash = rest.indexOf(QLatin1Char('/'));
        // A slash in the rest means the file lies deeper. For folder "p/a", the path "p/a/b/c.txt"
        // leaves "b/c.txt" and counts only for folders, as "b"; "p/a/d.txt" leaves "d.txt" and
        // counts only for files.
        if (folders != (slash >= 0))
            continue;
        const QString name = folders ? rest.left(slash) : rest;
        // Several files in one subfolder give the same name, which is listed once, at the place of
        // its first file.
        if (!seen.contains(name)) {
            seen.insert(name);
            names.append(name);
        }
    }
    return names;
}

CloudOutcome CloudFileHandlers::listFiles(const CloudRequest& request, const QString& path, qint64 owner)
{
    QByteArray inner;
    for (const QString& name : namesBelow(path, false))
        inner += CloudReply::element("file", name);
    return CloudOutcome::success(inner);
}

CloudOutcome CloudFileHandlers::listFolders(const CloudRequest& request, const QString& path, qint64 owner)
{
    QByteArray inner;
    // Folder names travel in "file" elements too; only the request tells the client which kind it
    // gets.
    for (const QString& name : namesBelow(path, true))
        inner += CloudReply::element("file", name);
    return CloudOutcome::success(inner);
}

CloudOutcome CloudFileHandlers::removeFolder(const CloudRequest& request, const QString& path, qint64 owner)
{
    m_store.removeBelow(path);
    return CloudOutcome::success(kTrue);
}

CloudOutcome CloudFileHandlers::putFile(const CloudRequest& request, const QString& path, qint64 owner)
{
    // Empty content is refused here, although uploadAddress accepts a size of 0.
    if (request.content.isEmpty() || request.content.size() > m_maxContentBytes)
        return CloudOutcome::failure(CloudErrors::kBadValue);
    CloudProject project;
    // With m_mergesDocumentPuts off, a document is stored below like an ordinary file, exactly as
    // sent.
    if (m_mergesDocumentPuts && m_documents.isDocument(path, &project)) {
        QByteArray stored;
        const CloudOutcome outcome = m_documents.write(request.userId, path, project, request.content, &stored);
        // Success is reduced to the plain "true" of a normal put, while a failure is passed on
        // with its own error text.
        return outcome.ok ? CloudOutcome::success(kTrue) : outcome;
    }
    if (const char* error = m_store.spaceFor(owner, path, request.content.size()))
        return CloudOutcome::failure(error);
    // The blob is written before the store records it, so the record never names a blob that is
    // still to be written. If recording fails, the blob is removed again, as nothing would refer
    // to it.
    const QString blob = m_store.newBlobPath();
    if (!CloudStore::writeBlob(blob, request.content))
        return CloudOutcome::failure(CloudErrors::kFailed);
    if (!m_store.putFile(path, owner, blob)) {
        QFile::remove(blob);
        return CloudOutcome::failure(CloudErrors::kFailed);
    }
    return CloudOutcome::success(kTrue);
}
