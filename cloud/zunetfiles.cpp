/*
 * Answers file calls either from the service's index or from the selected transferer. The flag
 * m_transfererHandlesFiles picks the side: when it is set, a call goes to the transferer, and
 * without one the result is empty or false; when it is clear, the path is sent through the client
 * and the reply is searched for "success" or "file" elements. Whole-file transfers go to the
 * transferer whatever the flag says, while contents held in memory pass through the client.
 */
#include "cloud/zunetfiles.h"

#include "cloud/inetfileinformer.h"
#include "cloud/zucloudprotocol.h"
#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetfiletransfer.h"

#include <QBuffer>
#include <QDomNodeList>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QRandomGenerator>

namespace {

constexpr int kFilesRequestRemoveFolder = 15;
constexpr int kFilesRequestFileSize = 38;
constexpr int kFilesRequestFileContent = 39;
constexpr int kFilesRequestDeleteFile = 40;
constexpr int kFilesRequestFolderSize = 41;
constexpr int kFilesRequestFileExists = 42;
constexpr int kFilesRequestTestPath = 43;
constexpr int kFilesRequestListFiles = 44;
constexpr int kFilesRequestListFolders = 45;
constexpr int kFilesRequestPutFile = 47;
constexpr int kFilesRequestMultipartEnvelope = 48;
constexpr char kFilesPathTemplate[] = "<path>%1</path>";
constexpr char kFilesUploadWord[] = "upload";
constexpr char kFilesSuccess[] = "success";
// 24 bytes make exactly 32 Base64 characters, since 24 divides by 3. With the 15 fixed characters
// the boundary is 47 long, within the 70 that multipart allows.
constexpr int kFilesBoundaryRandomBytes = 24;

// Decimal count of the first "success" element anywhere below; 0 otherwise.
qint64 firstSuccessNumber(const QDomElement& result)
{
    // The search takes in descendants at any depth, in document order, but not the element itself.
    const QDomNodeList found = result.elementsByTagName(QLatin1String(kFilesSuccess));
    if (found.isEmpty())
        return 0;
    bool ok = false;
    // Text that is no whole number, or too large for 64 bits, clears ok: " 1234 " gives 1234 after
    // the trim, "12.5" gives 0. Callers cannot tell a true zero from an unusable reply.
    const qint64 value = found.at(0).toElement().text().trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

// A reply without the element gives false, just like one that says false; readContent asks
// hasSuccess first to keep the two apart.
bool firstSuccessSaysTrue(const QDomElement& result)
{
    const QDomNodeList found = result.elementsByTagName(QLatin1String(kFilesSuccess));
    return !found.isEmpty() && found.at(0).toElement().text().contains(QLatin1String("true"), Qt::CaseInsensitive);
}

// Tests presence only, so an element holding "false" counts as well. It suits requests where the
// service's answer itself means the work was done.
bool hasSuccess(const QDomElement& result)
{
    return !result.elementsByTagName(QLatin1String(kFilesSuccess)).isEmpty();
}

// The bytes of a content reply: hexadecimal text of its first "success".
QByteArray contentOf(const QDomElement& result)
{
    // On an empty list at(0) gives a null node with empty text, so a refusal ends as empty bytes.
    // fromHex skips characters that are not hex digits: "48 69" gives "Hi".
    const QString hex = result.elementsByTagName(QLatin1String(kFilesSuccess)).at(0).toElement().text();
    return hex.isEmpty() ? QByteArray() : QByteArray::fromHex(hex.toLatin1());
}

// Keeps the order of the reply and any duplicates. Folder names arrive under the same tag, so
// listFolders uses this too.
QStringList fileNames(const QDomElement& result)
{
    QStringList names;
    const QDomNodeList found = result.elementsByTagName(QStringLiteral("file"));
    for (int i = 0; i < found.size(); ++i) {
        const QString name = found.at(i).toElement().text();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

} // namespace

// Passing a transferer here does not hand the file calls to it: the flag stays false until
// setTransferer or setTransfererHandlesFiles sets it.
ZuNetFiles::ZuNetFiles(ZuMediaProjectClient* client, ZuNetfileTransfer* transferer)
    : QObject(client)
    , m_client(client)
    , m_transferer(transferer)
{
}

// The transferer is not owned here and outlives this object unless its owner deletes it.
ZuNetFiles::~ZuNetFiles() = default;

QDomElement ZuNetFiles::indexRequest(int code, const QString& path)
{
    // The protocol's filler keeps markup out of the path.
    return m_client->call(code, ZuCloudProtocol::fillTemplate(QLatin1String(kFilesPathTemplate), {path}), false);
}

void ZuNetFiles::download(const QString& remote, const QString& local, INetFileInformer* informer)
{
    // A second read after the test could find null, because setTransferer may run in between.
    ZuNetfileTransfer* const transferer = m_transferer;
    if (!transferer) {
        if (informer)
            informer->fileTransferred(remote, local, false, tr("File transfer error: No cloud service!"));
        return;
    }
    transferer->get(remote, local, informer, m_client->progressHandler());
}

void ZuNetFiles::upload(const QString& remote, const QString& local, INetFileInformer* informer)
{
    ZuNetfileTransfer* const transferer = m_transferer;
    if (!transferer) {
        if (informer)
            informer->fileTransferred(remote, local, true, tr("File transfer error: No cloud service!"));
        return;
    }
    transferer->put(remote, local, informer, m_client->progressHandler());
}

QDomElement ZuNetFiles::contentRequest(const QString& path)
{
    const QDomElement result = indexRequest(kFilesRequestFileContent, path);
    // Runs whether the request succeeded or not, so a size set for this download does not outlast
    // it.
    m_client->setExpectedDownloadSize(0);
    return result;
}

// An empty result can mean an empty file or a failed read; readContent tells them apart.
QByteArray ZuNetFiles::downloadContent(const QString& path)
{
    return contentOf(contentRequest(path));
}

// The existence question is asked only after a refusal, so a successful read costs one request. An
// empty "success" is Read with empty bytes; on Missing and Failed the caller's bytes stay
// untouched.
ZuNetFiles::ContentRead ZuNetFiles::readContent(const QString& path, QByteArray* bytes)
{
    const QDomElement result = contentRequest(path);
    if (hasSuccess(result)) {
        *bytes = contentOf(result);
        return ContentRead::Read;
    }
    // A refusal may mean no file or a failure: the existence check tells.
    const QDomElement exists = indexRequest(kFilesRequestFileExists, path);
    // Missing needs an answer that arrived and does not say true. If this second request fails
    // too, or says the file exists, the result is Failed.
    return hasSuccess(exists) && !firstSuccessSaysTrue(exists) ? ContentRead::Missing : ContentRead::Failed;
}

bool ZuNetFiles::uploadContent(const QByteArray& content, const QString& remote, bool named)
{
    // Empty content is refused before anything is sent, so this call cannot create an empty remote
    // file.
    if (content.isEmpty()) {
        m_client->reportMessage(tr("Network file upload error: No content."), 0);
        return false;
    }
    // Set on each upload, empty when unnamed, so the name of an earlier upload does not linger. It
    // has to precede the submit inside multipartUpload.
    m_client->setUploadName(named ? QFileInfo(remote).fileName() : QString());
    return multipartUpload(content, kFilesRequestPutFile, m_client->payload(kFilesRequestPutFile, {remote}));
}

QByteArray ZuNetFiles::multipartBody(const QByteArray& envelope, const QByteArray& content, const QByteArray& boundary)
{
    QByteArray body;
    // The boundary occurs three times and the fixed text stays below 256 bytes, so the array need
    // not grow while large content is appended.
    body.reserve(envelope.size() + content.size() + 4 * boundary.size() + 256);
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"cova\"\r\n";
    body += "charset: utf-8\r\n";
    body += "Accept-Charset: utf-8\r\n\r\n";
    body += envelope;
    // The line break before a boundary belongs to the delimiter, not to the part, so content that
    // ends in a newline keeps it. The final boundary's trailing "--" closes the body.
    body += "\r\n--" + boundary + "\r\n";
    body += "Content-Type: application/octet-stream\r\n";
    body += "Content-Disposition: form-data; name=\"covafile\"; filename=\"covafile\"\r\n\r\n";
    body += content;
    body += "\r\n--" + boundary + "--\r\n";
    return body;
}

// Posts the envelope and the content as one request and waits for the reply. The envelope's three
// values go in with a single arg call, so a "%1" inside the payload stays as it is.
bool ZuNetFiles::multipartUpload(const QByteArray& content, int code, const QString& payload)
{
    // Fetched once, so the envelope and submitPreparedRequest carry the same tag.
    const QString tag = m_client->requestTag(code);
    QNetworkRequest request(m_client->requestUrl(QLatin1String(kFilesUploadWord)));
    QByteArray random(kFilesBoundaryRandomBytes, '\0');
    // The upper bound is excluded, so each byte lies between 0 and 255.
    for (char& c : random)
        c = char(QRandomGenerator::global()->bounded(256));
    // The content is not searched for the boundary; its randomness is what keeps the two from
    // colliding. The URL alphabet avoids "+" and "/".
    const QByteArray boundary = "boundary_.oOo._" + random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("multipart/form-data; boundary=\"" + boundary + '"'));
    // The template is filled as it is: the envelope part is not form-encoded.
    const QString envelope = m_client->payloadTemplate(kFilesRequestMultipartEnvelope)
                                 .arg(QString::number(m_client->sessionId()), tag, payload);
    // The buffer is a local, so it must serve its whole purpose before this function returns.
    QBuffer body;
    body.setData(multipartBody(envelope.toUtf8(), content, boundary));
    body.open(QIODevice::ReadOnly);
    const QDomElement result = m_client->submitPreparedRequest(request, &body, tag);
    if (hasSuccess(result))
        return true;
    m_client->reportMessage(tr("Network error: Upload failed."), 1);
    return false;
}

bool ZuNetFiles::deleteFile(const QString& path)
{
    ZuNetfileTransfer* const transferer = m_transferer;
    // With the flag set and no transferer this fails rather than falling back to the service. Only
    // the service branch reports a message.
    if (m_transfererHandlesFiles)
        return transferer && transferer->deleteFile(path);
    if (hasSuccess(indexRequest(kFilesRequestDeleteFile, path)))
        return true;
    m_client->reportMessage(tr("Network error: File %1 could not be deleted.").arg(QFileInfo(path).fileName()), 0);
    return false;
}

// No request of this class asks for a time, so unless a transferer handles the files the result is
// an invalid QDateTime.
QDateTime ZuNetFiles::fileTime(const QString& path)
{
    ZuNetfileTransfer* const transferer = m_transferer;
    if (m_transfererHandlesFiles && transferer)
        return transferer->fileTime(path);
    return QDateTime();
}

// forceService asks the index even while the transferer handles files. Zero covers an empty file,
// a missing transferer and an unusable reply alike.
qint64 ZuNetFiles::fileSize(const QString& path, bool forceService)
{
    ZuNetfileTransfer* const transferer = m_transferer;
    if (m_transfererHandlesFiles && !forceService)
        return transferer ? transferer->fileSize(path) : 0;
    return firstSuccessNumber(indexRequest(kFilesRequestFileSize, path));
}

QStringList ZuNetFiles::listFiles(const QString& folder)
{
    ZuNetfileTransfer* const transferer = m_transferer;
    if (m_transfererHandlesFiles)
        return transferer ? transferer->listFiles(folder) : QStringList();
    return fileNames(indexRequest(kFilesRequestListFiles, folder));
}

// False also covers a request that failed, so it is no proof that the file is absent.
bool ZuNetFiles::fileExists(const QString& path)
{
    ZuNetfileTransfer* const transferer = m_transferer;
    if (m_transfererHandlesFiles)
        return transferer && transferer->fileExists(path);
    return firstSuccessSaysTrue(indexRequest(kFilesRequestFileExists, path));
}

bool ZuNetFiles::removeFolder(const QString& path)
{
    ZuNetfileTransfer* const transferer = m_transferer;
    if (m_transfererHandlesFiles)
        return transferer && transferer->removeFolder(path);
    // Keeps a remove request without a folder name from reaching the service.
    if (path.isEmpty())
        return false;
    if (hasSuccess(indexRequest(kFilesRequestRemoveFolder, path)))
        return true;
    m_client->reportMessage(tr("Network error: Could not remove directory!"), 1);
    return false;
}

QStringList ZuNetFiles::listFolders(const QString& folder)
{
    ZuNetfileTransfer* const transferer = m_transferer;
    if (m_transfererHandlesFiles)
        return transferer ? transferer->listFolders(folder) : QStringList();
    return fileNames(indexRequest(kFilesRequestListFolders, folder));
}

bool ZuNetFiles::testPath(const QString& path)
{
    ZuNetfileTransfer* const transferer = m_transferer;
    if (m_transfererHandlesFiles)
        return transferer && transferer->testPath(path);
    return firstSuccessSaysTrue(indexRequest(kFilesRequestTestPath, path));
}

// Follows the same rules as fileSize, including the ambiguous zero.
qint64 ZuNetFiles::folderSize(const QString& folder, bool forceService)
{
    ZuNetfileTransfer* const transferer = m_transferer;
    if (m_transfererHandlesFiles && !forceService)
        return transferer ? transferer->folderSize(folder) : 0;
    return firstSuccessNumber(indexRequest(kFilesRequestFolderSize, folder));
}

void ZuNetFiles::cancelTransfers()
{
    if (ZuNetfileTransfer* const transferer = m_transferer)
        transferer->cancelAll();
}

void ZuNetFiles::stopTransfers()
{
    if (ZuNetfileTransfer* const transferer = m_transferer)
        transferer->stopAll();
}

bool ZuNetFiles::setTransferer(ZuNetfileTransfer* transferer)
{
    // isServerManaged is asked only at this moment, so setServerManaged has to be called before. A
    // null transferer sends the file calls back to the service. The previous transferer is not
    // deleted.
    m_transferer = transferer;
    m_transfererHandlesFiles = transferer && !transferer->isServerManaged();
    return true;
}

ZuNetfileTransfer* ZuNetFiles::transferer() const
{
    return m_transferer;
}

// Overrides the choice made by setTransferer and holds until the next call of that method, which
// works the flag out anew.
void ZuNetFiles::setTransfererHandlesFiles(bool handles)
{
    m_transfererHandlesFiles = handles;
}
