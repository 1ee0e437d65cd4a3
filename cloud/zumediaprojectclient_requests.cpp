// ZuMediaProjectClient: the request engine. Callers queue a request and
// block until the request thread has its reply; one request is on the wire
// at a time, behind the busy gate.
#include "cloud/zumediaprojectclient.h"

#include "cloud/zucloudprotocol.h"
#include "cloud/zucloudtrust.h"
#include "cloud/zureplywait.h"
#include "framework/imagepath.h"
#include "framework/qguivalue.h"
#include "framework/zueventthread.h"
#include "framework/zusettingsstore.h"
#include "framework/zuprogresshandler.h"
#include "media/zucryptor.h"

#include <QDataStream>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <chrono>

// Outside any namespace: the resource's init function lives in the global one.
static void initClientResources()
{
    // Registers the compiled-in resource by hand. When a resource sits in a static library, the
    // linker may otherwise drop its registration and its files can't be found.
    Q_INIT_RESOURCE(cloudresources);
}

namespace {

// Extra time a caller waits beyond the request's own time-out. It lets the request thread give up
// first, so its "no connection" outcome still reaches the caller.
constexpr int kBusyGraceMs = 1000;
constexpr int kLoopCheckMs = 10;
constexpr int kRequestCodes = 52;
constexpr char kRequestTableFile[] = "mpreq.bin";

// Milliseconds on the steady clock, so setting the system time doesn't move a deadline. The values
// have meaning only when compared with each other.
qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The request table, deciphered once per process: tags and templates.
struct RequestTable
{
    QStringList tags;
    QStringList templates;
};

// Built on first use. The static local makes concurrent first callers wait for one initialisation,
// and the result, even an empty table after a failure, stays for the life of the process.
const RequestTable& requestTable()
{
    static const RequestTable table = [] {
        initClientResources();
        RequestTable made;
        QFile file(imagePath(QLatin1String(kRequestTableFile)));
        if (!file.open(QIODevice::ReadOnly))
            return made;
        QDataStream stream(&file);
        ZuCryptor cryptor(false, true, ZuCryptor::requestTableKey());
        QStringList decoded;
        // The file holds tag and template in turn, so code 3 has its tag in entry 6 and its
        // template in entry 7. One unreadable entry discards the whole table, so a partial list
        // never reaches callers.
        for (int i = 0; i < 2 * kRequestCodes; ++i) {
            QByteArray entry;
            stream >> entry;
            if (stream.status() != QDataStream::Ok)
                return RequestTable();
            QByteArray plain = cryptor.decode(entry);
            // The text ends at the first zero byte; anything decoded after it is dropped.
            const int zero = plain.indexOf('\0');
            if (zero >= 0)
                plain.truncate(zero);
            decoded.append(QString::fromUtf8(plain));
        }
        for (int i = 0; i < kRequestCodes; ++i) {
            made.tags.append(decoded.at(2 * i));
            made.templates.append(decoded.at(2 * i + 1));
        }
        return made;
    }();
    return table;
}

} // namespace

// One queued request and its outcome. It has no parent; shared pointers held by the caller, the
// queue and the request thread own it, so a caller that gives up can leave while the request is
// still being sent.
class ZuMediaProjectClient::Request : public ZuObject
{
public:
    Request()
        : ZuObject(QStringLiteral("Request"), nullptr)
    {
    }

    QString tag;
    QByteArray body;
    QNetworkRequest networkRequest;
    bool reportServiceError = false;
    // The time-out when the request was made.
    int timeoutMs = 0;
    // The caller's transfer names, copied when it was queued; its status
    // names them even after its last progress.
    QString uploadName;
    QString downloadName;
    quint64 expectedDownloadSize = 0;
    // Its progress reached the end ("Ready."): later reports show nothing.
    bool progressEnded = false;
    // Written by the request thread, read by the caller; under the state mutex.
    QDomElement result;
    QDomElement success;
    QDomElement error;
    QByteArray replyBytes;
    // Set once an outcome, good or bad, has been stored. An aborted request gets failed without
    // done; a reply that yields no element gets both, so its error and bytes still reach the
    // caller.
    bool done = false;
    bool failed = false;
    // Set by a caller that stopped waiting. The request thread checks it before sending, so a
    // request given up while still queued is never posted.
    bool abandoned = false;
};

