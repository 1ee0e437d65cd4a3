#include "cloud/zuawss3.h"

#include "cloud/zucloudtrust.h"
#include "cloud/zumediaprojectclient.h"
#include "cloud/zutransferjob.h"

#include <QDomNodeList>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QUrl>

namespace {

constexpr int kS3RequestDownloadAddress = 36;
constexpr int kS3RequestUploadAddress = 37;
constexpr int kS3RequestFileSize = 38;
constexpr int kS3TrafficDownload = 1;
constexpr int kS3TrafficUploadAndWebspace = 3;
constexpr unsigned kS3StopWaitMs = 2000;
// Unread download bytes the network layer holds at most; the rest waits
// on the socket, so memory stays flat in the file size.
constexpr qint64 kS3ReadBufferBytes = 1024 * 1024;
// A download moves to the file in blocks of this size, through one buffer:
// every read of the reply frees buffer space with a call to the network
// thread, and every block is one write.
constexpr int kS3WriteBlockBytes = 256 * 1024;
constexpr int kS3HttpOkFirst = 200;
constexpr int kS3HttpOkLast = 299;
constexpr char kS3StorageScheme[] = "https";

bool isSuccessStatus(int status)
{
    return status >= kS3HttpOkFirst && status <= kS3HttpOkLast;
}

// The service's own error text of the calling thread's last request.
QString refusalText(ZuMediaProjectClient* client, const QString& fallback)
{
    const QString text = client ? client->lastError().text() : QString();
    return text.isEmpty() ? fallback : text;
}

} // namespace

const char ZuAwsS3::kServiceName[] = "AWS";

ZuAwsS3::ZuAwsS3(QObject* owner)
    : ZuNetFileTransferer(owner, QLatin1String(kServiceName))
{
    setServerManaged(true);
    setMaxFileSize(kMaxFileSize);
}

ZuAwsS3::~ZuAwsS3()
{
    // The loop calls this class's overrides: it ends before they go.
    stopThread(kS3StopWaitMs);
    waitForLoopEnd();
}

QString ZuAwsS3::decodeAddress(const QString& hexText)
{
    QByteArray hex;
    for (const QChar c : hexText) {
        const ushort u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F'))
            hex.append(char(u));
    }
    QByteArray bytes = QByteArray::fromHex(hex);
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromUtf8(bytes);
}

qint64 ZuAwsS3::fileSize(const QString& remote)
{
    ZuMediaProjectClient* owner = client();
    if (!owner)
        return 0;
    const QDomElement result = owner->call(kS3RequestFileSize, owner->payload(kS3RequestFileSize, {remote}), false);
    const QDomNodeList found = result.elementsByTagName(QStringLiteral("success"));
    if (found.isEmpty())
        return 0;
    bool ok = false;
    const qint64 size = found.at(0).toElement().text().trimmed().toLongLong(&ok);
    return ok && size > 0 ? size : 0;
}

