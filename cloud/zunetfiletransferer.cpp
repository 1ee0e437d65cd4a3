/*
 * Carries out file transfers one after another on a thread of its own. put and get append jobs
 * under m_queueMutex and wake the loop in run, which makes each job the current one and hands it
 * to runJob. That calls the download and upload hooks of a storage class, which can wait for
 * network replies through awaitReply or waitForReply. Aborts, stops and progress travel between
 * threads through flags, a counter and m_jobCondition, and informOnce limits a job's informer to
 * one call.
 */
#include "cloud/zunetfiletransferer.h"

#include "cloud/inetfileinformer.h"
#include "cloud/zumediaprojectclient.h"
#include "cloud/zutransferjob.h"
#include "cloud/zureplywait.h"
#include "framework/zuprogresshandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <chrono>

namespace {

constexpr char kTransferGet[] = "get";
constexpr char kTransferPut[] = "put";
constexpr char kTransferPutMulti[] = "putMulti";
constexpr char kTransferFlacSuffix[] = ".flac";
constexpr char kTransferWavSuffix[] = ".wav";
constexpr unsigned kTransferStopWaitMs = 2000;
// How often a reply wait looks at the abort and stop requests.
constexpr int kTransferCheckIntervalMs = 50;

} // namespace

ZuNetFileTransferer::ZuNetFileTransferer(QObject* owner, const QString& serviceName)
    : ZuEventThread(nullptr)
    , ZuNetfileTransfer(owner, serviceName)
{
    setObjectName(QStringLiteral("ZuNetFileTransferer"));
    startThread(QThread::IdlePriority);
}

ZuNetFileTransferer::~ZuNetFileTransferer()
{
    // The loop must have ended before the queue is cleared, since run takes jobs from it and
    // deletes them. Informers of jobs still queued hear nothing here; stopAll or cancelAll tells
    // them.
    stopThread(kTransferStopWaitMs);
    waitForLoopEnd();
    std::lock_guard<std::mutex> lock(m_queueMutex);
    qDeleteAll(m_queue);
    m_queue.clear();
}

// Null once the owner is destroyed or when it is of another class, so callers test the result.
ZuMediaProjectClient* ZuNetFileTransferer::client() const
{
    return qobject_cast<ZuMediaProjectClient*>(m_owner.data());
}

// Queueing.

void ZuNetFileTransferer::put(const QString& remote, const QString& local, INetFileInformer* informer,
                              ZuProgressHandler* progress)
{
    // Refusals are told at once, on the caller's thread.
    if (!mayAccess(remote)) {
        reportNoAccess(remote);
        if (informer)
            informer->fileTransferred(remote, local, true, tr("Sorry, no access to external buddies files!"));
        return;
    }
    // A file that does not exist has size 0 here, so it is queued like an empty one.
    const qint64 size = QFileInfo(local).size();
    QString kind = QLatin1String(kTransferPut);
    // A file of exactly m_maxFileSize still goes up in one piece; one byte more needs the
    // multipart kind.
    if (size > m_maxFileSize) {
        if (!m_multiPartAllowed) {
            const QString text = tr("Upload file error: File too large.");
            // There is no job yet, so reportError only passes the text to the client and the
            // informer is called separately.
            reportError(nullptr, text);
            if (informer)
                informer->fileTransferred(remote, local, true, text);
            return;
        }
        kind = QLatin1String(kTransferPutMulti);
    }
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // The queue owns the job until the loop takes it. It is deleted after its run, by
        // tellDropped or in the destructor.
        m_queue.append(new ZuTransferJob(kind, remote, local, informer, progress, size));
    }
    wakeUp();
}

void ZuNetFileTransferer::get(const QString& remote, const QString& local, INetFileInformer* informer,
                              ZuProgressHandler* progress)
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // Size 0 stands for a length not yet known; serverProgress then depends on the total the
        // server reports.
        m_queue.append(new ZuTransferJob(QLatin1String(kTransferGet), remote, local, informer, progress, 0));
    }
    wakeUp();
}