// A code outside the table, or a table that couldn't be read, gives an empty string rather than a
// failure; the same holds for the template.
QString ZuMediaProjectClient::requestTag(int code) const
{
    return requestTable().tags.value(code);
}

QString ZuMediaProjectClient::payloadTemplate(int code) const
{
    return requestTable().templates.value(code);
}

QString ZuMediaProjectClient::payload(int code, const QStringList& values) const
{
    return ZuCloudProtocol::fillTemplate(payloadTemplate(code), values);
}

QUrl ZuMediaProjectClient::requestUrl(const QString& tag) const
{
    return ZuCloudProtocol::requestUrl(m_baseAddress, m_servicePath, tag, m_port);
}

QNetworkRequest ZuMediaProjectClient::formRequest(const QString& tag) const
{
    QNetworkRequest request(requestUrl(tag));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("charset", "utf-8");
    request.setRawHeader("Accept-Charset", "utf-8");
    return request;
}

QDomElement ZuMediaProjectClient::call(int code, const QString& payload, bool reportServiceError)
{
    return postForm(requestTag(code), payload, reportServiceError);
}

// The tag is used twice: inside the envelope together with the session id, and in the address the
// form is posted to.
QDomElement ZuMediaProjectClient::postForm(const QString& tag, const QString& payload, bool reportServiceError)
{
    const QString envelope = ZuCloudProtocol::envelope(m_sessionId, tag, payload);
    return submitRequest(formRequest(tag), ZuCloudProtocol::formBody(envelope), nullptr, tag, reportServiceError);
}

// For a body the caller has already built. Service errors are not shown as messages here; the
// caller finds them through lastError().
QDomElement ZuMediaProjectClient::submitPreparedRequest(const QNetworkRequest& request, QIODevice* body,
                                                        const QString& tag)
{
    return submitRequest(request, QByteArray(), body, tag, false);
}

// Runs on the caller's thread: takes the busy gate, copies that thread's names and the settings
// into a request, queues it, sleeps until it ends, then files the outcome under the same thread. A
// null element means failure, time-out, abort or a gate that couldn't be taken.
QDomElement ZuMediaProjectClient::submitRequest(const QNetworkRequest& networkRequest, const QByteArray& body,
                                                QIODevice* device, const QString& tag, bool reportServiceError)
{
    // The names belong to this request alone, whether or not it is sent or
    // its progress shown (no handler yet, a storage transfer holding the
    // display): kept, they would name every later request of the thread,
    // the poll's included.
    const auto spendNames = [](ThreadState& state) {
        state.uploadName.clear();
        state.downloadName.clear();
    };
    startThreads();
    if (!waitUntilNotBusy()) {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        spendNames(threadState());
        return QDomElement();
    }
    auto request = std::make_shared<Request>();
    request->tag = tag;
    // The request keeps its own copy of a device's body: the caller's device
    // can be gone while the network layer still reads an abandoned request.
    request->body = device ? device->readAll() : body;
    request->networkRequest = networkRequest;
    request->networkRequest.setSslConfiguration(ZuCloudTrust::configuration());
    request->reportServiceError = reportServiceError;
    request->timeoutMs = m_timeoutMs;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        const ThreadState& state = m_threadStates[QThread::currentThreadId()];
        request->uploadName = state.uploadName;
        request->downloadName = state.downloadName;
        request->expectedDownloadSize = state.expectedDownloadSize;
    }
    {
        // The queue lock is released before the state lock is taken again. runAction() takes the
        // state lock while holding the queue lock, so nesting them the other way round here could
        // deadlock.
        std::lock_guard<std::recursive_mutex> lock(m_queueMutex);
        m_queue.append(request);
    }
    m_requestThread->wakeUp();
    waitForRequest(request);

    QDomElement result;
    QDomElement error;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        ThreadState& state = m_threadStates[QThread::currentThreadId()];
        spendNames(state);
        // Tested under the state mutex, so the request thread either has stored the complete
        // outcome or will find the request abandoned. Without done, the last reply is cleared so
        // that an earlier request's answer isn't taken for this one's.
        if (request->done) {
            result = request->result;
            error = request->error;
            state.lastReply = request->replyBytes;
            state.lastSuccess = request->success;
            state.lastError = request->error;
        } else {
            request->abandoned = true;
            state.lastReply.clear();
            state.lastSuccess = QDomElement();
            state.lastError = QDomElement();
        }
    }
    // Must come after the block above: setBusy(false) locks the state mutex itself, and that mutex
    // is not recursive.
    setBusy(false);
    if (reportServiceError && !error.isNull())
        reportMessage(ZuCloudProtocol::capServerText(error.text()), 1);
    return result;
}