bool ZuAwsS3::download(ZuTransferJob* job)
{
    ZuMediaProjectClient* owner = client();
    if (!owner)
        return false;
    const qint64 size = fileSize(job->m_remotePath);
    if (size <= 0) {
        // Not a user message, but the informer still hears the job ended.
        informOnce(job, tr("File transfer error: No content!"));
        return false;
    }
    job->m_size = size;
    owner->setExpectedDownloadSize(quint64(size));
    owner->setDownloadName(QFileInfo(job->m_remotePath).fileName());
    const QDomElement result = owner->call(kS3RequestDownloadAddress,
                                           owner->payload(kS3RequestDownloadAddress, {job->m_remotePath}), true);
    const QDomElement success = result.firstChildElement(QStringLiteral("success"));
    if (success.isNull()) {
        owner->setExpectedDownloadSize(0);
        owner->setDownloadName(QString());
        informOnce(job, refusalText(owner, tr("Download error: server error (2)")));
        return false;
    }
    owner->setExpectedDownloadSize(0);
    const QUrl address(decodeAddress(success.firstChildElement(QStringLiteral("url")).text()));
    if (!address.isValid() || address.scheme() != QLatin1String(kS3StorageScheme) || address.host().isEmpty()) {
        owner->setDownloadName(QString());
        reportError(job, tr("Download error: server error (2)"));
        return false;
    }
    // Written beside the old file and put in its place only when whole.
    QSaveFile target(job->m_localFile);
    if (!target.open(QIODevice::WriteOnly)) {
        owner->setDownloadName(QString());
        reportError(job, tr("Download error: Can't open local file for write!"));
        return false;
    }

    serverProgress(0, size);
    QNetworkRequest request(address);
    request.setSslConfiguration(ZuCloudTrust::configuration());
    // Storage tolerates no TLS error: its certificate names its host.
    QNetworkReply* reply = manager()->get(request);
    reply->setReadBufferSize(kS3ReadBufferBytes);
    qint64 written = 0;
    bool writeFailed = false;
    const auto drain = [&](const char* bytes, qint64 count) {
        if (count <= 0 || writeFailed)
            return;
        written += count;
        writeFailed = written > size || target.write(bytes, count) != count;
    };
    QByteArray block(kS3WriteBlockBytes, Qt::Uninitialized);
    const QMetaObject::Connection reading = connect(
        reply, &QNetworkReply::readyRead, reply,
        [&] {
            // After a failed write the rest is still read (and dropped), so
            // the reply ends instead of waiting on a full buffer.
            while (reply->bytesAvailable() >= kS3WriteBlockBytes) {
                const qint64 got = reply->read(block.data(), kS3WriteBlockBytes);
                if (got <= 0)
                    break;
                drain(block.constData(), got);
            }
        },
        Qt::DirectConnection);
    connect(reply, &QNetworkReply::downloadProgress, this, &ZuNetFileTransferer::serverProgress,
            Qt::DirectConnection);
    const QByteArray rest = waitForReply(reply, job);
    disconnect(reading);
    owner->setDownloadName(QString());
    if (job->m_failed) {
        target.cancelWriting();
        return false;
    }
    drain(rest.constData(), rest.size());
    if (!isSuccessStatus(lastHttpStatus()) || (written != size && !writeFailed)) {
        target.cancelWriting();
        reportError(job, written == 0 ? tr("File transfer error: No content!")
                                      : tr("File transfer error: Server Communication error!"));
        return false;
    }
    if (writeFailed || !target.commit()) {
        target.cancelWriting();
        reportError(job, tr("Download error: Can't open local file for write!"));
        return false;
    }
    reportTraffic(kS3TrafficDownload, job->m_remotePath, size);
    return true;
}

bool ZuAwsS3::upload(ZuTransferJob* job)
{
    ZuMediaProjectClient* owner = client();
    if (!owner)
        return false;
    auto* source = new QFile(job->m_localFile);
    job->m_sourceFile = source;
    if (!source->open(QIODevice::ReadOnly)) {
        reportError(job, tr("Upload error: can't open local file for read!"));
        delete source;
        return false;
    }
    job->m_size = source->size();
    owner->setUploadName(QFileInfo(job->m_remotePath).fileName());
    const QDomElement result = owner->call(
        kS3RequestUploadAddress,
        owner->payload(kS3RequestUploadAddress, {job->m_remotePath, QString::number(job->m_size, 10)}), true);
    const QDomElement success = result.firstChildElement(QStringLiteral("success"));
    if (success.isNull()) {
        owner->setUploadName(QString());
        informOnce(job, refusalText(owner, tr("Upload error: server error (2)")));
        return false;
    }
    const QUrl address(decodeAddress(success.firstChildElement(QStringLiteral("url")).text()));
    if (!address.isValid() || address.scheme() != QLatin1String(kS3StorageScheme) || address.host().isEmpty()) {
        owner->setUploadName(QString());
        reportError(job, tr("Upload error: server error (2)"));
        return false;
    }

    QNetworkRequest request(address);
    request.setSslConfiguration(ZuCloudTrust::configuration());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream;charset=UTF-8"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, job->m_size);
    request.setRawHeader("Connection", "Keep-Alive");
    serverProgress(0, job->m_size);
    QNetworkReply* reply = manager()->put(request, source);
    // Qt may still read the body after an abort: the file goes with the reply,
    // not with the job.
    source->setParent(reply);
    job->m_sourceFile.clear();
    connect(reply, &QNetworkReply::uploadProgress, this, &ZuNetFileTransferer::serverProgress,
            Qt::DirectConnection);
    waitForReply(reply, job);
    owner->setUploadName(QString());
    // Counts only when the storage took the file.
    if (!job->m_failed && !isSuccessStatus(lastHttpStatus()))
        reportError(job, tr("File transfer error: Server Communication error!"));
    if (job->m_failed)
        return false;
    reportTraffic(kS3TrafficUploadAndWebspace, job->m_remotePath, job->m_size);
    return true;
}