void ZuNetFileTransferer::abort()
{
    // Leaves the queue alone: the running job notices the flag at its next check, and the
    // following jobs still run.
    m_abortRequested = true;
}

void ZuNetFileTransferer::dropQueue()
{
    QList<ZuTransferJob*> dropped;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // Swapping under the lock means no job is both dropped and run. Informers are told after
        // the lock is released, so a callback may queue new transfers without blocking on the
        // mutex.
        dropped.swap(m_queue);
    }
    tellDropped(dropped);
}

void ZuNetFileTransferer::stopAll()
{
    dropQueue();
    // The running job ends at its next look at the flag; the wait has a
    // fixed end, whatever the network does.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kCancelWaitMs);
    std::unique_lock<std::mutex> lock(m_queueMutex);
    // The lock is held from this read until m_stopped is set. run clears m_current under the same
    // lock before deleting the job, so the pointer is valid here.
    ZuTransferJob* const stopped = m_current;
    if (!stopped)
        return;
    stopped->m_stopped = true;
    // The job may be deleted by the time this wakes, so its pointer is compared but not followed.
    // A newer current job also shows that the stopped one is over.
    m_jobCondition.wait_until(lock, deadline, [&] { return !isActive() || m_current != stopped; });
}

void ZuNetFileTransferer::cancelAll()
{
    dropQueue();

    // Waits for the running job; progress moves the deadline on.
    using Clock = std::chrono::steady_clock;
    const auto span = std::chrono::milliseconds(kCancelWaitMs);
    auto deadline = Clock::now() + span;
    // No flag is set on the running job, which may finish. A silent one is given up after one
    // span, while one that keeps reporting progress is waited for as long as it does.
    quint64 seen = m_progressCount;
    std::unique_lock<std::mutex> lock(m_queueMutex);
    while (isActive() && m_current && Clock::now() < deadline) {
        m_jobCondition.wait_until(lock, deadline);
        // Compared after a timeout as well, so progress whose notification found nobody waiting
        // still extends the deadline.
        if (m_progressCount != seen) {
            seen = m_progressCount;
            deadline = Clock::now() + span;
        }
    }
}

void ZuNetFileTransferer::tellDropped(const QList<ZuTransferJob*>& jobs)
{
    // After the swap this list alone holds the jobs. The informers are called on the thread that
    // cancelled or stopped.
    for (ZuTransferJob* job : jobs) {
        informOnce(job, tr("Transfer aborted."));
        delete job;
    }
}

// The loop.

void ZuNetFileTransferer::run()
{
    // Created here because a QNetworkAccessManager must be used on the thread it belongs to.
    auto* manager = new QNetworkAccessManager;
    m_manager = manager;
    // Direct, so the slot runs while the signal is being emitted; a queued call would come too
    // late for an override to accept the certificate.
    connect(manager, &QNetworkAccessManager::sslErrors, this, &ZuNetFileTransferer::sslErrors,
            Qt::DirectConnection);
    // The thread starts while a storage class is still being built: no
    // virtual call before the first wake-up, which only a built object sends.
    bool started = false;
    while (ZuEventThread::isActive()) {
        ZuEventThread::waitForWakeUp(kWaitForever);
        // The wait has no time limit and the thread may have been stopped meanwhile, so this is
        // asked again before any virtual call.
        if (!ZuEventThread::isActive())
            break;
        if (!started) {
            started = true;
            threadStarted();
        }
        std::unique_lock<std::mutex> lock(m_queueMutex);
        // One wake-up drains the whole queue, so several jobs queued before the loop wakes are all
        // served.
        while (!m_queue.isEmpty() && isActive()) {
            ZuTransferJob* job = m_queue.takeFirst();
            m_current = job;
            // Released during the transfer so that other threads can queue, stop or cancel.
            lock.unlock();
            runJob(job);
            lock.lock();
            m_current = nullptr;
            delete job;
            m_jobCondition.notify_all();
        }
    }
    // Deleted on its own thread. markLoopEnded comes last, since the destructor may go on from
    // waitForLoopEnd once it is called.
    delete manager;
    markLoopEnded();
}