// Checked inside the waits, so that callers don't sit out their full time-out once the client is
// stopping or the request thread has ended.
bool ZuMediaProjectClient::requestThreadRunning() const
{
    return !m_stopping && m_requestThread && m_requestThread->isActive();
}

// Takes the busy gate for the calling thread, or returns false on time-out or when no request
// thread runs. After true, the caller must release the gate with setBusy(false).
bool ZuMediaProjectClient::waitUntilNotBusy()
{
    std::unique_lock<std::mutex> lock(m_stateMutex);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timeoutMs + kBusyGraceMs);
    for (;;) {
        bool expected = false;
        // The exchange tests and sets in one step, so of several woken callers just one gets
        // through and the others wait again.
        if (m_busy.compare_exchange_strong(expected, true))
            break;
        if (!requestThreadRunning())
            return false;
        if (m_stateChanged.wait_until(lock, deadline) == std::cv_status::timeout) {
            // One last try, since the gate may have been freed just as the deadline passed.
            expected = false;
            if (!m_busy.compare_exchange_strong(expected, true))
                return false;
            break;
        }
    }
    lock.unlock();
    // m_busy is already true here; this call only brings the displayed value into line.
    setBusy(true);
    return true;
}

void ZuMediaProjectClient::setBusy(bool busy)
{
    if (!busy) {
        {
            // m_busy is atomic but is still cleared under the mutex. Otherwise a waiter could see
            // it set, miss the notification before falling asleep, and wait for its whole
            // deadline.
            std::lock_guard<std::mutex> lock(m_stateMutex);
            m_busy = false;
        }
        m_stateChanged.notify_all();
    }
    // The value belongs to the GUI thread; other threads have it mirrored there.
    if (QThread::currentThread() == thread()) {
        if (QGuiValue* value = valueById(kBusy))
            value->setValue(busy ? 1 : 0);
    } else {
        QMetaObject::invokeMethod(this, "mirrorBusy", Qt::QueuedConnection);
    }
}

// Reads m_busy when it runs, not when it was queued, so a late call shows the present state
// instead of an outdated one.
void ZuMediaProjectClient::mirrorBusy()
{
    if (QGuiValue* value = valueById(kBusy))
        value->setValue(m_busy ? 1 : 0);
}

qint64 ZuMediaProjectClient::progressStamp() const
{
    return m_progressStamp.load();
}

// Sleeps until the request is done or failed, its deadline passes or the request thread stops. It
// reports nothing itself; submitRequest() looks at the flags to see what happened.
void ZuMediaProjectClient::waitForRequest(const std::shared_ptr<Request>& request)
{
    std::unique_lock<std::mutex> lock(m_stateMutex);
    const qint64 start = nowMs();
    while (!request->done && !request->failed) {
        // Progress extends the deadline but doesn't wake this wait. With a time-out of 30000,
        // start 0 and progress at 20000, the first sleep ends at 31000, the loop then finds a
        // deadline of 51000 and sleeps on. qMax keeps a stamp from an earlier request from
        // shortening the time.
        const qint64 deadline = qMax(start, progressStamp()) + request->timeoutMs + kBusyGraceMs;
        const qint64 now = nowMs();
        if (now >= deadline || !requestThreadRunning())
            break;
        m_stateChanged.wait_for(lock, std::chrono::milliseconds(deadline - now));
    }
}

// Work function of both threads. The sync thread goes off to its own job; the request thread
// empties the queue, looking between requests whether it should stop.
void ZuMediaProjectClient::runAction(ZuEventThread* thread)
{
    if (thread == m_syncThread) {
        syncMediaFiles();
        return;
    }
    std::unique_lock<std::recursive_mutex> queueLock(m_queueMutex);
    while (!m_queue.isEmpty() && thread->isActive() && !m_stopping) {
        std::shared_ptr<Request> request = m_queue.takeFirst();
        {
            std::lock_guard<std::mutex> lock(m_stateMutex);
            if (request->done || request->failed || request->abandoned)
                continue;
        }
        // Not held during the transfer, so other threads can use the queue while a reply is
        // awaited.
        queueLock.unlock();
        // Cleared for each request, so an abort meant for the previous one can't end this one.
        m_abortRequested = false;
        m_current = request;
        QNetworkReply* reply = m_manager->post(request->networkRequest, request->body);
        readReply(request, reply);
        reply->deleteLater();
        // Both references go before the queue is locked again. If the caller has already left, the
        // request and its body are destroyed here, outside the lock.
        m_current.reset();
        request.reset();
        queueLock.lock();
    }
}

