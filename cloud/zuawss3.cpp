#include "cloud/zuawss3.h"

#include "cloud/zucloudtrust.h"
#include "cloud/zumediaprojectclient.h"
#include "cloud/zutransferjob.h"
#include "framework/zusavefile.h"

#include <QDomNodeList>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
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
// every read that empties the reply frees buffer space with a call to the
// network thread, and every block is one write.
constexpr int kS3WriteBlockBytes = 256 * 1024;
// A storage address that is used up: what the network layer's own second
// send of a request gets after a connection broke.
constexpr int kS3HttpNotFound = 404;
constexpr int kS3HttpOkFirst = 200;
constexpr int kS3HttpOkLast = 299;
constexpr char kS3StorageScheme[] = "https";
// Tries of one transfer that the service or the network breaks off, and
// the pause before the next, longer each time.
constexpr int kS3Attempts = 3;
constexpr int kS3RetryPauseMs = 1000;
constexpr double kS3MiB = 1024.0 * 1024.0;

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
    owner->setDownloadName(QFileInfo(job->m_remotePath).fileName());
    // A body the service or the network breaks off is asked for again, with
    // an address of its own each time.
    const Attempt attempt = tryRepeatedly(job, size, [this, job, size] { return downloadOnce(job, size); });
    owner->setDownloadName(QString());
    if (attempt.outcome != Outcome::Done)
        return false;
    reportTraffic(kS3TrafficDownload, job->m_remotePath, size);
    return true;
}

ZuAwsS3::Attempt ZuAwsS3::downloadOnce(ZuTransferJob* job, qint64 size)
{
    ZuMediaProjectClient* owner = client();
    Attempt attempt;
    owner->setExpectedDownloadSize(quint64(size));
    const QDomElement result = owner->call(kS3RequestDownloadAddress,
                                           owner->payload(kS3RequestDownloadAddress, {job->m_remotePath}), true);
    owner->setExpectedDownloadSize(0);
    const QDomElement success = result.firstChildElement(QStringLiteral("success"));
    if (success.isNull()) {
        informOnce(job, refusalText(owner, tr("Download error: server error (2)")));
        return attempt;
    }
    const QUrl address(decodeAddress(success.firstChildElement(QStringLiteral("url")).text()));
    if (!address.isValid() || address.scheme() != QLatin1String(kS3StorageScheme) || address.host().isEmpty()) {
        reportError(job, tr("Download error: server error (2)"));
        return attempt;
    }
    // Written beside the old file and put in its place only when whole.
    ZuSaveFile target(job->m_localFile);
    if (!target.open()) {
        reportError(job, tr("Download error: Can't open local file for write! %1").arg(target.errorString()));
        return attempt;
    }

    job->m_failed = false;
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
        writeFailed = written > size || !target.write(bytes, count);
    };
    QByteArray block(kS3WriteBlockBytes, Qt::Uninitialized);
    qint64 filled = 0;
    const QMetaObject::Connection reading = connect(
        reply, &QNetworkReply::readyRead, reply,
        [&] {
            // The reply is read empty every time: the network thread hears
            // of freed buffer space only from a read that empties it, and
            // stops at the limit otherwise. A part block waits in ours.
            // After a failed write the rest is still read (and dropped), so
            // the reply ends instead of waiting on a full buffer.
            for (;;) {
                const qint64 got = reply->read(block.data() + filled, kS3WriteBlockBytes - filled);
                if (got <= 0)
                    break;
                filled += got;
                if (filled == kS3WriteBlockBytes) {
                    drain(block.constData(), filled);
                    filled = 0;
                }
            }
        },
        Qt::DirectConnection);
    connect(reply, &QNetworkReply::downloadProgress, this, &ZuNetFileTransferer::serverProgress,
            Qt::DirectConnection);
    const QByteArray rest = awaitReply(reply, job, &attempt.end);
    disconnect(reading);
    drain(block.constData(), filled);
    drain(rest.constData(), rest.size());
    attempt.moved = written;
    if (writeFailed && written <= size) {
        target.cancel();
        reportError(job, tr("Download error: Can't open local file for write! %1").arg(target.errorString()));
        return attempt;
    }
    if (settleUnfinished(job, &attempt)) {
        target.cancel();
        return attempt;
    }
    if (!isSuccessStatus(lastHttpStatus()) || written > size) {
        target.cancel();
        reportError(job, written == 0 ? tr("File transfer error: No content!")
                                      : tr("File transfer error: Server Communication error!"));
        return attempt;
    }
    if (written < size) {
        // The body ended early without an error of the network layer.
        target.cancel();
        attempt.end = ReplyEnd::NetworkError;
        attempt.outcome = Outcome::Broken;
        return attempt;
    }
    if (!target.commit()) {
        reportError(job, tr("Download error: Can't open local file for write! %1").arg(target.errorString()));
        return attempt;
    }
    attempt.outcome = Outcome::Done;
    return attempt;
}