void ZuNetFileTransferer::runJob(ZuTransferJob* job)
{
    if (!prepareTransfer(job)) {
        informOnce(job, tr("Transfer aborted."));
        return;
    }
    ZuMediaProjectClient* owner = client();
    if (owner)
        owner->setProgressDisplay(false);
    // Progress left over from the previous job must not extend this job's first deadline.
    m_progressSeen = false;
    bool moved = false;
    if (job->m_kind == QLatin1String(kTransferGet)) {
        moved = download(job);
        if (moved && flacConversion() && job->m_localFile.endsWith(QLatin1String(kTransferFlacSuffix), Qt::CaseInsensitive)) {
            // The file take.FLAC gets the target take.wav. The job takes over the path
            // convertFromFlac returns, so the informer hears of the converted file.
            QString target = job->m_localFile;
            target.remove(QLatin1String(kTransferFlacSuffix), Qt::CaseInsensitive);
            target += QLatin1String(kTransferWavSuffix);
            job->m_localFile = convertFromFlac(job->m_localFile, target);
        }
    } else if (job->m_kind == QLatin1String(kTransferPut)) {
        // Source and target are the same path, so the base version picks a .flac file of the same
        // base name beside it or leaves the path unchanged.
        if (flacConversion())
            job->m_localFile = convertToFlac(job->m_localFile, job->m_localFile);
        if (job->m_localFile.endsWith(QLatin1String(kTransferFlacSuffix), Qt::CaseInsensitive)
            && !job->m_remotePath.endsWith(QLatin1String(kTransferFlacSuffix), Qt::CaseInsensitive)) {
            // The remote name follows the local format: x/take.wav becomes x/take.flac. A path
            // with no dot, or with its only dot in front, stays as it is.
            const int dot = job->m_remotePath.lastIndexOf(QLatin1Char('.'));
            if (dot > 0)
                job->m_remotePath = job->m_remotePath.left(dot) + QLatin1String(kTransferFlacSuffix);
        }
        moved = upload(job);
    } else if (job->m_kind == QLatin1String(kTransferPutMulti)) {
        moved = uploadMultiPart(job);
    }
    // Whatever ended the job, its informer hears of it once.
    if (moved)
        informOnce(job, QString());
    else
        informOnce(job, tr("File transfer error: Server Communication error!"));
    if (owner)
        owner->setProgressDisplay(true);
    // An abort ends the job that ran (or this one, when it came between
    // jobs), not every later one.
    m_abortRequested = false;
}

void ZuNetFileTransferer::informOnce(ZuTransferJob* job, const QString& message)
{
    if (!job || job->m_informed)
        return;
    // Set before the callback, so a call that leads back here does not inform twice. The first
    // message wins: an error text from reportError stands and runJob's general one is dropped. An
    // empty message means success.
    job->m_informed = true;
    if (job->m_informer)
        job->m_informer->fileTransferred(job->m_remotePath, job->m_localFile, job->m_kind != QLatin1String(kTransferGet),
                                         message);
}

// Hooks of storage classes.

void ZuNetFileTransferer::sslErrors(QNetworkReply* reply, QList<QSslError> errors)
{
    // Accepting nothing here lets Qt fail the reply; an override can call ignoreSslErrors on it.
    Q_UNUSED(reply);
    Q_UNUSED(errors);
}

void ZuNetFileTransferer::serverProgress(qlonglong bytesDone, qlonglong bytesTotal)
{
    // Two signals for two readers: awaitReply clears the flag whenever it looks, so cancelAll, on
    // another thread, needs the counter.
    m_progressSeen = true;
    ++m_progressCount;
    m_jobCondition.notify_all();
    // Only the transfer thread sets the current job and reports progress.
    ZuTransferJob* job = m_current;
    if (!job)
        return;
    // A total of -1 means unknown, and the job's own size takes its place: 50 bytes of a 200-byte
    // upload give 0.25. A total of zero shows 0.0 instead of dividing by it.
    const qint64 total = bytesTotal == -1 ? job->m_size : bytesTotal;
    if (!job->m_progress || m_abortRequested)
        return;
    const QString label = job->m_kind == QLatin1String(kTransferGet) ? tr("Downloading ") : tr("Uploading ");
    const QString text = tr("%1").arg(QStringLiteral("%1 %2").arg(label, QFileInfo(job->m_localFile).fileName()));
    const double fraction = total > 0 ? double(bytesDone) / double(total) : 0.0;
    // A true from the handler asks to cancel and has the same effect as abort.
    if (job->m_progress->progress(fraction, text))
        m_abortRequested = true;
}