// Runs on the request thread: waits for the reply, turns it into an outcome, shows messages and
// status, and only then publishes the result and wakes the caller.
void ZuMediaProjectClient::readReply(const std::shared_ptr<Request>& request, QNetworkReply* reply)
{
    // Progress of every request moves the deadlines; texts only for named transfers.
    connect(reply, &QNetworkReply::downloadProgress, this, &ZuMediaProjectClient::serverProgress,
            Qt::DirectConnection);
    // Direct connections run the slot on the request thread. Queued ones would need the event loop
    // of the client's own thread, which may be blocked waiting for this very request, and the
    // deadlines would not move.
    connect(reply, &QNetworkReply::uploadProgress, this, &ZuMediaProjectClient::serverProgress,
            Qt::DirectConnection);
    const qint64 start = nowMs();
    const bool named = !request->uploadName.isEmpty() || !request->downloadName.isEmpty();
    ZuCloudProtocol::ReplyCheck outcome;
    bool aborted = false;
    // The check ends the wait by returning false on time-out, on a stopping thread or on an abort.
    // Only the abort sets the flag, so the code below can tell it from a missing reply.
    const bool finished = waitForReplyEnd(reply, kLoopCheckMs, [&] {
        if (nowMs() >= qMax(start, progressStamp()) + request->timeoutMs || !requestThreadRunning())
            return false;
        aborted = m_abortRequested;
        return !aborted;
    });
    if (aborted) {
        reply->abort();
        // Messages are emitted before the state mutex is taken, here and below. A directly
        // connected slot that called lastReply() would otherwise lock the same mutex twice.
        reportMessage(tr("Aborted."), 1);
        std::lock_guard<std::mutex> lock(m_stateMutex);
        request->failed = true;
        m_stateChanged.notify_all();
        return;
    }
    if (finished) {
        const QByteArray bytes = reply->readAll();
        outcome = ZuCloudProtocol::checkReply(bytes, reply->error() == QNetworkReply::NoError, reply->errorString(),
                                              m_serviceTag, request->tag, m_pollRunning, named);
        // The reply is checked as it arrived; only the copy for lastReply() is altered, so "a%2Bb"
        // is kept there as "a+b".
        QByteArray kept = bytes;
        kept.replace("%2B", "+");
        std::lock_guard<std::mutex> lock(m_stateMutex);
        request->replyBytes = kept;
    } else {
        outcome.message = tr("No reply from Server. Please make sure that you are connected to the Internet.");
        outcome.messageType = 0;
        outcome.status = tr("No connection!");
        outcome.countsError = true;
    }
    // Reset comes before counting: an outcome that asked for both would leave the count at 1.
    if (outcome.resetsErrors)
        m_errorCount = 0;
    if (outcome.countsError)
        countError();
    if (!outcome.status.isEmpty()) {
        // The names come from the request, not from the thread state: this is the request thread,
        // and the caller's names are filed under the caller's thread.
        const QString upload = request->uploadName;
        const QString download = request->downloadName;
        if (m_progressHandler && m_progressDisplay)
            m_progressHandler.load()->progress(0, transferStatus(upload, download, outcome.status));
    }
    if (!outcome.message.isEmpty())
        reportMessage(outcome.message, outcome.messageType);
    // All fields and done change under one lock, so a woken caller never sees half an outcome.
    std::lock_guard<std::mutex> lock(m_stateMutex);
    request->result = outcome.element;
    request->success = outcome.success;
    request->error = outcome.error;
    request->failed = outcome.element.isNull();
    request->done = true;
    m_stateChanged.notify_all();
}

void ZuMediaProjectClient::countError()
{
    ++m_errorCount;
}