bool ZuAwsS3::upload(ZuTransferJob* job)
{
    ZuMediaProjectClient* owner = client();
    if (!owner)
        return false;
    {
        QFile source(job->m_localFile);
        if (!source.open(QIODevice::ReadOnly)) {
            reportError(job, tr("Upload error: can't open local file for read!"));
            return false;
        }
        job->m_size = source.size();
    }
    owner->setUploadName(QFileInfo(job->m_remotePath).fileName());
    // A transfer the service or the network breaks off is sent again, with
    // an address of its own each time.
    const Attempt attempt = tryRepeatedly(job, job->m_size, [this, job] { return uploadOnce(job); });
    owner->setUploadName(QString());
    if (attempt.outcome != Outcome::Done)
        return false;
    // Counts only when the storage took the file.
    reportTraffic(kS3TrafficUploadAndWebspace, job->m_remotePath, job->m_size);
    return true;
}

ZuAwsS3::Attempt ZuAwsS3::uploadOnce(ZuTransferJob* job)
{
    ZuMediaProjectClient* owner = client();
    Attempt attempt;
    auto* source = new QFile(job->m_localFile);
    job->m_sourceFile = source;
    if (!source->open(QIODevice::ReadOnly) || source->size() != job->m_size) {
        reportError(job, tr("Upload error: can't open local file for read!"));
        delete source;
        return attempt;
    }
    const QDomElement result = owner->call(
        kS3RequestUploadAddress,
        owner->payload(kS3RequestUploadAddress, {job->m_remotePath, QString::number(job->m_size, 10)}), true);
    const QDomElement success = result.firstChildElement(QStringLiteral("success"));
    if (success.isNull()) {
        informOnce(job, refusalText(owner, tr("Upload error: server error (2)")));
        delete source;
        return attempt;
    }
    const QUrl address(decodeAddress(success.firstChildElement(QStringLiteral("url")).text()));
    if (!address.isValid() || address.scheme() != QLatin1String(kS3StorageScheme) || address.host().isEmpty()) {
        reportError(job, tr("Upload error: server error (2)"));
        delete source;
        return attempt;
    }

    job->m_failed = false;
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
    qint64 sent = 0;
    connect(reply, &QNetworkReply::uploadProgress, this, &ZuNetFileTransferer::serverProgress,
            Qt::DirectConnection);
    const QMetaObject::Connection counting = connect(
        reply, &QNetworkReply::uploadProgress, reply, [&sent](qint64 done, qint64) { sent = done; },
        Qt::DirectConnection);
    awaitReply(reply, job, &attempt.end);
    disconnect(counting);
    attempt.moved = sent;
    if (settleUnfinished(job, &attempt))
        return attempt;
    if (!isSuccessStatus(lastHttpStatus())) {
        reportError(job, tr("File transfer error: Server Communication error!"));
        return attempt;
    }
    attempt.outcome = Outcome::Done;
    return attempt;
}

ZuAwsS3::Attempt ZuAwsS3::tryRepeatedly(ZuTransferJob* job, qint64 size, const std::function<Attempt()>& once)
{
    Attempt attempt;
    for (int tries = 1;; ++tries) {
        attempt = once();
        if (attempt.outcome != Outcome::Broken)
            return attempt;
        const QString broke = whatBroke(job, attempt, size);
        if (tries == kS3Attempts) {
            reportReplyEnd(job, attempt.end, tr("(%1, tried %2 times)").arg(broke).arg(tries));
            return attempt;
        }
        qWarning("Storage transfer of %s; trying again", qUtf8Printable(broke));
        const ReplyEnd paused = pauseBeforeRetry(job, kS3RetryPauseMs * tries);
        if (paused != ReplyEnd::Finished) {
            reportReplyEnd(job, paused);
            attempt.outcome = Outcome::Failed;
            return attempt;
        }
    }
}

QString ZuAwsS3::whatBroke(ZuTransferJob* job, const Attempt& attempt, qint64 size) const
{
    const QString name = QFileInfo(job->m_remotePath).fileName();
    const QString moved = tr("%1 of %2 MiB").arg(double(attempt.moved) / kS3MiB, 0, 'f', 1)
                              .arg(double(size) / kS3MiB, 0, 'f', 1);
    const QString what = attempt.addressRefused ? tr("the storage took its address no more after %1").arg(moved)
        : attempt.end == ReplyEnd::TimedOut
        ? tr("nothing came for %1 s after %2").arg(double(replyTimeout()) / 1000.0).arg(moved)
        : tr("the connection broke off after %1").arg(moved);
    return tr("%1: %2").arg(name, what);
}

bool ZuAwsS3::settleUnfinished(ZuTransferJob* job, Attempt* attempt)
{
    switch (attempt->end) {
    case ReplyEnd::Aborted:
    case ReplyEnd::Stopped:
        reportReplyEnd(job, attempt->end);
        return true;
    case ReplyEnd::TimedOut:
        attempt->outcome = Outcome::Broken;
        return true;
    case ReplyEnd::NetworkError:
        classifyError(job, attempt);
        return true;
    case ReplyEnd::Finished:
        break;
    }
    return false;
}

void ZuAwsS3::classifyError(ZuTransferJob* job, Attempt* attempt)
{
    // A used-up address answers 404: the network layer sent the request
    // again after the connection broke, or an address came too late.
    attempt->addressRefused = lastHttpStatus() == kS3HttpNotFound;
    if (attempt->addressRefused || isTransient(lastNetworkError()))
        attempt->outcome = Outcome::Broken;
    else
        reportReplyEnd(job, attempt->end);
}

bool ZuAwsS3::isTransient(int networkError)
{
    switch (QNetworkReply::NetworkError(networkError)) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    default:
        return false;
    }
}