void ZuNetFileTransferer::threadStarted()
{
}

bool ZuNetFileTransferer::prepareTransfer(ZuTransferJob* job)
{
    Q_UNUSED(job);
    return true;
}

bool ZuNetFileTransferer::mayAccess(const QString& remote)
{
    if (isServerManaged())
        return true;
    ZuMediaProjectClient* owner = client();
    // Without a client or a logged-in user the answer is no. Were the zero test missing, a folder
    // name yielding 0 would match a client whose id is 0.
    return owner && owner->userId() != 0 && owner->userIdFromFolderName(remote) == owner->userId();
}

void ZuNetFileTransferer::reportNoAccess(const QString& remote)
{
    Q_UNUSED(remote);
    reportError(nullptr, tr("Sorry, no access to external buddies files!"));
}

bool ZuNetFileTransferer::download(ZuTransferJob* job)
{
    Q_UNUSED(job);
    // The base moves nothing; runJob turns this false into a communication error for the informer.
    return false;
}

bool ZuNetFileTransferer::upload(ZuTransferJob* job)
{
    Q_UNUSED(job);
    return false;
}

bool ZuNetFileTransferer::uploadMultiPart(ZuTransferJob* job)
{
    // A storage without a multipart form of its own sends large files through its plain upload.
    return upload(job);
}

QByteArray ZuNetFileTransferer::waitForReply(QNetworkReply* reply, ZuTransferJob* job)
{
    ReplyEnd end = ReplyEnd::Finished;
    const QByteArray data = awaitReply(reply, job, &end);
    // Reporting an error informs the job's informer and so settles the job. A hook that means to
    // try again calls awaitReply and judges the end itself.
    reportReplyEnd(job, end);
    return data;
}

QByteArray ZuNetFileTransferer::awaitReply(QNetworkReply* reply, ZuTransferJob* job, ReplyEnd* end)
{
    *end = ReplyEnd::Stopped;
    if (job) {
        job->m_waiting = true;
        // A job already marked failed gets no further replies: the new one is aborted and the end
        // stays Stopped. A hook that retries must clear the mark first.
        if (job->m_failed) {
            reply->abort();
            reply->deleteLater();
            return QByteArray();
        }
        // Marked failed in advance and cleared only by a reply without error, so every other way
        // out leaves the mark standing.
        job->m_failed = true;
    }
    // The wait looks at the deadline, the stop and the abort request at
    // every check; progress moves the deadline. Time this thread itself was
    // held up (a write to a busy disk, a machine under load) is no silence
    // of the storage: before it gives up, the wait takes in what arrived
    // meanwhile and looks at the progress again.
    ReplyEnd ending = ReplyEnd::Finished;
    QElapsedTimer clock;
    clock.start();
    qint64 deadline = m_replyTimeoutMs;
    const bool finished = waitForReplyEnd(reply, kTransferCheckIntervalMs, [&] {
        // exchange reads and clears in one step, so no progress is lost in between. With a timeout
        // of, say, 30000 ms, progress seen at 12000 moves the deadline to 42000.
        if (m_progressSeen.exchange(false))
            deadline = clock.elapsed() + m_replyTimeoutMs;
        // Finished means here that no reason to give up was found, not that the reply is complete.
        ending = stopState(job);
        if (ending == ReplyEnd::Finished && clock.elapsed() >= deadline) {
            QCoreApplication::processEvents();
            if (m_progressSeen.exchange(false))
                deadline = clock.elapsed() + m_replyTimeoutMs;
            else if (!reply->isFinished())
                ending = ReplyEnd::TimedOut;
        }
        return ending == ReplyEnd::Finished;
    });
    QByteArray data;
    if (finished) {
        // Read even on a network error, so the caller also gets the body of an error reply.
        // Without an HTTP status the attribute converts to 0.
        data = reply->readAll();
        m_lastNetworkError = int(reply->error());
        m_lastHttpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError) {
            ending = ReplyEnd::NetworkError;
        } else if (job) {
            job->m_waiting = false;
            job->m_failed = false;
        }
    } else {
        reply->abort();
    }
    // This function disposes of the reply on each path, so callers must not use it afterwards.
    reply->deleteLater();
    *end = ending;
    return data;
}