void ZuMediaProjectClient::threadStarted(ZuEventThread* thread)
{
    if (thread != m_requestThread)
        return;
    // The system's CA store is read once, here rather than on the thread of
    // the first request.
    ZuCloudTrust::configuration();
    // Created here because a network manager must be used on the thread it was made on. It has no
    // parent, so threadFinished() has to delete it.
    auto* manager = new QNetworkAccessManager();
    connect(manager, &QNetworkAccessManager::sslErrors, this, &ZuMediaProjectClient::sslErrors,
            Qt::DirectConnection);
    m_manager = manager;
}

void ZuMediaProjectClient::threadFinished(ZuEventThread* thread)
{
    if (thread != m_requestThread)
        return;
    QNetworkAccessManager* manager = m_manager.data();
    // Cleared before the deletion, so networkManager() returns null rather than a manager that is
    // being destroyed.
    m_manager.clear();
    if (manager) {
        manager->disconnect();
        delete manager;
    }
}

// Must be directly connected: the errors have to be ignored while the signal is being emitted. Qt
// overlooks only those in the list passed on; others still end the connection.
void ZuMediaProjectClient::sslErrors(QNetworkReply* reply, QList<QSslError> errors)
{
    Q_UNUSED(errors);
    reply->ignoreSslErrors(ZuCloudTrust::toleratedErrors());
}

// Serves uploads and downloads alike. It moves the deadline, then shows progress if the transfer
// is named and the display is on and not in use by a poll.
void ZuMediaProjectClient::serverProgress(qlonglong done, qlonglong total)
{
    // Has to stay ahead of the early returns, so that unnamed requests also extend their time.
    m_progressStamp = nowMs();
    // Only the request thread calls this; the request on the wire is its own.
    const std::shared_ptr<Request> request = m_current;
    if (!request || request->progressEnded || (request->uploadName.isEmpty() && request->downloadName.isEmpty()))
        return;
    if (!m_progressDisplay || m_pollRunning)
        return;
    // Qt reports -1 when the size is unknown. The bar then stands at half: 300 bytes count as 300
    // of 600. With an expected download size of 1200 the same 300 bytes give a quarter.
    if (total == -1) {
        total = 2 * done;
        if (!request->downloadName.isEmpty() && request->expectedDownloadSize > 0)
            total = qlonglong(request->expectedDownloadSize);
    }
    ZuProgressHandler* handler = m_progressHandler;
    if (!handler || m_abortRequested)
        return;
    QString text;
    if (done == total) {
        text = tr("Ready.");
        request->progressEnded = true;
    } else if (!request->uploadName.isEmpty()) {
        text = ZuCloudProtocol::transferText(tr("Uploading "), request->uploadName);
    } else if (!request->downloadName.isEmpty()) {
        text = ZuCloudProtocol::transferText(tr("Downloading "), request->downloadName);
    } else {
        text = tr("Progress...");
    }
    // A transfer of 0 out of 0 counts as complete, which avoids dividing by zero.
    const double fraction = total == 0 ? 1.0 : double(done) / double(total);
    // True from the handler means the user wants to stop. abortRequest() only raises a flag; the
    // wait in readReply() notices it and aborts the reply. Later reports return early, so the
    // aborted text isn't overwritten.
    if (handler->progress(fraction, text)) {
        abortRequest();
        handler->progress(0, QStringLiteral("%1 aborted.").arg(text));
    }
}

void ZuMediaProjectClient::reportMessage(const QString& text, int type)
{
    emit newUserMessage(text, type);
}

// Returns whether saving worked. A failure is shown once per kind until a save of that kind
// succeeds, so repeated attempts don't flood the user with the same message.
bool ZuMediaProjectClient::saveSettings(QSettings& settings, SettingsKind kind)
{
    const int bit = 1 << int(kind);
    QString why;
    if (ZuSettingsStore::save(settings, &why)) {
        m_settingsFailuresShown &= ~bit;
        return true;
    }
    // fetch_or returns the mask as it was before. For a kind numbered 1 the bit is 2: the first
    // failure finds it clear and shows the message, the next finds it set and stays silent.
    if (m_settingsFailuresShown.fetch_or(bit) & bit)
        return false;
    QString what;
    switch (kind) {
    case SettingsKind::LogInChoices:
        what = tr("Log-in choices not saved: %1");
        break;
    case SettingsKind::LocalRoot:
        what = tr("Local projects folder not saved: %1");
        break;
    case SettingsKind::LocalCopyNote:
        what = tr("Local copy note not saved: %1");
        break;
    }
    // Queued: the window listens only once the client is made, and a
    // worker thread reaches the status line through the GUI thread.
    const QString text = what.arg(why);
    QMetaObject::invokeMethod(this, [this, text] { reportMessage(text, 1); }, Qt::QueuedConnection);
    return false;
}

// Uses the transfer names of the calling thread, so it must be called on the thread that set them.
// They are copied first, so no lock is held while the handler runs.
void ZuMediaProjectClient::showStatus(const QString& text)
{
    ZuProgressHandler* handler = m_progressHandler;
    if (!handler || !m_progressDisplay)
        return;
    const ThreadState state = threadStateCopy();
    handler->progress(0, transferStatus(state.uploadName, state.downloadName, text));
}

// The upload name wins if both are set. With upload name "a.mov" and status "No connection!" the
// text is built from "a.mov No connection!"; without names the status stands alone.
QString ZuMediaProjectClient::transferStatus(const QString& uploadName, const QString& downloadName,
                                             const QString& status)
{
    if (!uploadName.isEmpty())
        return ZuCloudProtocol::transferText(tr("Upload "), QStringLiteral("%1 %2").arg(uploadName, status));
    if (!downloadName.isEmpty())
        return ZuCloudProtocol::transferText(tr("Download "), QStringLiteral("%1 %2").arg(downloadName, status));
    return status;
}

// Takes no lock: the caller must hold the state mutex for as long as it uses the reference. The
// entry is created if the thread has none yet.
ZuMediaProjectClient::ThreadState& ZuMediaProjectClient::threadState()
{
    return m_threadStates[QThread::currentThreadId()];
}

// Locks by itself, so it must not be called with the state mutex held. A thread without an entry
// gets an empty state, and none is added.
ZuMediaProjectClient::ThreadState ZuMediaProjectClient::threadStateCopy() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_threadStates.value(QThread::currentThreadId());
}

// Answers for the calling thread's own last request, as do lastSuccess() and lastError(), so
// concurrent callers don't see each other's replies. Ask on the thread that made the request.
QByteArray ZuMediaProjectClient::lastReply() const
{
    return threadStateCopy().lastReply;
}

QDomElement ZuMediaProjectClient::lastSuccess() const
{
    return threadStateCopy().lastSuccess;
}

QDomElement ZuMediaProjectClient::lastError() const
{
    return threadStateCopy().lastError;
}

// Applies to the next request of the same thread and is then cleared, so it has to be set anew
// before each named transfer.
void ZuMediaProjectClient::setUploadName(const QString& name)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    threadState().uploadName = name;
}

void ZuMediaProjectClient::setDownloadName(const QString& name)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    threadState().downloadName = name;
}

// Matters when the server doesn't state the size of a named download. Unlike the names, it stays
// set for the thread until replaced.
void ZuMediaProjectClient::setExpectedDownloadSize(quint64 bytes)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    threadState().expectedDownloadSize = bytes;
}

quint64 ZuMediaProjectClient::expectedDownloadSize() const
{
    return threadStateCopy().expectedDownloadSize;
}

void ZuMediaProjectClient::setProgressDisplay(bool on)
{
    m_progressDisplay = on;
}

// May be called from another thread, as it only sets a flag; the request thread does the actual
// aborting.
void ZuMediaProjectClient::abortRequest()
{
    m_abortRequested = true;
}

void ZuMediaProjectClient::setServicePath(const QString& path)
{
    m_servicePath = path;
}

// Each request copies the value when it is made, so a change leaves those already queued or on the
// wire as they are.
void ZuMediaProjectClient::setTimeout(int ms)
{
    m_timeoutMs = ms;
}

void ZuMediaProjectClient::setProgressHandler(ZuProgressHandler* handler)
{
    m_progressHandler = handler;
}

ZuProgressHandler* ZuMediaProjectClient::progressHandler() const
{
    return m_progressHandler;
}

// Null until the request thread has started and again after it has finished.
QNetworkAccessManager* ZuMediaProjectClient::networkManager() const
{
    return m_manager.data();
}

int ZuMediaProjectClient::pollTimerId() const
{
    return m_pollTimerId;
}

int ZuMediaProjectClient::errorCount() const
{
    return m_errorCount;
}

bool ZuMediaProjectClient::isBusy() const
{
    return m_busy;
}