void ZuNetFileTransferer::reportReplyEnd(ZuTransferJob* job, ReplyEnd end, const QString& detail)
{
    const QString suffix = detail.isEmpty() ? QString() : QLatin1Char(' ') + detail;
    switch (end) {
    case ReplyEnd::NetworkError:
        reportError(job, tr("File transfer error: Server Communication error!") + suffix);
        break;
    case ReplyEnd::TimedOut:
        reportError(job, tr("File transfer error: No reply from Server!") + suffix);
        break;
    case ReplyEnd::Aborted:
        reportError(job, tr("Transfer aborted."));
        break;
    // Stopped stays silent: the thread or application is ending, or the job had already failed.
    case ReplyEnd::Finished:
    case ReplyEnd::Stopped:
        break;
    }
}

ZuNetFileTransferer::ReplyEnd ZuNetFileTransferer::stopState(ZuTransferJob* job) const
{
    // Tested before the thread's own end, so a job aborted during shutdown still counts as
    // aborted.
    if (m_abortRequested || (job && job->m_stopped))
        return ReplyEnd::Aborted;
    if (!isActive() || QCoreApplication::closingDown())
        return ReplyEnd::Stopped;
    return ReplyEnd::Finished;
}

ZuNetFileTransferer::ReplyEnd ZuNetFileTransferer::pauseBeforeRetry(ZuTransferJob* job, int ms)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Looked at before the time, so even a pause of 0 ms notices an abort.
        const ReplyEnd stop = stopState(job);
        if (stop != ReplyEnd::Finished)
            return stop;
        const qint64 left = ms - clock.elapsed();
        if (left <= 0)
            return ReplyEnd::Finished;
        // Short slices keep the pause responsive: 120 ms are slept as about 50, 50 and 20.
        QThread::msleep(unsigned(qMin<qint64>(left, kTransferCheckIntervalMs)));
    }
}

void ZuNetFileTransferer::showProgressText(ZuTransferJob* job, const QString& text)
{
    // The handler's answer is ignored, so showing a text cannot cancel the transfer.
    if (job && job->m_progress)
        job->m_progress->progress(0.0, text);
}

void ZuNetFileTransferer::reportError(ZuTransferJob* job, const QString& text)
{
    // Makes any later awaitReply for this job give up at once.
    if (job)
        job->m_failed = true;
    if (ZuMediaProjectClient* owner = client())
        owner->reportMessage(text, 1);
    showProgressText(job, text);
    // The informer last: its record can end the synchronisation, whose last
    // message must come after these texts.
    if (job)
        informOnce(job, text);
}

QString ZuNetFileTransferer::convertToFlac(const QString& source, const QString& target)
{
    // Source /a/take.wav with target /b/x.wav gives /b/take.flac. baseName ends at the first dot,
    // so take.1.wav also leads to take.flac.
    const QString candidate = QFileInfo(target).absolutePath() + QLatin1Char('/')
        + QFileInfo(source).baseName() + QLatin1String(kTransferFlacSuffix);
    if (QFile::exists(candidate))
        return candidate;
    // The bytes are copied as they are. QFile::copy does not overwrite, so an existing target
    // keeps its content.
    QFile::copy(source, target);
    return target;
}

QString ZuNetFileTransferer::convertFromFlac(const QString& source, const QString& target)
{
    // Equal paths need no copy, and the source is handed back.
    if (source == target)
        return source;
    QFile::copy(source, target);
    return target;
}
