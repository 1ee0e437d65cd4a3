#include "cloud/zumediaprojectclient.h"

#include "cloud/imediaclipcopy.h"
#include "cloud/zuawss3.h"
#include "cloud/zucloudprotocol.h"
#include "cloud/zucloudtrust.h"
#include "cloud/zufilenamevalidator.h"
#include "cloud/zulocalpath.h"
#include "cloud/zumediaprojectbuddy.h"
#include "cloud/zunetchat.h"
#include "cloud/zunetfiles.h"
#include "cloud/zunetmessage.h"
#include "cloud/zunetmessages.h"
#include "cloud/zunetvalidator.h"
#include "cloud/zureplywait.h"
#include "framework/imagepath.h"
#include "framework/qguivalue.h"
#include "framework/zuapplicationbase.h"
#include "framework/zueventthread.h"
#include "framework/zusettingsstore.h"
#include "framework/zuutilities.h"
#include "framework/zunodedocument.h"
#include "media/zucryptor.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediatrack.h"
#include "media/zumediaprojectproperties.h"
#include "framework/zuprogresshandler.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>
#include <algorithm>
#include <chrono>

// Outside any namespace: the resource's init function lives in the global one.
static void initClientResources()
{
    Q_INIT_RESOURCE(cloudresources);
}

namespace {

constexpr int kBusyGraceMs = 1000;
constexpr int kLoopCheckMs = 10;
constexpr int kThreadEndWaitMs = 2000;
constexpr int kRequestCodes = 52;
constexpr int kMaxErrorCount = 10;
constexpr int kMaxUserMetaChars = 1000;
constexpr int kUserNameMaxLength = 40;
constexpr int kFileNameMaxLength = 2048;
constexpr int kProjectNameMaxLength = 260;
constexpr int kMinUserNameChars = 3;
constexpr int kMaxUserNameChars = 30;
constexpr int kMinPasswordChars = 4;
constexpr int kMaxPasswordChars = 30;
constexpr int kMinEmailChars = 6;
constexpr int kMaxEmailChars = 40;
constexpr quint64 kDefaultQuotaSeconds = 63072000;
constexpr quint64 kDefaultQuotaVolume = 20000000000ULL;
constexpr char kRequestTableFile[] = "mpreq.bin";
constexpr char kLocalRootKey[] = "mediaprojects/path";
constexpr char kProjectNameForbidden[] = "<>:|?*\\\"/&";
constexpr char kTextForbidden[] = "<>{}&@";
// Local cloud folder: "<root>/<user>/projects/<project>".
constexpr char kProjectsFolder[] = "/projects";
constexpr int kProjectFolderDepth = 3;
constexpr qint64 kMaxProjectFileBytes = 256 * 1024 * 1024;

// Request codes of this file.
constexpr int kRequestLocation = 0;
constexpr int kRequestLogout = 2;
constexpr int kRequestPoll = 6;
constexpr int kRequestSetPublic = 7;
constexpr int kRequestTraffic = 8;
constexpr int kRequestVendor = 9;
constexpr int kRequestSetVendor = 10;
constexpr int kRequestToken = 11;
constexpr int kRequestTextPair = 12;
constexpr int kRequestRegister = 14;
constexpr int kRequestUnregister = 16;
constexpr int kRequestLogin = 17;
constexpr int kRequestSetMeta = 18;
constexpr int kRequestMeta = 19;
constexpr int kRequestPeerAddress = 22;
constexpr int kRequestSetProjectMeta = 25;
constexpr int kRequestQuota = 49;
constexpr int kRequestProjectExists = 51;
constexpr int kRequestProjects = 4;
constexpr int kRequestCreateProject = 23;
constexpr int kRequestDeleteProject = 24;
constexpr int kRequestAddMember = 28;
constexpr int kRequestRemoveMember = 29;
constexpr int kTrafficWebspace = 2;

// Message types the poll acts on.
constexpr int kMessageOnline = 5;
constexpr int kMessageOffline = 6;
constexpr int kMessageProjectDirty = 7;
constexpr int kMessageProjectRemoved = 16;

const char* const kTrafficKinds[] = {"uptraffic", "downtraffic", "webspace", "upandweb"};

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
        for (int i = 0; i < 2 * kRequestCodes; ++i) {
            QByteArray entry;
            stream >> entry;
            if (stream.status() != QDataStream::Ok)
                return RequestTable();
            QByteArray plain = cryptor.decode(entry);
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

QString& projectSuffix()
{
    static QString suffix = QStringLiteral(".mediaprj");
    return suffix;
}

QString passwordDigest(const QString& password)
{
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex());
}

bool hasSuccessBelow(const QDomElement& element)
{
    return element.elementsByTagName(QStringLiteral("success")).size() > 0;
}

// Wait cursor while a GUI application runs on this thread.
class WaitCursor
{
public:
    WaitCursor()
        : m_active(qobject_cast<QApplication*>(QCoreApplication::instance())
                   && QThread::currentThread() == QCoreApplication::instance()->thread())
    {
        if (m_active)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor() { restore(); }
    void restore()
    {
        if (m_active)
            QApplication::restoreOverrideCursor();
        m_active = false;
    }

private:
    bool m_active;
};

void processPendingNonInput()
{
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The clip suffixes and "flac", each with a leading ".".
QStringList mediaSuffixes()
{
    QStringList suffixes = ZuMediaClip::supportedSuffixes();
    suffixes.append(QStringLiteral("flac"));
    for (QString& suffix : suffixes) {
        if (!suffix.startsWith(QLatin1Char('.')))
            suffix.prepend(QLatin1Char('.'));
    }
    return suffixes;
}

QString firstMediaSuffix(const QString& name, const QStringList& suffixes)
{
    for (const QString& suffix : suffixes) {
        if (name.endsWith(suffix))
            return suffix;
    }
    return QString();
}

// Fills a quota record from a "quota" element and marks it loaded.
void readQuota(const QDomElement& q, ZuMediaProjectBuddy::Quota& quota)
{
    auto number = [&q](const char* name) { return ZuCloudProtocol::numberOf(q, QLatin1String(name)); };
    const qint64 storage = number("storage");
    quota.storage = storage < 0 ? 0 : quint64(storage);
    quota.remainStorage = quint64(number("remainstorage"));
    const qint64 seconds = number("seconds");
    if (seconds < 0) {
        quota.seconds = quota.remainSeconds = kDefaultQuotaSeconds;
        quota.secondsGiven = false;
    } else {
        quota.seconds = quint64(seconds);
        quota.remainSeconds = quint64(number("remainseconds"));
        quota.secondsGiven = true;
    }
    const qint64 upstream = number("upstream");
    if (upstream < 0) {
        quota.upstream = quota.remainUpstream = kDefaultQuotaVolume;
    } else {
        quota.upstream = quint64(upstream);
        quota.remainUpstream = quint64(number("remainupstream"));
    }
    const qint64 downstream = number("downstream");
    if (downstream < 0) {
        quota.downstream = quota.remainDownstream = kDefaultQuotaVolume;
    } else {
        quota.downstream = quint64(downstream);
        quota.remainDownstream = quint64(number("remaindownstream"));
    }
    quota.loaded = true;
}

} // namespace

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
    QIODevice* device = nullptr;
    bool reportServiceError = false;
    // The time-out when the request was made.
    int timeoutMs = 0;
    // The caller's transfer names, copied when it was queued.
    QString uploadName;
    QString downloadName;
    quint64 expectedDownloadSize = 0;
    // Written by the request thread, read by the caller; under the state mutex.
    QDomElement result;
    QDomElement success;
    QDomElement error;
    QByteArray replyBytes;
    bool done = false;
    bool failed = false;
    bool abandoned = false;
};

ZuMediaProjectClient::ZuMediaProjectClient(ZuNode* owner, const QStringList& serverAddresses, int port,
                                           const QString& serviceTag)
    : ZuNode(QStringLiteral("ZuMediaProjectClient"), owner)
    , ZuValueContainer(this)
    , m_serverAddresses(serverAddresses)
    , m_serviceTag(serviceTag)
    , m_port(port)
{
    setObjectName(QStringLiteral("ZuMediaProjectClient"));
    if (!m_serverAddresses.isEmpty())
        m_baseAddress = m_serverAddresses.first();
    m_cryptor = std::make_unique<ZuCryptor>(false, true, ZuCryptor::requestTableKey());

    m_userNameValidator = new ZuNetValidator(this);
    m_userNameValidator->setLowerCase(true);
    m_userNameValidator->addForbiddenCharacters(QStringLiteral(" "));
    m_userNameValidator->setMaxLength(kUserNameMaxLength);
    m_fileNameValidator = new ZuFileNameValidator(this);
    m_fileNameValidator->setMaxLength(kFileNameMaxLength);
    m_projectNameValidator = new ZuNetValidator(this);
    m_projectNameValidator->setForbiddenCharacters(QString::fromLatin1(kProjectNameForbidden));
    m_projectNameValidator->setMaxLength(kProjectNameMaxLength);
    for (const QChar c : QString::fromLatin1(kProjectNameForbidden)) {
        if (!m_userNameValidator->forbiddenCharacters().contains(c))
            m_userNameValidator->addForbiddenCharacters(QString(c));
    }
    m_textValidator = new ZuNetValidator(this);
    m_textValidator->setForbiddenCharacters(QString::fromLatin1(kTextForbidden));

    const struct
    {
        const char* name;
        int id;
    } values[] = {
        {"CreateProject", kCreateProject}, {"DeleteProject", kDeleteProject},
        {"DownloadProject", kDownloadProject}, {"UploadProject", kUploadProject},
        {"SaveProject", kSaveProject}, {"LoadProject", kLoadProject},
        {"LocalCloudProject", kLocalCloudProject}, {"BuddyState", kBuddyState},
        {"ChatBuddies", kChatBuddies}, {"SearchBuddies", kSearchBuddies},
        {"VideoBuddies", kVideoBuddies}, {"AudioBuddies", kAudioBuddies},
        {"CallBuddy", kCallBuddy}, {"CamBuddies", kCamBuddies},
        {"VConBuddies", kVConBuddies}, {"InviteBuddy", kInviteBuddy},
        {"Buddies", kBuddies}, {"Me", kMe},
        {"Login", kLogin}, {"Logout", kLogout},
        {"ForgetUserPassword", kForgetUserPassword}, {"CreateUser", kCreateUser},
        {"DeleteUser", kDeleteUser}, {"Busy", kBusy},
        {"ProjectRemoveBuddy", kProjectRemoveBuddy},
    };
    for (const auto& value : values)
        addValue(QLatin1String(value.name), value.id, 0, true, false);
    for (int id : {kLogin, kLogout, kCreateUser, kDeleteUser})
        valueById(id)->setEnabled(false);

    std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
    m_localRoot = settings->value(QLatin1String(kLocalRootKey)).toString();
    if (m_localRoot.isEmpty()) {
        QString product = QString::fromStdString(ZuApplicationBase::productNameString());
        if (product.isEmpty())
            product = QCoreApplication::applicationName();
        m_localRoot = documentsPath() + QLatin1Char('/') + product;
        settings->setValue(QLatin1String(kLocalRootKey), m_localRoot);
        ZuSettingsStore::save(*settings);
    }
    ensureDirectory(m_localRoot);

    auto* storage = new ZuAwsS3(this);
    addStorageService(storage);
    m_files = new ZuNetFiles(this, storage);
    m_messages = new ZuNetMessages(this);

    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    if (!handler) {
        handler = new ZuMediaProjectHandler(this, this);
        // The client that made the shared handler takes it along when it goes.
        handler->setParent(this);
    }
    // The handler reports project changes once it has the signal.
    if (handler->metaObject()->indexOfSignal("projectChanged(ZuMediaProject*)") >= 0)
        connect(handler, SIGNAL(projectChanged(ZuMediaProject*)), this, SLOT(projectChanged(ZuMediaProject*)));
    connect(this, &ZuMediaProjectClient::mediaFileReceived, this, &ZuMediaProjectClient::mediaFileDownloaded,
            Qt::QueuedConnection);

    m_requestThread = new ZuEventThread(this);
    m_requestThread->startThread(QThread::HighPriority);
    m_syncThread = new ZuEventThread(this);
    m_syncThread->startThread(QThread::IdlePriority);

    m_pollTimerId = startTimer(kPollIntervalMs, Qt::CoarseTimer);
}

ZuMediaProjectClient::~ZuMediaProjectClient()
{
    killTimer(m_pollTimerId);
    logout();
    // The store's thread sends its last copies through the engine: it ends first.
    delete m_messages;
    m_messages = nullptr;
    m_abortRequested = true;
    {
        // Waiters see the stop at once, not at their deadline.
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_stopping = true;
    }
    m_stateChanged.notify_all();
    // The synchronisation ends before the transfer objects it uses go; its
    // requests fail at once now. Waking the ended loop takes the mutex its
    // last act took, which orders that act before what follows.
    m_syncThread->stopThread(kThreadEndWaitMs);
    m_syncThread->wait();
    m_syncThread->wakeUp();
    // Transfer threads end next.
    m_files->setTransferer(nullptr);
    for (ZuNetfileTransfer* service : qAsConst(m_storageServices))
        delete service;
    m_storageServices.clear();
    m_requestThread->stopThread(kThreadEndWaitMs);
    setBusy(false);
    // Both loops end before either pointer changes: each thread's last
    // calls compare themselves with both. The synchronisation's state and
    // the file service go only after its loop has ended.
    delete m_requestThread;
    delete m_syncThread;
    m_requestThread = nullptr;
    m_syncThread = nullptr;
    resetSyncState();
    releaseRetiredProjects();
    if (m_pendingProject)
        m_pendingProject->release();
    m_pendingProject = nullptr;
    delete m_files;
    m_files = nullptr;
    clearLocalProjectRecords();
    clearUsers();
    m_cryptor.reset();
}

// Engine.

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

QDomElement ZuMediaProjectClient::postForm(const QString& tag, const QString& payload, bool reportServiceError)
{
    const QString envelope = ZuCloudProtocol::envelope(m_sessionId, tag, payload);
    return submitRequest(formRequest(tag), ZuCloudProtocol::formBody(envelope), nullptr, tag, reportServiceError);
}

QDomElement ZuMediaProjectClient::submitPreparedRequest(const QNetworkRequest& request, QIODevice* body,
                                                        const QString& tag)
{
    return submitRequest(request, QByteArray(), body, tag, false);
}

QDomElement ZuMediaProjectClient::submitRequest(const QNetworkRequest& networkRequest, const QByteArray& body,
                                                QIODevice* device, const QString& tag, bool reportServiceError)
{
    if (!waitUntilNotBusy())
        return QDomElement();
    auto request = std::make_shared<Request>();
    request->tag = tag;
    request->body = body;
    request->device = device;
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
        if (request->done) {
            result = request->result;
            error = request->error;
            state.lastReply = request->replyBytes;
            state.lastSuccess = request->success;
            state.lastError = request->error;
            // A finished transfer's names are spent.
            if (request->uploadName.isEmpty())
                state.uploadName.clear();
            if (request->downloadName.isEmpty())
                state.downloadName.clear();
        } else {
            request->abandoned = true;
            state.lastReply.clear();
            state.lastSuccess = QDomElement();
            state.lastError = QDomElement();
        }
    }
    setBusy(false);
    if (reportServiceError && !error.isNull())
        reportMessage(ZuCloudProtocol::capServerText(error.text()), 1);
    return result;
}

bool ZuMediaProjectClient::requestThreadRunning() const
{
    return !m_stopping && m_requestThread && m_requestThread->isActive();
}

bool ZuMediaProjectClient::waitUntilNotBusy()
{
    std::unique_lock<std::mutex> lock(m_stateMutex);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timeoutMs + kBusyGraceMs);
    for (;;) {
        bool expected = false;
        if (m_busy.compare_exchange_strong(expected, true))
            break;
        if (!requestThreadRunning())
            return false;
        if (m_stateChanged.wait_until(lock, deadline) == std::cv_status::timeout) {
            expected = false;
            if (!m_busy.compare_exchange_strong(expected, true))
                return false;
            break;
        }
    }
    lock.unlock();
    setBusy(true);
    return true;
}

void ZuMediaProjectClient::setBusy(bool busy)
{
    if (!busy) {
        {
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

void ZuMediaProjectClient::mirrorBusy()
{
    if (QGuiValue* value = valueById(kBusy))
        value->setValue(m_busy ? 1 : 0);
}

qint64 ZuMediaProjectClient::progressStamp() const
{
    return m_progressStamp.load();
}

void ZuMediaProjectClient::waitForRequest(const std::shared_ptr<Request>& request)
{
    std::unique_lock<std::mutex> lock(m_stateMutex);
    const qint64 start = nowMs();
    while (!request->done && !request->failed) {
        const qint64 deadline = qMax(start, progressStamp()) + request->timeoutMs + kBusyGraceMs;
        const qint64 now = nowMs();
        if (now >= deadline || !requestThreadRunning())
            break;
        m_stateChanged.wait_for(lock, std::chrono::milliseconds(deadline - now));
    }
}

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
        queueLock.unlock();
        m_abortRequested = false;
        m_current = request;
        QNetworkReply* reply = request->device ? m_manager->post(request->networkRequest, request->device)
                                               : m_manager->post(request->networkRequest, request->body);
        readReply(request, reply);
        reply->deleteLater();
        m_current.reset();
        request.reset();
        queueLock.lock();
    }
}

void ZuMediaProjectClient::readReply(const std::shared_ptr<Request>& request, QNetworkReply* reply)
{
    // Progress of every request moves the deadlines; texts only for named transfers.
    connect(reply, &QNetworkReply::downloadProgress, this, &ZuMediaProjectClient::serverProgress,
            Qt::DirectConnection);
    connect(reply, &QNetworkReply::uploadProgress, this, &ZuMediaProjectClient::serverProgress,
            Qt::DirectConnection);
    const qint64 start = nowMs();
    const bool named = !request->uploadName.isEmpty() || !request->downloadName.isEmpty();
    ZuCloudProtocol::ReplyCheck outcome;
    bool aborted = false;
    const bool finished = waitForReplyEnd(reply, kLoopCheckMs, [&] {
        if (nowMs() >= qMax(start, progressStamp()) + request->timeoutMs || !requestThreadRunning())
            return false;
        aborted = m_abortRequested;
        return !aborted;
    });
    if (aborted) {
        reply->abort();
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
    if (outcome.resetsErrors)
        m_errorCount = 0;
    if (outcome.countsError)
        countError();
    if (!outcome.status.isEmpty()) {
        const QString upload = request->uploadName;
        const QString download = request->downloadName;
        if (m_progressHandler && m_progressDisplay) {
            QString text = outcome.status;
            if (!upload.isEmpty())
                text = QStringLiteral("%1 %2 %3").arg(tr("Upload "), upload, outcome.status);
            else if (!download.isEmpty())
                text = QStringLiteral("%1 %2 %3").arg(tr("Download "), download, outcome.status);
            m_progressHandler.load()->progress(0, text);
        }
    }
    if (!outcome.message.isEmpty())
        reportMessage(outcome.message, outcome.messageType);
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
    m_manager.clear();
    if (manager) {
        manager->disconnect();
        delete manager;
    }
}

void ZuMediaProjectClient::sslErrors(QNetworkReply* reply, QList<QSslError> errors)
{
    Q_UNUSED(errors);
    reply->ignoreSslErrors(ZuCloudTrust::toleratedErrors());
}

void ZuMediaProjectClient::serverProgress(qlonglong done, qlonglong total)
{
    m_progressStamp = nowMs();
    // Only the request thread calls this; the request on the wire is its own.
    const std::shared_ptr<Request> request = m_current;
    if (!request || (request->uploadName.isEmpty() && request->downloadName.isEmpty()))
        return;
    if (!m_progressDisplay || m_pollRunning)
        return;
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
        request->uploadName.clear();
        request->downloadName.clear();
    } else if (!request->uploadName.isEmpty()) {
        text = QStringLiteral("%1 %2").arg(tr("Uploading "), request->uploadName);
    } else if (!request->downloadName.isEmpty()) {
        text = QStringLiteral("%1 %2").arg(tr("Downloading "), request->downloadName);
    } else {
        text = tr("Progress...");
    }
    const double fraction = total == 0 ? 1.0 : double(done) / double(total);
    if (handler->progress(fraction, text)) {
        abortRequest();
        handler->progress(0, QStringLiteral("%1 aborted.").arg(text));
    }
}

void ZuMediaProjectClient::reportMessage(const QString& text, int type)
{
    emit newUserMessage(text, type);
}

void ZuMediaProjectClient::showStatus(const QString& text)
{
    ZuProgressHandler* handler = m_progressHandler;
    if (!handler || !m_progressDisplay)
        return;
    const ThreadState state = threadStateCopy();
    QString status = text;
    if (!state.uploadName.isEmpty())
        status = QStringLiteral("%1 %2 %3").arg(tr("Upload "), state.uploadName, text);
    else if (!state.downloadName.isEmpty())
        status = QStringLiteral("%1 %2 %3").arg(tr("Download "), state.downloadName, text);
    handler->progress(0, status);
}

ZuMediaProjectClient::ThreadState& ZuMediaProjectClient::threadState()
{
    return m_threadStates[QThread::currentThreadId()];
}

ZuMediaProjectClient::ThreadState ZuMediaProjectClient::threadStateCopy() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_threadStates.value(QThread::currentThreadId());
}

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

void ZuMediaProjectClient::abortRequest()
{
    m_abortRequested = true;
}

void ZuMediaProjectClient::setServicePath(const QString& path)
{
    m_servicePath = path;
}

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

// The poll.

void ZuMediaProjectClient::timerEvent(QTimerEvent* e)
{
    if (e->timerId() != m_pollTimerId) {
        ZuNode::timerEvent(e);
        return;
    }
    if (!m_loggedIn || m_pollRunning)
        return;
    if (m_busy || m_errorCount > kMaxErrorCount)
        return;
    m_pollRunning = true;
    const QDomElement result = call(kRequestPoll, QString(), false);
    const QDomElement success = result.firstChildElement(QStringLiteral("success"));
    if (!success.isNull()) {
        const QList<ZuNetMessage*> messages = m_messages->parseMessages(success);
        for (ZuNetMessage* message : messages) {
            if (message->isStatus()) {
                if (message->m_type == kMessageOnline || message->m_type == kMessageOffline)
                    setUserOnline(message->m_senderId, message->m_type == kMessageOnline);
                else if (message->m_type == kMessageProjectDirty && message->m_projectId != 0)
                    emit cloudProjectIsDirty(message->m_projectId);
                delete message;
                continue;
            }
            if (message->m_type == kMessageProjectRemoved && message->m_projectId != 0)
                forgetCloudProject(message->m_projectId);
            emit messageReceived(message);
        }
    }
    m_pollRunning = false;
}

void ZuMediaProjectClient::valueChanged(QGuiValue* value)
{
    Q_UNUSED(value);
}

// Session and account.

bool ZuMediaProjectClient::login(const QString& userName, const QString& password)
{
    for (const QString& address : qAsConst(m_serverAddresses)) {
        m_baseAddress = address;
        bool connectionFailed = false;
        if (loginToServer(userName, password, connectionFailed))
            return true;
        if (!connectionFailed)
            return false;
    }
    return false;
}

void ZuMediaProjectClient::logoutFailedLogin()
{
    logout();
}

bool ZuMediaProjectClient::loginToServer(const QString& userName, const QString& password, bool& connectionFailed)
{
    connectionFailed = false;
    if (m_loggedIn)
        return true;
    const QString name = cleanUserName(userName);
    if (name.isEmpty() || password.isEmpty()) {
        reportMessage(tr("You must supply a user name and a password to log in."), 0);
        return false;
    }
    m_userId = 0;
    m_messages->flushUploads();
    m_messages->clear();
    QDomElement result;
    {
        WaitCursor cursor;
        reportMessage(tr("Logging in..."), 1);
        processPendingNonInput();
        result = call(kRequestLogin, payload(kRequestLogin, {name, passwordDigest(password)}), false);
    }
    if (result.isNull()) {
        connectionFailed = true;
        return false;
    }
    const QDomElement s = result.firstChildElement(QStringLiteral("success"));
    if (s.isNull()) {
        const QDomElement error = result.firstChildElement(QStringLiteral("error"));
        if (error.isNull()) {
            logoutFailedLogin();
            reportMessage(QStringLiteral("Login: Server Reply error!"), 0);
            return false;
        }
        const QString text = error.text();
        const struct
        {
            const char* code;
            const char* message;
        } known[] = {
            {"530", "Login: unknown name or password. Check your name and password, or register first."},
            {"533", "Login: you are no longer registered."},
            {"534", "Login: sorry, your account has expired."},
            {"535", "Login: your account is invalid."},
            {"537", "Login: already logged in. If this problem persists, you may wait for up to 30 minutes and "
                    "try again."},
        };
        for (const auto& entry : known) {
            if (text.contains(QLatin1String(entry.code))) {
                reportMessage(tr(entry.message), 0);
                return false;
            }
        }
        reportMessage(tr("Login: Server error: ") + ZuCloudProtocol::capServerText(text), 0);
        return false;
    }
    auto fail = [this](const char* message) {
        logoutFailedLogin();
        reportMessage(tr(message), 0);
        return false;
    };
    const qint64 id = ZuCloudProtocol::numberOf(s, QStringLiteral("userid"));
    if (id <= 0)
        return fail("Login: id error!");
    m_userId = quint64(id);
    const qint64 session = ZuCloudProtocol::numberOf(s, QStringLiteral("sessionid"));
    if (session <= 0)
        return fail("Login: session error!");
    m_sessionId = session;
    m_account = s.firstChildElement(QStringLiteral("account")).text();
    if (m_account.isEmpty())
        return fail("Login: No Account!");
    const QString vendorName = s.firstChildElement(QStringLiteral("vendor")).text();
    if (vendorName.isEmpty())
        return fail("Login: No Cloud Service!");
    const QString publicText = s.firstChildElement(QStringLiteral("public")).text();
    m_public = publicText.isEmpty() || publicText == QLatin1String("true");
    ZuNetfileTransfer* storage = nullptr;
    for (ZuNetfileTransfer* service : qAsConst(m_storageServices)) {
        if (service->serviceName() == vendorName) {
            storage = service;
            break;
        }
    }
    if (!storage)
        return fail("Login: Cloud Service not found.");
    if (!m_files->setTransferer(storage))
        return fail("Login: invalid Cloud Service!");

    // The password is not kept: nothing after the log-in needs it.
    setUserName(name);
    m_loggedIn = true;
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    if (handler && handler->currentProject())
        stopSync();
    delete m_ownBuddy;
    m_ownBuddy = new ZuMediaProjectBuddy(m_userName, m_userId, true, this);
    m_ownBuddy->m_date = ZuCloudProtocol::numberOf(s, QStringLiteral("date"));
    m_ownBuddy->m_meta = s.firstChildElement(QStringLiteral("meta")).text();

    WaitCursor cursor;
    reportMessage(tr("Aquiring friends information..."), 1);
    buddies();
    reportMessage(tr("Checking local projects..."), 1);
    afterLoginCheck();
    reportMessage(tr("Checking space..."), 1);
    reportWebspace(nullptr);
    reportMessage(tr("Finishing login..."), 1);
    processPendingNonInput();
    emit loginChanged();
    cursor.restore();
    reportMessage(tr("Logged in successfully."), 1);
    return true;
}

void ZuMediaProjectClient::afterLoginCheck()
{
    for (ZuMediaProjectProperties* record : localProjects()) {
        const qint64 id = record->id();
        if (id == 0)
            continue;
        bool inCloud = false;
        for (ZuMediaProjectProperties* cloud : cloudProjects())
            inCloud = inCloud || cloud->id() == id;
        if (inCloud)
            continue;
        const QDomElement result
            = call(kRequestProjectExists, payload(kRequestProjectExists, {QString::number(id)}), false);
        const QDomElement success = result.firstChildElement(QStringLiteral("success"));
        // Never silently: the user is asked before the copy goes.
        if (!success.isNull() && success.text().contains(QLatin1String("false")))
            removeLocalCopy(record, true);
    }
}

void ZuMediaProjectClient::logout()
{
    if (QGuiValue* value = valueById(kUploadProject))
        value->setEnabled(false);
    if (!m_loggedIn)
        return;
    emit aboutToLogOut();
    m_messages->saveReceived();
    m_messages->saveSent();
    // The copies go while the session still lets them.
    m_messages->flushUploads();
    m_messages->clear();
    stopSync();
    m_loggedIn = false;
    m_userId = 0;
    m_account.clear();
    call(kRequestLogout, QString(), false);
    // The session ends with its request; no later request may carry it.
    m_sessionId = 0;
    clearCloudProjects();
    clearLocalProjectRecords();
    clearUsers();
    emit loginChanged();
    emit userListChanged();
    emit cloudProjectsChanged();
}

bool ZuMediaProjectClient::registerUser(const RegisterInfo& info)
{
    const QString name = cleanUserName(info.userName);
    auto refuse = [this](const char* message) {
        reportMessage(tr(message), 0);
        return false;
    };
    if (name.isEmpty())
        return refuse("Register user: You must specify a user name.");
    if (name.size() < kMinUserNameChars || name.size() > kMaxUserNameChars)
        return refuse("Register user: The user name must be 3 to 30 characters long.");
    if (info.password.isEmpty())
        return refuse("Register user: You must specify a valid password.");
    if (info.password.size() < kMinPasswordChars || info.password.size() > kMaxPasswordChars)
        return refuse("Register user: The password must be 4 to 30 characters long.");
    if (info.email.isEmpty())
        return refuse("Register user: You must specify a valid email address.");
    if (info.email.size() < kMinEmailChars || info.email.size() > kMaxEmailChars)
        return refuse("Register user: The email address must be 6 to 40 characters long.");
    if (!info.email.contains(QLatin1Char('@')))
        return refuse("Register user: Please pass a valid email address.");
    if (!storageServiceNames().contains(info.cloudService))
        return refuse("Register user: No valid cloud storage.");
    const QDomElement result = call(
        kRequestRegister,
        payload(kRequestRegister, {name, passwordDigest(info.password), info.email, info.talents, info.cloudService}),
        false);
    if (result.isNull())
        return false;
    if (hasSuccessBelow(result)) {
        reportMessage(tr("Congratulations, %1 has been registered with %2.")
                          .arg(name, QCoreApplication::applicationName()),
                      1);
        return true;
    }
    const QDomNodeList errors = result.elementsByTagName(QStringLiteral("error"));
    if (errors.isEmpty()) {
        reportMessage(tr("Server error: wrong format error"), 1);
        return false;
    }
    const QString text = errors.at(0).toElement().text();
    if (text.contains(QLatin1String("518")))
        reportMessage(tr("Register user fails: Sorry, your account expired."), 0);
    else if (text.contains(QLatin1String("519")))
        reportMessage(tr("Register user fails: the name is already taken."), 0);
    else if (text.contains(QLatin1String("520")))
        reportMessage(tr("Register user fails: a user with that email address is already registered."), 0);
    else
        reportMessage(tr("Register user fails: ") + ZuCloudProtocol::capServerText(text), 0);
    return false;
}

bool ZuMediaProjectClient::unregisterUser()
{
    if (!m_loggedIn) {
        reportMessage(QStringLiteral("You must be logged in to unregister."), 0);
        return false;
    }
    emit aboutToLogOut();
    stopSync();
    const QDomElement result
        = call(kRequestUnregister, payload(kRequestUnregister, {QString::number(m_userId.load())}), true);
    if (result.isNull())
        return false;
    m_loggedIn = false;
    m_userId = 0;
    clearCloudProjects();
    clearUsers();
    emit loginChanged();
    emit userListChanged();
    emit cloudProjectsChanged();
    if (!hasSuccessBelow(result))
        return false;
    reportMessage(tr("The account of %1 has been deleted.").arg(m_userName), 1);
    return true;
}

bool ZuMediaProjectClient::isLoggedIn() const
{
    return m_loggedIn;
}

void ZuMediaProjectClient::setUserName(const QString& name)
{
    m_userName = cleanUserName(name);
}

quint64 ZuMediaProjectClient::userId() const
{
    return m_userId;
}

qint64 ZuMediaProjectClient::sessionId() const
{
    return m_sessionId;
}

QString ZuMediaProjectClient::account() const
{
    return m_account;
}

QString ZuMediaProjectClient::userName() const
{
    return m_userName;
}

QString ZuMediaProjectClient::localRoot() const
{
    return m_localRoot;
}

QStringList ZuMediaProjectClient::serverAddresses() const
{
    return m_serverAddresses;
}

QString ZuMediaProjectClient::currentBaseAddress() const
{
    return m_baseAddress;
}

bool ZuMediaProjectClient::isPublic() const
{
    return m_public;
}

bool ZuMediaProjectClient::setPublic(bool on)
{
    const QDomElement result
        = call(kRequestSetPublic, payload(kRequestSetPublic, {QString::number(on ? 1 : 0)}), false);
    // Only a carried-out request changes the flag.
    if (result.firstChildElement(QStringLiteral("success")).isNull())
        return false;
    m_public = on;
    return true;
}

bool ZuMediaProjectClient::setUserMeta(const QString& text)
{
    if (!m_loggedIn || text.size() > kMaxUserMetaChars)
        return false;
    const QDomElement result = call(kRequestSetMeta, payload(kRequestSetMeta, {text}), true);
    if (m_ownBuddy)
        m_ownBuddy->m_meta = text;
    return !result.firstChildElement(QStringLiteral("success")).isNull();
}

QString ZuMediaProjectClient::userMeta(quint64 userId)
{
    if (!m_loggedIn)
        return QString();
    if ((userId == 0 || userId == m_userId) && m_ownBuddy)
        return m_ownBuddy->m_meta;
    const quint64 id = userId == 0 ? m_userId.load() : userId;
    for (ZuMediaProjectBuddy* user : qAsConst(m_knownUsers)) {
        if (user->m_id != id)
            continue;
        if (!user->m_meta.isEmpty())
            return user->m_meta;
        if (user->m_metaChecked)
            return QString();
    }
    const QDomElement result = call(kRequestMeta, payload(kRequestMeta, {QString::number(id)}), true);
    const QDomElement success = result.firstChildElement(QStringLiteral("success"));
    if (success.isNull()) {
        reportMessage(tr("Server error: ") + ZuCloudProtocol::capServerText(lastError().text()), 0);
        return QString();
    }
    const QString meta = success.firstChildElement(QStringLiteral("meta")).text();
    if (ZuMediaProjectBuddy* user = knownUserById(id))
        user->setMeta(meta);
    return meta;
}

QString ZuMediaProjectClient::token(const QString& name, quint64 userId)
{
    if (!m_loggedIn)
        return QString();
    const quint64 id = userId == 0 ? m_userId.load() : userId;
    const QDomElement result = call(kRequestToken, payload(kRequestToken, {name, QString::number(id)}), true);
    const QDomElement success = result.firstChildElement(QStringLiteral("success"));
    if (!success.isNull())
        return success.firstChildElement(QStringLiteral("token")).text();
    const QString error = lastError().text();
    if (!error.contains(QLatin1String("no token")))
        reportMessage(tr("Server error: ") + ZuCloudProtocol::capServerText(error), 0);
    return QString();
}

QString ZuMediaProjectClient::vendor(quint64 userId)
{
    if (!m_loggedIn)
        return QString();
    const quint64 id = userId == 0 ? m_userId.load() : userId;
    const QDomElement result = call(kRequestVendor, payload(kRequestVendor, {QString::number(id)}), true);
    const QDomElement success = result.firstChildElement(QStringLiteral("success"));
    if (!success.isNull())
        return success.firstChildElement(QStringLiteral("vendor")).text();
    reportMessage(tr("Server error: ") + ZuCloudProtocol::capServerText(lastError().text()), 0);
    return QString();
}

bool ZuMediaProjectClient::sendTextPair(const QString& first, const QString& second)
{
    if (!m_loggedIn)
        return false;
    const QDomElement result = call(kRequestTextPair, payload(kRequestTextPair, {first, second}), true);
    if (!result.firstChildElement(QStringLiteral("success")).isNull())
        return true;
    reportMessage(tr("Server error: ") + ZuCloudProtocol::capServerText(lastError().text()), 0);
    return false;
}

void ZuMediaProjectClient::location(QString& country, QString& city)
{
    const QDomElement result = call(kRequestLocation, QString(), false);
    const QDomElement success = result.firstChildElement(QStringLiteral("success"));
    if (success.isNull())
        return;
    country = success.firstChildElement(QStringLiteral("country")).text();
    city = success.firstChildElement(QStringLiteral("city")).text();
}

bool ZuMediaProjectClient::setCloudProjectMeta(const QString& text, quint64 projectId)
{
    const quint64 id = projectId == 0 ? openProjectCloudId() : projectId;
    if (id == 0)
        return false;
    const QDomElement result
        = call(kRequestSetProjectMeta, payload(kRequestSetProjectMeta, {QString::number(id), text}), true);
    if (result.firstChildElement(QStringLiteral("success")).isNull())
        return false;
    if (ZuMediaProjectProperties* record = cloudProjectById(id))
        record->setMeta(text);
    return true;
}

void ZuMediaProjectClient::repeatPeerAddressRequest(quint64 userId)
{
    if (userId != m_peerId)
        return;
    call(kRequestPeerAddress, payload(kRequestPeerAddress, {QString::number(userId)}), true);
}

void ZuMediaProjectClient::clearPeer()
{
    m_peerId = 0;
    m_hostAddress.clear();
}

ZuMediaProjectBuddy* ZuMediaProjectClient::quota(quint64 userId)
{
    ZuMediaProjectBuddy* user = buddyById(userId);
    if (!user)
        return nullptr;
    ZuMediaProjectBuddy::Quota& quota = user->m_quota;
    if (quota.loaded)
        return user;
    const QDomElement result = call(kRequestQuota, payload(kRequestQuota, {QString::number(userId)}), false);
    const QDomElement q
        = result.firstChildElement(QStringLiteral("success")).firstChildElement(QStringLiteral("quota"));
    if (q.isNull())
        return nullptr;
    readQuota(q, quota);
    return user;
}

bool ZuMediaProjectClient::canDownload(quint64 userId, quint64 bytes)
{
    ZuMediaProjectBuddy* user = quota(userId);
    return user && user->m_quota.loaded && user->m_quota.remainDownstream >= bytes;
}

bool ZuMediaProjectClient::canUpload(quint64 userId, quint64 bytes)
{
    ZuMediaProjectBuddy* user = quota(userId);
    return user && user->m_quota.loaded && user->m_quota.remainUpstream >= bytes
        && user->m_quota.remainStorage >= bytes;
}

void ZuMediaProjectClient::reportTraffic(int kind, const QString& path, qint64 bytes)
{
    const quint64 owner = userIdFromFolderName(path);
    if (owner == 0 || kind < 0 || kind >= int(sizeof(kTrafficKinds) / sizeof(kTrafficKinds[0])))
        return;
    if (ZuMediaProjectBuddy* user = owner == m_userId ? m_ownBuddy : knownUserById(owner))
        user->m_quota.loaded = false;
    call(kRequestTraffic,
         payload(kRequestTraffic, {QLatin1String(kTrafficKinds[kind]), QString::number(bytes), QString::number(owner)}),
         false);
}

quint64 ZuMediaProjectClient::userIdFromFolderName(const QString& folderName)
{
    if (!m_loggedIn || !folderName.startsWith(QLatin1Char('u')))
        return 0;
    const int underscore = folderName.indexOf(QLatin1Char('_'));
    if (underscore <= 1)
        return 0;
    bool ok = false;
    const quint64 id = folderName.mid(1, underscore - 1).toULongLong(&ok);
    return ok ? id : 0;
}

bool ZuMediaProjectClient::changeServiceRequest(const QString& serviceName)
{
    const QDomElement result = call(kRequestSetVendor, payload(kRequestSetVendor, {serviceName}), true);
    return !result.firstChildElement(QStringLiteral("success")).isNull();
}

bool ZuMediaProjectClient::changeCloudService(const QString& serviceName, const QString& displayName)
{
    if (!m_loggedIn)
        return false;
    const QString shown = displayName.isEmpty() ? serviceName : displayName;
    ZuNetfileTransfer* target = nullptr;
    for (ZuNetfileTransfer* service : qAsConst(m_storageServices)) {
        if (service->serviceName() == serviceName) {
            target = service;
            break;
        }
    }
    if (!target)
        return false;
    if (vendor(0) == serviceName)
        return true;
    ZuNetfileTransfer* current = m_files->transferer();
    if (current && current->isServerManaged() && !target->isServerManaged()) {
        reportMessage(tr("Sorry, you can not downgrade a cloud service. You need to unregister first."), 0);
        return false;
    }
    const int answer = showWarningMessage(
        nullptr, tr("Change cloud service"),
        tr("Please note: if you already have projects, you should make sure that you have downloaded all cloud "
           "projects to your local machine. Then after the change was performed, load each local project and "
           "perform a sync operation so to upload your projects to the new cloud vendor. Are you sure you want to "
           "change the cloud service now?"),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return false;
    if (!changeServiceRequest(serviceName)) {
        reportMessage(tr("Server error: ") + ZuCloudProtocol::capServerText(lastError().text()), 0);
        reportMessage(tr("Error changing cloud storage, server rejects."), 0);
        return false;
    }
    if (m_files->setTransferer(target)) {
        reportMessage(tr("Cloud Service successfully changed to %1. Make sure to upload your saved projects now, "
                         "if any.")
                          .arg(shown),
                      0);
        return true;
    }
    if (current)
        changeServiceRequest(current->serviceName());
    return false;
}

// Users. The buddy list, searches and user information grow here.

QString ZuMediaProjectClient::cleanUserName(const QString& text)
{
    QString cleaned = text;
    int position = 0;
    m_userNameValidator->validate(cleaned, position);
    return cleaned;
}

QString ZuMediaProjectClient::cleanProjectName(const QString& text)
{
    QString cleaned = text;
    int position = 0;
    m_projectNameValidator->validate(cleaned, position);
    return cleaned;
}

QString ZuMediaProjectClient::cleanFileName(const QString& text)
{
    QString cleaned = text;
    int position = 0;
    m_fileNameValidator->validate(cleaned, position);
    return cleaned;
}

ZuNetValidator* ZuMediaProjectClient::userNameValidator() const
{
    return m_userNameValidator;
}

ZuNetValidator* ZuMediaProjectClient::projectNameValidator() const
{
    return m_projectNameValidator;
}

ZuFileNameValidator* ZuMediaProjectClient::fileNameValidator() const
{
    return m_fileNameValidator;
}

ZuNetValidator* ZuMediaProjectClient::textValidator() const
{
    return m_textValidator;
}

namespace {

// Request codes of buddies, chats and messages.
constexpr int kRequestBuddies = 3;
constexpr int kRequestChats = 5;
constexpr int kRequestProjectMembers = 20;
constexpr int kRequestSearchUsers = 21;
constexpr int kRequestConnectBuddy = 26;
constexpr int kRequestRemoveBuddy = 27;
constexpr int kRequestCreateChat = 30;
constexpr int kRequestChatLine = 31;
constexpr int kRequestChatEntries = 32;
constexpr int kRequestUserById = 33;
constexpr int kRequestUserByName = 34;
constexpr int kRequestSendMessage = 35;

// Message types the client acts on when sending.
constexpr int kMessagePlain = 1;
constexpr int kMessagePlainOther = 2;
constexpr int kMessageFriendRequest = 9;
constexpr int kMessageFriendAccepted = 10;
constexpr int kMessageInvitationRejected = 11;
constexpr int kMessageFriendshipEnded = 12;
constexpr int kMessageJoinedProject = 13;
constexpr int kMessageRefused = 14;
constexpr int kMessageRefusedOther = 15;
constexpr int kMessageProjectDeleted = 16;
constexpr int kMessageLeftProject = 17;

constexpr char kChatKind[] = "Chat";
constexpr char kInboxFileName[] = "/inbox.xml";
constexpr char kOutboxFileName[] = "/outbox.xml";

// A message cache in a user folder; none without the folder.
QString messageCachePath(const QString& userFolder, const char* fileName)
{
    return userFolder.isEmpty() ? QString() : userFolder + QLatin1String(fileName);
}

// One "buddy" element of a reply.
struct BuddyEntry
{
    qint64 id = -1;
    QString name;
    int love12 = 0;
    int love21 = 0;
    bool online = false;
    QString meta;
    qint64 date = 0;
    qint64 initiator = 0;
};

int int32Of(const QDomElement& parent, const char* name)
{
    bool ok = false;
    const int value = parent.firstChildElement(QLatin1String(name)).text().trimmed().toInt(&ok);
    return ok ? value : 0;
}

BuddyEntry readBuddyEntry(const QDomElement& element)
{
    BuddyEntry entry;
    entry.id = ZuCloudProtocol::numberOf(element, QStringLiteral("id"));
    entry.name = element.firstChildElement(QStringLiteral("name")).text();
    entry.love12 = int32Of(element, "love12");
    entry.love21 = int32Of(element, "love21");
    entry.online = element.firstChildElement(QStringLiteral("online")).text() == QLatin1String("true");
    entry.meta = element.firstChildElement(QStringLiteral("meta")).text();
    entry.date = ZuCloudProtocol::numberOf(element, QStringLiteral("date"));
    entry.initiator = int32Of(element, "initiator");
    return entry;
}

} // namespace

QString ZuMediaProjectClient::nameOfBuddy(quint64 userId)
{
    if (userId == 0)
        return m_userName;
    ZuMediaProjectBuddy* user = buddyById(userId);
    return user ? user->m_name : QString();
}

ZuMediaProjectBuddy* ZuMediaProjectClient::buddyByName(const QString& name)
{
    if (m_loggedIn && m_ownBuddy && name == m_userName)
        return m_ownBuddy;
    for (ZuMediaProjectBuddy* user : qAsConst(m_knownUsers)) {
        if (user->m_name == name)
            return user;
    }
    return userInfoByName(name);
}

ZuMediaProjectBuddy* ZuMediaProjectClient::buddyById(quint64 userId)
{
    if (userId == 0)
        return nullptr;
    if (m_loggedIn && m_ownBuddy && userId == m_userId)
        return m_ownBuddy;
    if (ZuMediaProjectBuddy* user = knownUserById(userId))
        return user;
    return userInfoById(userId);
}

ZuMediaProjectBuddy* ZuMediaProjectClient::knownUserById(quint64 userId) const
{
    for (ZuMediaProjectBuddy* user : m_knownUsers) {
        if (user->m_id == userId)
            return user;
    }
    return nullptr;
}

ZuMediaProjectBuddy* ZuMediaProjectClient::userInfoById(quint64 userId)
{
    if (userId == 0)
        return nullptr;
    const QDomElement result
        = call(kRequestUserById, payload(kRequestUserById, {QString::number(userId)}), true);
    return result.isNull() ? nullptr : readUserInfo(result);
}

ZuMediaProjectBuddy* ZuMediaProjectClient::userInfoByName(const QString& name)
{
    const QDomElement result = call(kRequestUserByName, payload(kRequestUserByName, {name}), true);
    return result.isNull() ? nullptr : readUserInfo(result);
}

ZuMediaProjectBuddy* ZuMediaProjectClient::readUserInfo(const QDomElement& result)
{
    const QDomElement info
        = result.firstChildElement(QStringLiteral("success")).firstChildElement(QStringLiteral("userinfo"));
    if (info.isNull())
        return nullptr;
    const qint64 id = ZuCloudProtocol::numberOf(info, QStringLiteral("id"));
    const QString name = info.firstChildElement(QStringLiteral("name")).text();
    const QString meta = info.firstChildElement(QStringLiteral("meta")).text();
    const qint64 date = ZuCloudProtocol::numberOf(info, QStringLiteral("date"));
    if (id <= 0 || name.isEmpty())
        return nullptr;
    ZuMediaProjectBuddy* user = knownUserById(quint64(id));
    if (user) {
        user->setMeta(meta);
        if (date != 0)
            user->m_date = date;
    } else {
        user = new ZuMediaProjectBuddy(name, quint64(id), false, this);
        user->m_date = date;
        user->setMeta(meta);
        m_knownUsers.append(user);
    }
    const QDomElement buddy = info.firstChildElement(QStringLiteral("buddy"));
    if (!buddy.isNull()) {
        const BuddyEntry entry = readBuddyEntry(buddy);
        user->m_online = entry.online;
        user->m_love12 = entry.love12;
        user->m_love21 = entry.love21;
        if (!m_buddyList.contains(user)) {
            m_buddyList.append(user);
            emit buddiesListChanged();
        }
    }
    emit userListChanged();
    return user;
}

QList<ZuMediaProjectBuddy*> ZuMediaProjectClient::buddies()
{
    if (!m_buddyList.isEmpty() || m_noBuddies || !m_loggedIn)
        return m_buddyList;
    const QDomElement success
        = call(kRequestBuddies, payload(kRequestBuddies, {}), true).firstChildElement(QStringLiteral("success"));
    if (success.isNull())
        return m_buddyList;
    const QDomNodeList elements = success.elementsByTagName(QStringLiteral("buddy"));
    if (elements.isEmpty()) {
        m_noBuddies = true;
        return m_buddyList;
    }
    for (int i = 0; i < elements.size(); ++i) {
        const BuddyEntry entry = readBuddyEntry(elements.at(i).toElement());
        if (entry.id <= 0 || quint64(entry.id) == m_userId || entry.name.isEmpty())
            continue;
        ZuMediaProjectBuddy* user = knownOrNewUser(entry.name, quint64(entry.id), entry.online);
        user->m_love12 = entry.love12;
        user->m_love21 = entry.love21;
        user->m_initiator = entry.initiator == entry.id;
        user->setMeta(entry.meta);
        if (entry.date != 0)
            user->m_date = entry.date;
        m_buddyList.append(user);
    }
    emit userListChanged();
    return m_buddyList;
}

ZuMediaProjectBuddy* ZuMediaProjectClient::knownOrNewUser(const QString& name, quint64 userId, bool online)
{
    if (ZuMediaProjectBuddy* user = knownUserById(userId))
        return user;
    auto* user = new ZuMediaProjectBuddy(name, userId, online, this);
    m_knownUsers.append(user);
    return user;
}

QList<ZuMediaProjectBuddy*> ZuMediaProjectClient::projectBuddies(quint64 projectId)
{
    QList<ZuMediaProjectBuddy*> result;
    if (!m_loggedIn || projectId == 0)
        return result;
    ZuMediaProjectProperties* record = cloudProjectById(projectId);
    if (!record)
        return result;
    if (!record->membersKnown()) {
        const QDomElement success
            = call(kRequestProjectMembers, payload(kRequestProjectMembers, {QString::number(projectId)}), true)
                  .firstChildElement(QStringLiteral("success"));
        if (success.isNull())
            return {};
        QList<quint64> ids;
        const QDomNodeList elements = success.elementsByTagName(QStringLiteral("buddy"));
        for (int i = 0; i < elements.size(); ++i) {
            const BuddyEntry entry = readBuddyEntry(elements.at(i).toElement());
            if (entry.id <= 0 || quint64(entry.id) == m_userId)
                continue;
            ids.append(quint64(entry.id));
            if (entry.name.isEmpty())
                continue;
            ZuMediaProjectBuddy* user = knownOrNewUser(entry.name, quint64(entry.id), entry.online);
            user->m_love12 = entry.love12;
            user->m_love21 = entry.love21;
            if (entry.date != 0)
                user->m_date = entry.date;
            user->setMeta(entry.meta);
            result.append(user);
        }
        record->setMemberIds(ids);
    }
    for (quint64 id : record->memberIds()) {
        ZuMediaProjectBuddy* user = knownUserById(id);
        if (user && !result.contains(user))
            result.append(user);
    }
    return result;
}

QList<ZuMediaProjectBuddy*> ZuMediaProjectClient::projectBuddiesOfProject(ZuMediaProject* project)
{
    return projectBuddies(project ? quint64(project->projectId()) : 0);
}

QList<ZuMediaProjectBuddy*> ZuMediaProjectClient::searchUsers(const QString& text)
{
    if (text == m_lastSearchText) {
        emit searchUsersListChanged();
        return m_searchList;
    }
    m_searchList.clear();
    m_lastSearchText = text;
    if (!m_loggedIn || text.isEmpty())
        return m_searchList;
    const QDomElement success
        = call(kRequestSearchUsers, payload(kRequestSearchUsers, {text}), true).firstChildElement(QStringLiteral("success"));
    if (success.isNull())
        return m_searchList;
    const QDomNodeList ids = success.elementsByTagName(QStringLiteral("id"));
    QList<quint64> found;
    for (int i = 0; i < ids.size(); ++i) {
        bool ok = false;
        const quint64 id = ids.at(i).toElement().text().trimmed().toULongLong(&ok);
        if (ok && id > 0 && id != m_userId)
            found.append(id);
    }
    // The look-ups below may send requests; the reply's nodes are read first.
    for (quint64 id : qAsConst(found)) {
        if (ZuMediaProjectBuddy* user = buddyById(id))
            m_searchList.append(user);
    }
    emit searchUsersListChanged();
    return m_searchList;
}

QList<ZuMediaProjectBuddy*> ZuMediaProjectClient::searchUsersList() const
{
    return m_searchList;
}

QString ZuMediaProjectClient::lastSearchText() const
{
    return m_lastSearchText;
}

ZuMediaProjectBuddy* ZuMediaProjectClient::buddyInList(quint64 userId)
{
    if (m_loggedIn && userId == m_userId)
        return m_ownBuddy;
    for (ZuMediaProjectBuddy* user : buddies()) {
        if (user->m_id == userId)
            return user;
    }
    return nullptr;
}

QString ZuMediaProjectClient::buddyNameInList(quint64 userId)
{
    if (m_loggedIn && userId == m_userId)
        return m_userName;
    ZuMediaProjectBuddy* user = buddyInList(userId);
    return user ? user->m_name : QString();
}

bool ZuMediaProjectClient::isUserOnline(quint64 userId)
{
    buddies();
    ZuMediaProjectBuddy* user = knownUserById(userId);
    return user && user->m_online;
}

void ZuMediaProjectClient::requestPeerAddress(ZuMediaProjectBuddy* buddy)
{
    if (!m_loggedIn || !buddy)
        return;
    const quint64 id = buddy->m_id;
    const QDomElement success
        = call(kRequestPeerAddress, payload(kRequestPeerAddress, {QString::number(id)}), true)
              .firstChildElement(QStringLiteral("success"));
    const QString address = success.firstChildElement(QStringLiteral("ip")).text();
    if (address.isEmpty())
        return;
    // The record may have gone while the request ran.
    if (m_knownUsers.contains(buddy) || buddy == m_ownBuddy)
        buddy->m_address.setAddress(address);
    m_peerId = id;
}

void ZuMediaProjectClient::setUserOnline(quint64 userId, bool online)
{
    userInfoById(userId);
    ZuMediaProjectBuddy* user = knownUserById(userId);
    if (!user)
        return;
    user->m_online = online;
    if (!user->m_name.isEmpty()) {
        emit onlineStateChanged(user->m_name);
        reportMessage((online ? tr("%1 is online.") : tr("%1 is offline.")).arg(user->m_name), 1);
    }
    emit userListChanged();
}

void ZuMediaProjectClient::clearUsers()
{
    m_buddyList.clear();
    m_searchList.clear();
    m_lastSearchText.clear();
    qDeleteAll(m_knownUsers);
    m_knownUsers.clear();
    deleteRetiredUsers();
    delete m_ownBuddy;
    m_ownBuddy = nullptr;
    // A new log-in may have buddies again.
    m_noBuddies = false;
    clearChats();
}

QString ZuMediaProjectClient::userAudioFileName(quint64 userId)
{
    return nameOfBuddy(userId == 0 ? m_userId.load() : userId) + QStringLiteral(".wav");
}

bool ZuMediaProjectClient::connectBuddy(quint64 userId, const QString& text)
{
    if (!m_loggedIn)
        return false;
    const QDomElement success
        = call(kRequestConnectBuddy, payload(kRequestConnectBuddy, {QString::number(userId), text}), true)
              .firstChildElement(QStringLiteral("success"));
    if (success.isNull())
        return false;
    auto fail = [this](const char* message) {
        reportMessage(tr(message), 0);
        return false;
    };
    const qint64 id1 = ZuCloudProtocol::numberOf(success, QStringLiteral("id1"));
    if (id1 <= 0)
        return fail("Connect 1: Server communication error!");
    const qint64 id2 = ZuCloudProtocol::numberOf(success, QStringLiteral("id2"));
    if (id2 <= 0)
        return fail("Connect 2: Server communication error!");
    if (success.firstChildElement(QStringLiteral("love12")).isNull())
        return fail("Connect 3: Server communication error!");
    const qint64 love12 = ZuCloudProtocol::numberOf(success, QStringLiteral("love12"));
    if (love12 < 0)
        return fail("Connect 4: Server communication error!");
    if (success.firstChildElement(QStringLiteral("love21")).isNull())
        return fail("Connect 5: Server communication error!");
    const qint64 love21 = ZuCloudProtocol::numberOf(success, QStringLiteral("love21"));
    if (love21 < 0)
        return fail("Connect 6: Server communication error!");
    // The reply speaks from id1's side; the record holds the view from the other user.
    bool otherIsId2 = false;
    if (quint64(id2) == m_userId)
        otherIsId2 = false;
    else if (quint64(id1) == m_userId)
        otherIsId2 = true;
    else
        return fail("Connect: id not found!");
    const quint64 other = quint64(otherIsId2 ? id2 : id1);
    const int theirs12 = int(otherIsId2 ? love21 : love12);
    const int theirs21 = int(otherIsId2 ? love12 : love21);
    ZuMediaProjectBuddy* known = knownUserById(other);
    ZuMediaProjectBuddy* listed = nullptr;
    for (ZuMediaProjectBuddy* user : qAsConst(m_buddyList)) {
        if (user->m_id == other) {
            listed = user;
            break;
        }
    }
    for (ZuMediaProjectBuddy* user : {known, listed}) {
        if (user) {
            user->m_love12 = theirs12;
            user->m_love21 = theirs21;
        }
    }
    if (known || listed)
        emit userListChanged();
    return true;
}

bool ZuMediaProjectClient::removeBuddy(quint64 userId, const QString& text)
{
    if (!m_loggedIn)
        return false;
    const QDomElement result
        = call(kRequestRemoveBuddy, payload(kRequestRemoveBuddy, {QString::number(userId), text}), true);
    if (result.firstChildElement(QStringLiteral("success")).isNull())
        return false;
    removeBuddyFromOwnProject(userId);
    forgetUser(userId);
    return true;
}

void ZuMediaProjectClient::forgetUser(quint64 userId)
{
    QList<ZuMediaProjectBuddy*> gone;
    for (ZuMediaProjectBuddy* user : qAsConst(m_knownUsers)) {
        if (user->m_id == userId && !gone.contains(user))
            gone.append(user);
    }
    for (ZuMediaProjectBuddy* user : qAsConst(m_buddyList)) {
        if (user->m_id == userId && !gone.contains(user))
            gone.append(user);
    }
    if (gone.isEmpty())
        return;
    for (ZuMediaProjectBuddy* user : qAsConst(gone)) {
        m_buddyList.removeAll(user);
        m_searchList.removeAll(user);
        m_knownUsers.removeAll(user);
    }
    // Views still hold copies of the lists: they hear of the change first,
    // and the records go with the next round of posted events (or with the
    // other users at log-out).
    emit buddiesListChanged();
    emit searchUsersListChanged();
    emit projectBuddiesListChanged();
    emit userListChanged();
    m_retiredUsers.append(gone);
    QMetaObject::invokeMethod(this, "deleteRetiredUsers", Qt::QueuedConnection);
}

void ZuMediaProjectClient::deleteRetiredUsers()
{
    qDeleteAll(m_retiredUsers);
    m_retiredUsers.clear();
}

// Projects. The cloud and local project lists grow here.

QList<ZuMediaProjectProperties*> ZuMediaProjectClient::cloudProjects()
{
    if (!m_loggedIn || !m_cloudProjects.isEmpty())
        return m_cloudProjects;
    const QDomElement result = call(kRequestProjects, QString(), true);
    const QDomElement success = result.firstChildElement(QStringLiteral("success"));
    if (success.isNull())
        return m_cloudProjects;
    clearCloudProjects();
    for (QDomElement e = success.firstChildElement(QStringLiteral("project")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("project"))) {
        const QString name = e.firstChildElement(QStringLiteral("name")).text();
        if (name.isEmpty())
            continue;
        const qint64 id = ZuCloudProtocol::numberOf(e, QStringLiteral("id"));
        if (id <= 0)
            continue;
        const qint64 ownerId = ZuCloudProtocol::numberOf(e, QStringLiteral("ownerid"));
        auto* record = new ZuMediaProjectProperties(id, e.firstChildElement(QStringLiteral("ownername")).text(),
                                                    e.firstChildElement(QStringLiteral("meta")).text(), ownerId,
                                                    name, QString());
        const qint64 size = ZuCloudProtocol::numberOf(e, QStringLiteral("size"));
        if (size != 0)
            record->setSize(size);
        m_cloudProjects.append(record);
    }
    return m_cloudProjects;
}

QList<ZuMediaProjectProperties*> ZuMediaProjectClient::localProjects()
{
    if (!m_localProjects.isEmpty())
        return m_localProjects;
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    if (!handler)
        return m_localProjects;
    const QString suffix = projectFileSuffix();
    QDirIterator walk(m_localRoot, {QStringLiteral("*%1").arg(suffix)}, QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        if (!path.endsWith(suffix))
            continue;
        QByteArray bytes;
        if (!readRegularFile(path, kMaxProjectFileBytes, &bytes))
            continue;
        ZuMediaProject* project = ZuMediaProject::loadFromData(bytes, handler);
        if (!project)
            continue;
        if (project->projectId() > 0 && !project->nodeName().isEmpty())
            m_localProjects.append(new ZuMediaProjectProperties(project->projectId(), project->owner(), QString(),
                                                                qint64(project->ownerId()), project->nodeName(),
                                                                path));
        project->release();
    }
    return m_localProjects;
}

QByteArray ZuMediaProjectClient::cloudProjectDocument(quint64 projectId)
{
    if (!m_loggedIn)
        return QByteArray();
    QByteArray bytes;
    for (const CachedDocument& entry : qAsConst(m_documentCache)) {
        if (entry.projectId == projectId) {
            bytes = entry.document;
            break;
        }
    }
    if (!bytes.isEmpty())
        return bytes;
    for (ZuMediaProjectProperties* record : cloudProjects()) {
        if (quint64(record->id()) != projectId)
            continue;
        bytes = downloadProjectFile(record);
        if (!bytes.isEmpty())
            m_documentCache.append({bytes, projectId});
        break;
    }
    return bytes;
}

void ZuMediaProjectClient::clearLocalProjectRecords()
{
    qDeleteAll(m_localProjects);
    m_localProjects.clear();
}

void ZuMediaProjectClient::clearCloudProjects()
{
    qDeleteAll(m_cloudProjects);
    m_cloudProjects.clear();
    m_documentCache.clear();
}

void ZuMediaProjectClient::reportWebspace(ZuMediaProject* project)
{
    if (!m_loggedIn || (!project && m_userId == 0))
        return;
    const QString folder = userFolderName(m_userId, m_userName);
    if (folder.isEmpty())
        return;
    const qint64 bytes = m_files->folderSize(folder + QLatin1Char('/'), false);
    if (bytes != 0)
        reportTraffic(kTrafficWebspace, folder, bytes);
}

ZuMediaProjectProperties* ZuMediaProjectClient::localProjectById(quint64 projectId)
{
    for (ZuMediaProjectProperties* record : localProjects()) {
        if (quint64(record->id()) == projectId)
            return record;
    }
    return nullptr;
}

ZuMediaProjectProperties* ZuMediaProjectClient::cloudProjectById(quint64 projectId)
{
    for (ZuMediaProjectProperties* record : qAsConst(m_cloudProjects)) {
        if (quint64(record->id()) == projectId)
            return record;
    }
    return nullptr;
}

ZuMediaProject* ZuMediaProjectClient::downloadProject(ZuMediaProjectProperties* record, ZuProgressHandler* progress)
{
    if (!m_loggedIn)
        return openLocalProject(record, progress);
    if (!record)
        return nullptr;
    const QString folder = localProjectFolder(record);
    const QString file = localProjectFile(record);
    if (folder.isEmpty() || file.isEmpty()) {
        reportMessage(tr("The project %1 can not be stored locally: its name or its owner's name is not a valid "
                         "folder name.")
                          .arg(record->name()),
                      0);
        return nullptr;
    }
    const QByteArray bytes = cloudProjectDocument(quint64(record->id()));
    ZuMediaProject* project = bytes.isEmpty() ? nullptr : loadProjectDocument(bytes);
    if (!project) {
        reportMessage(tr("Project could not be downloaded, it does not exist."), 0);
        return nullptr;
    }
    project->setCurrentUser(m_userName, qint64(m_userId.load()));
    project->setProjectFolder(folder);
    project->setFilePath(file);
    const bool added = addMembersToProject(project);
    project->realize(false);
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    if (handler)
        handler->setProject(project);
    project->setModified(true);
    if (QGuiValue* value = valueById(kUploadProject))
        value->setEnabled(true);
    if (added)
        uploadProject(project);
    startMediaSync(project, progress);
    emit cloudProjectsChanged();
    return project;
}

ZuMediaProject* ZuMediaProjectClient::createProject(const QString& name)
{
    if (!m_loggedIn || name.isEmpty())
        return nullptr;
    const QString cleaned = cleanProjectName(name);
    const QDomElement result = call(kRequestCreateProject, payload(kRequestCreateProject, {cleaned}), false);
    if (result.isNull())
        return nullptr;
    const QDomElement success = result.firstChildElement(QStringLiteral("success"));
    if (success.isNull()) {
        const QString error = result.firstChildElement(QStringLiteral("error")).text();
        if (error.contains(QLatin1String("731")))
            reportMessage(tr("Create Project: a Project with that name already exists."), 0);
        else
            reportMessage(tr("Create Project server error: ") + ZuCloudProtocol::capServerText(error), 0);
        return nullptr;
    }
    const qint64 id = ZuCloudProtocol::numberOf(success, QStringLiteral("id"));
    if (id <= 0) {
        logout();
        reportMessage(tr("Create Project: Reply error..."), 0);
        return nullptr;
    }
    auto* project = new ZuMediaProject(this);
    project->setName(cleaned);
    project->setDisplayName(name);
    project->setProjectId(id);
    project->setOwner(m_userName, m_userId);
    project->setCurrentUser(m_userName, qint64(m_userId.load()));
    project->setFilePath(localProjectFile(project));
    project->setProjectFolder(localProjectFolder(project));
    project->realize(false);
    updateCloudRecord(project);
    if (uploadProject(project)) {
        if (ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance())
            handler->setProject(project);
        saveCurrentProject();
        return project;
    }
    // Only the cloud project goes: a local folder of that name may belong
    // to another local project.
    deleteCloudProject(quint64(id), QString(), false);
    project->release();
    return nullptr;
}

bool ZuMediaProjectClient::backupProject(ZuMediaProject* project)
{
    const auto fail = [](const QString& text) {
        showWarningMessage(nullptr, tr("Project backup failure"), text, QMessageBox::Ok);
        return false;
    };
    const QString path = remoteProjectFile(project);
    const QByteArray content = path.isEmpty() ? QByteArray() : m_files->downloadContent(path);
    if (content.isEmpty())
        return fail(tr("Can't load backup project, server problem. You may try again (later)."));
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return fail(tr("Invalid backup name. You may try again (later)."));
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
    const QString stamp = now.toUTC().toString(QStringLiteral("yyyyMMdd_hhmmss"));
    QString target = path;
    target.insert(slash + 1, QStringLiteral("backup/%1_%2_").arg(stamp, m_userName));
    if (!m_files->uploadContent(content, target))
        return fail(tr("Can not write backup project. You may try again (later)."));
    return true;
}

void ZuMediaProjectClient::stopSync()
{
    m_syncStop = true;
    if (m_syncThread)
        m_syncThread->wakeUp();
}

quint64 ZuMediaProjectClient::openProjectCloudId()
{
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    ZuMediaProject* project = handler ? handler->currentProject() : nullptr;
    return project ? quint64(project->projectId()) : 0;
}

QString ZuMediaProjectClient::cloudProjectMeta(quint64 projectId)
{
    quint64 id = projectId;
    if (id == 0) {
        ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
        ZuMediaProject* open = handler ? handler->currentProject() : nullptr;
        id = open ? quint64(open->projectId()) : 0;
    }
    if (id == 0)
        return QString();
    for (ZuMediaProjectProperties* record : cloudProjects()) {
        if (quint64(record->id()) == id)
            return record->meta();
    }
    return QString();
}

QString ZuMediaProjectClient::projectAudioFileName(quint64 projectId)
{
    const quint64 id = projectId == 0 ? openProjectCloudId() : projectId;
    ZuMediaProjectProperties* record = cloudProjectById(id);
    return record ? record->name() + QStringLiteral(".wav") : QString();
}

qint64 ZuMediaProjectClient::cloudProjectSize(quint64 projectId, bool askAgain)
{
    ZuMediaProjectProperties* record = cloudProjectById(projectId);
    if (record && record->size() != 0 && !askAgain)
        return record->size();
    const QString folder = remoteProjectFolderById(projectId);
    // Without a folder (unknown project, refused name) nothing is asked.
    const qint64 size = folder.isEmpty() ? 0 : m_files->folderSize(folder + QLatin1Char('/'), false);
    if (record)
        record->setSize(size);
    return size;
}

bool ZuMediaProjectClient::deleteProject(quint64 projectId, const QString& text)
{
    return deleteCloudProject(projectId, text, true);
}

bool ZuMediaProjectClient::deleteCloudProject(quint64 projectId, const QString& text, bool removeLocal)
{
    if (projectId == 0)
        return false;
    ZuMediaProjectProperties* record = cloudProjectByIdFetched(projectId);
    if (!record) {
        reportMessage(tr("The project can not be deleted because it is not known in the cloud."), 0);
        return false;
    }
    if (quint64(record->ownerId()) != m_userId) {
        reportMessage(tr("You cannot delete a project that you don't own."), 0);
        return false;
    }
    // The local folder is computed while the record still exists.
    const QString localFolder = localProjectFolder(record);
    const QString remoteFolder = remoteProjectFolder(record);
    if (!remoteFolder.isEmpty())
        m_files->removeFolder(remoteFolder);
    reportWebspace(nullptr);
    const QDomElement result = call(kRequestDeleteProject,
                                    payload(kRequestDeleteProject, {QString::number(projectId), text}), true);
    const QDomElement success = result.firstChildElement(QStringLiteral("success"));
    if (success.isNull())
        return false;
    // Local data go only once the service has agreed.
    if (removeLocal)
        removeLocalProjectData(projectId, localFolder);
    clearCloudProjects();
    cloudProjects();
    emit cloudProjectsChanged();
    emit localProjectsChanged();
    if (ZuCloudProtocol::numberOf(success, QStringLiteral("id")) > 0) {
        reportMessage(tr("Project successfully deleted."), 1);
        return true;
    }
    reportMessage(tr("Delete Project: Reply error..."), 0);
    return false;
}

bool ZuMediaProjectClient::deleteProjectOf(ZuMediaProject* project, const QString& text)
{
    return project && deleteProject(quint64(project->projectId()), text);
}

bool ZuMediaProjectClient::addProjectMember(ZuMediaProject* project, ZuMediaProjectBuddy* buddy, const QString& text)
{
    if (!m_loggedIn || !project || !buddy)
        return false;
    buddies();
    ZuMediaProjectBuddy* known = buddy;
    if (buddy != m_ownBuddy && !m_knownUsers.contains(buddy)) {
        known = new ZuMediaProjectBuddy(buddy->m_name, buddy->m_id, false, nullptr);
        m_knownUsers.append(known);
    }
    if (!isStorageServerManaged()) {
        reportMessage(tr("Sorry, you can not share projects with cloud service %1. You must upgrade to a cloud "
                         "service supporting project sharing.")
                          .arg(vendor(0)),
                      0);
        return false;
    }
    const quint64 projectId = quint64(project->projectId());
    const quint64 buddyId = known->m_id;
    if (project->projectId() <= 0 || buddyId == 0)
        return false;
    const QDomElement result
        = call(kRequestAddMember,
               payload(kRequestAddMember, {QString::number(projectId), QString::number(buddyId), text}), true);
    if (result.firstChildElement(QStringLiteral("success")).isNull())
        return false;
    project->addMemberFolder(known->m_name, buddyId);
    saveCurrentProject();
    uploadProject(project);
    if (ZuMediaProjectProperties* record = cloudProjectById(projectId)) {
        if (record->membersKnown()) {
            QList<quint64> ids = record->memberIds();
            ids.append(buddyId);
            record->setMemberIds(ids);
        }
    }
    if (!m_buddyList.contains(known)) {
        m_buddyList.append(known);
        emit buddiesListChanged();
    }
    reportMessage(tr("%1 has been added to project %2.").arg(known->m_name, project->nodeName()), 1);
    return true;
}

bool ZuMediaProjectClient::removeProjectMember(quint64 projectId, quint64 userId, const QString& text)
{
    if (!m_loggedIn || projectId == 0 || userId == 0)
        return false;
    ZuMediaProjectBuddy* user = buddyInList(userId);
    if (!user) {
        reportMessage(tr("Can't remove project member: Friend not found."), 0);
        return false;
    }
    const QString name = user->m_name;
    if (name.isEmpty()) {
        reportMessage(tr("Can't remove project member: Friend has no name."), 0);
        return false;
    }
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    ZuMediaProject* project = handler ? handler->currentProject() : nullptr;
    if (!project || quint64(project->projectId()) != projectId) {
        reportMessage(tr("Can't remove project member when the project is not open."), 0);
        return false;
    }
    const QDomElement result
        = call(kRequestRemoveMember,
               payload(kRequestRemoveMember, {QString::number(projectId), QString::number(userId), text}), true);
    if (result.isNull())
        return false;
    if (result.firstChildElement(QStringLiteral("success")).isNull()) {
        reportMessage(tr("Server error removing project member."), 0);
        return false;
    }
    dropProjectMember(userId, projectId);
    project->removeMember(name, userId, true);
    saveCurrentProject();
    uploadProject(project);
    emit projectBuddiesListChanged();
    return true;
}

void ZuMediaProjectClient::projectChanged(ZuMediaProject* project)
{
    if (!project || project->filePath().isEmpty())
        return;
    for (ZuMediaProjectProperties* record : qAsConst(m_localProjects)) {
        if (record->filePath() == project->filePath())
            return;
        if (record->id() == project->projectId()) {
            record->setFilePath(project->filePath());
            return;
        }
    }
    m_localProjects.append(new ZuMediaProjectProperties(project->projectId(), project->owner(), QString(),
                                                        qint64(project->ownerId()), project->nodeName(),
                                                        project->filePath()));
    emit localProjectsChanged();
}

void ZuMediaProjectClient::localProjectDeleted(QString fileName)
{
    for (int i = 0; i < m_localProjects.size(); ++i) {
        ZuMediaProjectProperties* record = m_localProjects.at(i);
        if (record->filePath() != fileName)
            continue;
        m_localProjects.removeAt(i);
        const QString name = record->name();
        delete record;
        emit localProjectsChanged();
        reportMessage(tr("Local project %1 deleted.").arg(name), 1);
        return;
    }
}

QString ZuMediaProjectClient::localProjectFolderOf(const QString& ownerName, const QString& projectName)
{
    const QString projects = localProjectsFolder(ownerName);
    return projects.isEmpty() ? QString() : ZuLocalPath::childPath(m_localRoot, projects, {projectName});
}

QString ZuMediaProjectClient::localProjectFileOf(const QString& ownerName, const QString& projectName)
{
    const QString folder = localProjectFolderOf(ownerName, projectName);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + projectName + projectFileSuffix();
}

QString ZuMediaProjectClient::remoteProjectFolderOf(quint64 ownerId, const QString& ownerName, quint64 projectId,
                                                    const QString& projectName)
{
    const QString userFolder = userFolderName(ownerId, ownerName);
    if (userFolder.isEmpty() || !ZuLocalPath::isSafeComponent(projectName))
        return QString();
    return QStringLiteral("%1/projects/p%2_%3").arg(userFolder).arg(projectId).arg(projectName);
}

QString ZuMediaProjectClient::remoteProjectFileOf(quint64 ownerId, const QString& ownerName, quint64 projectId,
                                                  const QString& projectName)
{
    const QString folder = remoteProjectFolderOf(ownerId, ownerName, projectId, projectName);
    if (folder.isEmpty())
        return QString();
    return QStringLiteral("%1/p%2_%3%4").arg(folder).arg(projectId).arg(projectName, projectFileSuffix());
}

bool ZuMediaProjectClient::isLocalProjectFolder(const QString& folder) const
{
    if (!ZuLocalPath::liesBelow(m_localRoot, folder))
        return false;
    const QString root = ZuLocalPath::canonical(m_localRoot);
    const QStringList parts = ZuLocalPath::canonical(folder).mid(root.size() + 1).split(QLatin1Char('/'));
    return parts.size() == kProjectFolderDepth && parts.at(1) == QLatin1String(kProjectsFolder).mid(1);
}

void ZuMediaProjectClient::removeLocalCopy(ZuMediaProjectProperties* record, bool ask)
{
    if (!record || !m_localProjects.contains(record))
        return;
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    ZuMediaProject* open = handler ? handler->currentProject() : nullptr;
    if (open && open->projectId() == record->id())
        return;
    if (record->filePath().isEmpty() || !QFileInfo::exists(record->filePath()))
        return;
    const QString folder = QFileInfo(record->filePath()).absolutePath();
    // Only a project's own folder goes, never the root or a user's folder.
    if (!isLocalProjectFolder(folder))
        return;
    if (ask) {
        QString text = tr("The local project \"%1\" appears to have been deleted in the cloud").arg(record->name());
        if (quint64(record->ownerId()) != m_userId)
            text += tr(", or \"%1\" is no longer your friend.").arg(record->ownerName());
        else
            text += QLatin1Char('.');
        text += tr(" Do you wish to remove it (recommended)?");
        if (showMessageBox(QMessageBox::Question, nullptr, tr("Delete Local Project"), text,
                           QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes)
            return;
    }
    removeDirectory(folder);
    m_localProjects.removeAll(record);
    delete record;
    emit localProjectsChanged();
}

ZuMediaProjectProperties* ZuMediaProjectClient::cloudProjectByIdFetched(quint64 projectId)
{
    if (!m_loggedIn || projectId == 0)
        return nullptr;
    cloudProjects();
    return cloudProjectById(projectId);
}

void ZuMediaProjectClient::updateCloudRecord(ZuMediaProject* project)
{
    if (ZuMediaProjectProperties* record = cloudProjectById(quint64(project->projectId()))) {
        record->readProject(project);
        return;
    }
    m_cloudProjects.append(new ZuMediaProjectProperties(project->projectId(), project->owner(), QString(),
                                                        qint64(project->ownerId()), project->nodeName(), QString()));
    emit cloudProjectsChanged();
}

bool ZuMediaProjectClient::uploadProject(ZuMediaProject* project)
{
    if (!project)
        return false;
    if (!cloudProjectByIdFetched(quint64(project->projectId()))) {
        reportMessage(tr("The project %1 can not be uploaded because it is not known in the cloud.")
                          .arg(project->nodeName()),
                      0);
        return false;
    }
    const QString remote = remoteProjectFile(project);
    project->setModificationDate(QDateTime::currentDateTimeUtc());
    updateCloudRecord(project);
    const QByteArray bytes = nodeDocumentText(project, QStringLiteral("xml"));
    if (bytes.isEmpty() || remote.isEmpty())
        return false;
    if (!m_files->uploadContent(bytes, remote))
        return false;
    for (CachedDocument& entry : m_documentCache) {
        if (entry.projectId == quint64(project->projectId())) {
            entry.document = bytes;
            break;
        }
    }
    return true;
}

QByteArray ZuMediaProjectClient::downloadProjectFile(ZuMediaProjectProperties* record)
{
    const QString remote = remoteProjectFile(record);
    return remote.isEmpty() ? QByteArray() : m_files->downloadContent(remote);
}

ZuMediaProject* ZuMediaProjectClient::loadProjectDocument(const QByteArray& bytes)
{
    // Cloud copies are plain documents.
    return ZuMediaProject::loadFromData(bytes, nullptr);
}

bool ZuMediaProjectClient::addMembersToProject(ZuMediaProject* project)
{
    bool added = false;
    for (ZuMediaProjectBuddy* member : projectBuddiesOfProject(project))
        added = project->addMemberFolder(member->m_name, member->m_id) || added;
    added = project->addMemberFolder(m_userName, m_userId) || added;
    return added;
}

void ZuMediaProjectClient::dropProjectMember(quint64 userId, quint64 projectId)
{
    for (ZuMediaProjectProperties* record : cloudProjects()) {
        if (!record->membersKnown() || (projectId != 0 && quint64(record->id()) != projectId))
            continue;
        QList<quint64> ids = record->memberIds();
        if (ids.removeAll(userId) > 0)
            record->setMemberIds(ids);
    }
}

void ZuMediaProjectClient::startMediaSync(ZuMediaProject* project, ZuProgressHandler* progress)
{
    if (!project)
        return;
    const QByteArray bytes = cloudProjectDocument(quint64(project->projectId()));
    ZuMediaProject* copy = bytes.isEmpty() ? nullptr : loadProjectDocument(bytes);
    if (!copy)
        return;
    handOverSyncProject(copy, progress);
}

void ZuMediaProjectClient::forgetCloudProject(quint64 projectId)
{
    if (ZuMediaProjectProperties* local = localProjectById(projectId))
        removeLocalCopy(local, true);
    for (int i = 0; i < m_documentCache.size(); ++i) {
        if (m_documentCache.at(i).projectId == projectId) {
            m_documentCache.removeAt(i);
            break;
        }
    }
    if (ZuMediaProjectProperties* record = cloudProjectById(projectId)) {
        m_cloudProjects.removeAll(record);
        delete record;
        emit cloudProjectsChanged();
    }
}

void ZuMediaProjectClient::setClock(const std::function<QDateTime()>& clock)
{
    m_clock = clock;
}

void ZuMediaProjectClient::removeLocalProjectData(quint64 projectId, const QString& folder)
{
    if (!folder.isEmpty() && isLocalProjectFolder(folder))
        removeDirectory(folder);
    if (ZuMediaProjectProperties* record = localProjectById(projectId)) {
        m_localProjects.removeAll(record);
        delete record;
    }
}

ZuMediaProject* ZuMediaProjectClient::openLocalProject(ZuMediaProjectProperties* record, ZuProgressHandler* progress)
{
    if (!record || record->filePath().isEmpty())
        return nullptr;
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    ZuMediaProject* project = handler ? handler->loadProject(record->filePath()) : nullptr;
    if (!project)
        return nullptr;
    if (!m_loggedIn) {
        project->setCurrentUser(m_userName, 0);
        return project;
    }
    const qint64 id = record->id();
    for (ZuMediaProjectProperties* cloud : cloudProjects()) {
        if (cloud->id() != id)
            continue;
        project->setCurrentUser(m_userName, qint64(m_userId.load()));
        syncProject(project, progress);
    }
    return project;
}

QStringList ZuMediaProjectClient::localMediaFiles(ZuMediaProject* project)
{
    if (!m_loggedIn)
        return {};
    const QString folder = localProjectFolder(project);
    return folder.isEmpty() ? QStringList() : mediaFilesInFolder(folder);
}

QStringList ZuMediaProjectClient::mediaFilesInFolder(const QString& folder)
{
    const QStringList suffixes = mediaSuffixes();
    const auto absolute = [&folder](const QString& entry) {
        return entry.startsWith(folder) ? entry : folder + QLatin1Char('/') + entry;
    };
    QStringList files;
    const QStringList entries
        = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString& entry : entries) {
        if (!firstMediaSuffix(entry, suffixes).isEmpty())
            files.append(absolute(entry));
    }
    for (const QString& sub : subDirectories(folder)) {
        // A linked folder may lead back up the tree.
        if (!QFileInfo(sub).isSymLink())
            files.append(mediaFilesInFolder(absolute(sub)));
    }
    return files;
}

// Messages and chats.

QList<ZuNetMessage*> ZuMediaProjectClient::receivedMessages()
{
    return m_messages->receivedMessages();
}

QList<ZuNetMessage*> ZuMediaProjectClient::sentMessages()
{
    return m_messages->sentMessages();
}

bool ZuMediaProjectClient::sendMessage(ZuNetMessage* message)
{
    if (!m_loggedIn || !message)
        return false;
    QString text = message->text();
    text.replace(QLatin1Char('&'), QLatin1Char('+'));
    text.replace(QLatin1Char('<'), QLatin1Char('('));
    text.replace(QLatin1Char('>'), QLatin1Char(')'));
    const QDomElement success
        = call(kRequestSendMessage,
               payload(kRequestSendMessage,
                       {QString::number(message->m_type), QString::number(message->m_receiverId), text,
                        QString::number(message->m_replyId), QString::number(message->m_projectId)}),
               false)
              .firstChildElement(QStringLiteral("success"));
    if (success.isNull())
        return false;
    const qint64 date = ZuCloudProtocol::numberOf(success, QStringLiteral("date"));
    message->m_date = date > 0 ? date : QDateTime::currentMSecsSinceEpoch();
    const qint64 id = ZuCloudProtocol::numberOf(success, QStringLiteral("id"));
    if (id > 0)
        message->m_id = quint64(id);
    return true;
}

bool ZuMediaProjectClient::handleMessage(ZuNetMessage* message, bool act)
{
    if (!message || !act)
        return false;
    const int type = message->m_type;
    if (type == kMessagePlain || type == kMessagePlainOther) {
        const bool sent = sendMessage(message);
        if (!sent && !m_loggedIn) {
            // No user, no outbox to keep it in.
            delete message;
            return false;
        }
        if (!sent) {
            // Kept as not delivered: id 0, dated now.
            message->m_id = 0;
            if (message->m_date == 0)
                message->m_date = QDateTime::currentMSecsSinceEpoch();
            m_messages->addSent(message);
            return false;
        }
        m_messages->addSent(message);
        emit messageSent(message);
        return true;
    }
    if (type == kMessageRefused || type == kMessageRefusedOther) {
        delete message;
        return false;
    }
    QString defaultText;
    bool done = false;
    switch (type) {
    case kMessageFriendRequest:
        done = connectBuddy(message->m_receiverId, message->text());
        defaultText = tr("%1 wants to be friends with you.").arg(m_userName);
        break;
    case kMessageFriendAccepted:
        done = connectBuddy(message->m_receiverId, message->text());
        defaultText = tr("%1 is now friends with you.").arg(m_userName);
        break;
    case kMessageInvitationRejected:
        done = removeBuddy(message->m_receiverId, message->text());
        defaultText = tr("%1 has rejected your invitation.").arg(m_userName);
        break;
    case kMessageFriendshipEnded:
        done = removeBuddy(message->m_receiverId, message->text());
        defaultText = tr("%1 has ended friendship with you.").arg(m_userName);
        break;
    case kMessageJoinedProject:
    case kMessageProjectDeleted:
    case kMessageLeftProject:
        done = actOnProjectMessage(message, &defaultText);
        break;
    default:
        // Status records and the types without action are not sent here.
        return false;
    }
    if (!done) {
        delete message;
        return false;
    }
    if (message->text().isEmpty())
        message->setText(defaultText);
    m_messages->addSent(message);
    emit messageSent(message);
    return true;
}

bool ZuMediaProjectClient::actOnProjectMessage(ZuNetMessage* message, QString* defaultText)
{
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    ZuMediaProject* open = handler ? handler->currentProject() : nullptr;
    const quint64 projectId = message->m_projectId;
    switch (message->m_type) {
    case kMessageJoinedProject: {
        ZuMediaProjectBuddy* receiver = open ? buddyInList(message->m_receiverId) : nullptr;
        if (!receiver)
            return false;
        const QString name = receiver->m_name;
        if (!addProjectMember(open, receiver, message->text()))
            return false;
        *defaultText = tr("%1 has joined project %2").arg(name, open->nodeName());
        return true;
    }
    case kMessageProjectDeleted: {
        if (projectId != 0 && openProjectCloudId() == projectId)
            stopSync();
        ZuMediaProjectProperties* record = cloudProjectByIdFetched(projectId);
        if (!record) {
            reportMessage(tr("The project can not be deleted because it is not known in the cloud."), 0);
            return false;
        }
        const QString name = record->name();
        if (!deleteProject(projectId, message->text()))
            return false;
        *defaultText = tr("Project %1 has been deleted.").arg(name);
        return true;
    }
    case kMessageLeftProject: {
        if (!open || (projectId != 0 && quint64(open->projectId()) != projectId))
            return false;
        ZuMediaProjectBuddy* receiver = buddyInList(message->m_receiverId);
        if (!receiver)
            return false;
        const QString name = receiver->m_name;
        const QString project = open->nodeName();
        if (!removeProjectMember(quint64(open->projectId()), message->m_receiverId, message->text()))
            return false;
        *defaultText = tr("%1 has left project %2.").arg(name, project);
        return true;
    }
    default:
        return false;
    }
}

void ZuMediaProjectClient::removeBuddyFromOwnProject(quint64 userId)
{
    for (ZuMediaProjectProperties* record : cloudProjects()) {
        if (quint64(record->ownerId()) == m_userId && record->membersKnown()
            && record->memberIds().contains(userId)) {
            // Acts only when that project is open.
            removeProjectMember(quint64(record->id()), userId, QString());
            return;
        }
    }
}

bool ZuMediaProjectClient::removeMessages(int type, const QString& text, qint64 date, bool inReceived, bool inSent)
{
    return m_messages->removeMessages(type, text, date, inReceived, inSent);
}

bool ZuMediaProjectClient::removeMessageById(quint64 messageId, bool inReceived, bool inSent)
{
    return m_messages->removeMessageById(messageId, inReceived, inSent);
}

bool ZuMediaProjectClient::clearMessages(bool received, bool sent)
{
    return m_messages->clearMessages(received, sent);
}

quint64 ZuMediaProjectClient::createChat(const QString& name, quint64 projectId)
{
    if (!m_loggedIn)
        return 0;
    const QDomElement result
        = call(kRequestCreateChat, payload(kRequestCreateChat, {name, QString::number(projectId)}), true);
    if (result.isNull())
        return 0;
    const QDomElement success = result.firstChildElement(QStringLiteral("success"));
    if (success.isNull()) {
        reportMessage(tr("Create chat: Server Reply error (1)!"), 0);
        return 0;
    }
    const qint64 id = ZuCloudProtocol::numberOf(success, QStringLiteral("id"));
    if (id <= 0) {
        reportMessage(tr("Create chat: id error"), 0);
        return 0;
    }
    return quint64(id);
}

bool ZuMediaProjectClient::postChatLine(quint64 chatId, const QString& text)
{
    if (!m_loggedIn)
        return false;
    const QString line = QStringLiteral("%1: %2").arg(nameOfBuddy(0), text);
    const QDomElement result
        = call(kRequestChatLine, payload(kRequestChatLine, {QString::number(chatId), line}), true);
    return !result.firstChildElement(QStringLiteral("success")).isNull();
}

QStringList ZuMediaProjectClient::chatEntries(quint64 chatId, int count)
{
    QStringList entries;
    if (!m_loggedIn)
        return entries;
    const QDomElement chat
        = call(kRequestChatEntries, payload(kRequestChatEntries, {QString::number(chatId), QString::number(count)}),
               true)
              .firstChildElement(QStringLiteral("success"))
              .firstChildElement(QStringLiteral("chat"));
    const QDomNodeList elements = chat.elementsByTagName(QStringLiteral("entry"));
    for (int i = 0; i < elements.size(); ++i) {
        const QString text = elements.at(i).toElement().firstChildElement(QStringLiteral("text")).text();
        if (!text.isEmpty())
            entries.append(text);
    }
    return entries;
}

QList<ZuNetChat*> ZuMediaProjectClient::chats()
{
    if (!m_loggedIn)
        return {};
    m_chatList.clear();
    const QDomElement list = call(kRequestChats, payload(kRequestChats, {}), true)
                                 .firstChildElement(QStringLiteral("success"))
                                 .firstChildElement(QStringLiteral("chats"));
    const QDomNodeList elements = list.elementsByTagName(QStringLiteral("chat"));
    for (int i = 0; i < elements.size(); ++i) {
        const QDomElement element = elements.at(i).toElement();
        const QString name = element.firstChildElement(QStringLiteral("name")).text();
        const qint64 id = ZuCloudProtocol::numberOf(element, QStringLiteral("id"));
        if (name.isEmpty() || id <= 0)
            continue;
        const qint64 project = ZuCloudProtocol::numberOf(element, QStringLiteral("projectid"));
        const qint64 owner = ZuCloudProtocol::numberOf(element, QStringLiteral("ownerid"));
        // Records are kept for the session, so pointers from an earlier list stay valid.
        ZuNetChat* chat = nullptr;
        for (const std::unique_ptr<ZuNetChat>& known : m_chatRecords) {
            if (known->m_chatId == quint64(id)) {
                chat = known.get();
                break;
            }
        }
        if (!chat) {
            m_chatRecords.emplace_back(std::make_unique<ZuNetChat>(name, QLatin1String(kChatKind), quint64(id), 0, 0));
            chat = m_chatRecords.back().get();
        }
        chat->m_name = name;
        chat->m_projectId = project > 0 ? quint64(project) : 0;
        chat->m_ownerId = owner > 0 ? quint64(owner) : 0;
        m_chatList.append(chat);
    }
    return m_chatList;
}

ZuNetChat* ZuMediaProjectClient::chatById(quint64 chatId)
{
    for (int pass = 0; pass < 2; ++pass) {
        for (ZuNetChat* chat : qAsConst(m_chatList)) {
            if (chat->m_chatId == chatId)
                return chat;
        }
        if (pass == 0)
            chats();
    }
    return nullptr;
}

void ZuMediaProjectClient::clearChats()
{
    m_chatList.clear();
    m_chatRecords.clear();
}

ZuHostAddress* ZuMediaProjectClient::hostAddress()
{
    return &m_hostAddress;
}

// Local and remote folders grow here.

QString ZuMediaProjectClient::localUserFolderOf(quint64 userId)
{
    if (userId == 0 || userId == m_userId)
        return localUserFolder(QString());
    ZuMediaProjectBuddy* user = buddyById(userId);
    return user ? localUserFolder(user->m_name) : QString();
}

QString ZuMediaProjectClient::localUserFolder(const QString& userName)
{
    const QString name = userName.isEmpty() ? m_userName : cleanUserName(userName);
    const QString folder = ZuLocalPath::childPath(m_localRoot, m_localRoot, {name});
    if (!folder.isEmpty())
        ensureDirectory(folder);
    return folder;
}

QString ZuMediaProjectClient::localProjectsFolder(const QString& userName)
{
    const QString userFolder = localUserFolder(userName);
    return userFolder.isEmpty() ? QString() : userFolder + QLatin1String(kProjectsFolder);
}

QString ZuMediaProjectClient::localProjectFolderById(quint64 projectId)
{
    const quint64 id = projectId == 0 ? openProjectCloudId() : projectId;
    ZuMediaProjectProperties* record = id == 0 ? nullptr : cloudProjectById(id);
    return record ? localProjectFolder(record) : QString();
}

QString ZuMediaProjectClient::localProjectFolder(ZuMediaProjectProperties* record)
{
    return record ? localProjectFolderOf(record->ownerName(), record->name()) : QString();
}

QString ZuMediaProjectClient::localProjectFolder(ZuMediaProject* project)
{
    return project ? localProjectFolderOf(project->owner(), project->nodeName()) : QString();
}

QString ZuMediaProjectClient::localProjectFile(ZuMediaProjectProperties* record)
{
    return record ? localProjectFileOf(record->ownerName(), record->name()) : QString();
}

QString ZuMediaProjectClient::localProjectFile(ZuMediaProject* project)
{
    return project ? localProjectFileOf(project->owner(), project->nodeName()) : QString();
}

QString ZuMediaProjectClient::localInboxFile()
{
    return messageCachePath(localUserFolder(QString()), kInboxFileName);
}

QString ZuMediaProjectClient::localOutboxFile()
{
    return messageCachePath(localUserFolder(QString()), kOutboxFileName);
}

QString ZuMediaProjectClient::userFolderName(quint64 userId, const QString& userName)
{
    const quint64 id = userId == 0 ? m_userId.load() : userId;
    const QString name = userName.isEmpty() ? m_userName : cleanUserName(userName);
    if (!ZuLocalPath::isSafeComponent(name))
        return QString();
    return QStringLiteral("u%1_%2").arg(id).arg(name);
}

QString ZuMediaProjectClient::remoteProjectFile(ZuMediaProject* project)
{
    if (!project)
        return QString();
    return remoteProjectFileOf(quint64(project->ownerId()), project->owner(), quint64(project->projectId()),
                               project->nodeName());
}

QString ZuMediaProjectClient::remoteProjectFile(ZuMediaProjectProperties* record)
{
    if (!record)
        return QString();
    return remoteProjectFileOf(quint64(record->ownerId()), record->ownerName(), quint64(record->id()),
                               record->name());
}

QString ZuMediaProjectClient::remoteProjectFolder(ZuMediaProjectProperties* record)
{
    if (!record)
        return QString();
    return remoteProjectFolderOf(quint64(record->ownerId()), record->ownerName(), quint64(record->id()),
                                 record->name());
}

QString ZuMediaProjectClient::remoteProjectFolderById(quint64 projectId)
{
    const quint64 id = projectId == 0 ? openProjectCloudId() : projectId;
    ZuMediaProjectProperties* record = id == 0 ? nullptr : cloudProjectById(id);
    return record ? remoteProjectFolder(record) : QString();
}

QString ZuMediaProjectClient::remoteProjectFolder(ZuMediaProject* project)
{
    if (!project)
        return QString();
    return remoteProjectFolderOf(quint64(project->ownerId()), project->owner(), quint64(project->projectId()),
                                 project->nodeName());
}

QString ZuMediaProjectClient::remoteInboxFile()
{
    return messageCachePath(userFolderName(0, QString()), kInboxFileName);
}

QString ZuMediaProjectClient::remoteOutboxFile()
{
    return messageCachePath(userFolderName(0, QString()), kOutboxFileName);
}

bool ZuMediaProjectClient::remoteFileExists(const QString& path)
{
    return m_files->fileExists(path);
}

QStringList ZuMediaProjectClient::remoteFileNames(const QString& remoteFolder)
{
    return m_files->listFiles(remoteFolder);
}

void ZuMediaProjectClient::queueDownload(const QString& remote, const QString& local, INetFileInformer* informer)
{
    m_files->download(remote, local, informer);
}

void ZuMediaProjectClient::queueUpload(const QString& remote, const QString& local, INetFileInformer* informer)
{
    m_files->upload(remote, local, informer);
}

QByteArray ZuMediaProjectClient::downloadFile(const QString& remote)
{
    return m_files->downloadContent(remote);
}

bool ZuMediaProjectClient::uploadFile(const QString& remote, const QByteArray& bytes)
{
    return m_files->uploadContent(bytes, remote);
}

// Services.

void ZuMediaProjectClient::setProcessInterface(IMediaClipCopy* process)
{
    m_process = process;
}

void ZuMediaProjectClient::addStorageService(ZuNetfileTransfer* service)
{
    m_storageServices.append(service);
}

QStringList ZuMediaProjectClient::storageServiceNames() const
{
    QStringList names;
    for (ZuNetfileTransfer* service : m_storageServices)
        names.append(service->serviceName());
    return names;
}

bool ZuMediaProjectClient::isStorageServerManaged() const
{
    ZuNetfileTransfer* storage = m_files ? m_files->transferer() : nullptr;
    return storage && storage->isServerManaged();
}

void ZuMediaProjectClient::setProjectFileSuffix(const QString& suffix)
{
    projectSuffix() = suffix;
}

QString ZuMediaProjectClient::projectFileSuffix()
{
    return projectSuffix();
}

// Media sync.

namespace {

constexpr int kRequestMediaUploaded = 13;
constexpr int kRequestSyncProject = 46;
constexpr int kMaxRemoteFolderDepth = 16;
constexpr char kTrashFolder[] = "trash";
constexpr char kOtherMediaFolder[] = "media";
constexpr char kFlacSuffix[] = ".flac";
constexpr char kWavSuffix[] = ".wav";
constexpr char kAifSuffix[] = ".aif";
constexpr char kCopySuffix[] = ".part";

bool isMediaFile(const QString& path)
{
    return path.endsWith(QLatin1String(kWavSuffix), Qt::CaseInsensitive)
        || path.endsWith(QLatin1String(kAifSuffix), Qt::CaseInsensitive)
        || path.endsWith(QLatin1String(kFlacSuffix), Qt::CaseInsensitive);
}

// The path cut before its last "." with the suffix appended.
QString withSuffix(const QString& path, const char* suffix)
{
    return path.left(path.lastIndexOf(QLatin1Char('.'))) + QLatin1String(suffix);
}

// Whether a ".flac" path stands for the used name: its ".wav" form ends with it.
bool flacStandsFor(const QString& path, const QString& used)
{
    return path.endsWith(QLatin1String(kFlacSuffix), Qt::CaseInsensitive)
        && withSuffix(path, kWavSuffix).endsWith(used);
}

// Copies over the target only once the copy is complete.
bool replaceFile(const QString& source, const QString& target)
{
    const QString part = target + QLatin1String(kCopySuffix);
    QFile::remove(part);
    if (!QFile::copy(source, part))
        return false;
    if (QFile::exists(target) && !QFile::remove(target)) {
        QFile::remove(part);
        return false;
    }
    return QFile::rename(part, target);
}

QString folderOf(const QString& path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')));
}

} // namespace

QString ZuMediaProjectClient::trashFolderName()
{
    return QLatin1String(kTrashFolder);
}

bool ZuMediaProjectClient::onGuiThread() const
{
    return QThread::currentThread() == thread();
}

void ZuMediaProjectClient::queueOnGuiThread(const std::function<void()>& work)
{
    // The work goes through a list of our own: the event carries no data.
    {
        std::lock_guard<std::mutex> lock(m_guiWorkMutex);
        m_guiWork.append(work);
    }
    QMetaObject::invokeMethod(this, "runGuiWork", Qt::QueuedConnection);
}

void ZuMediaProjectClient::runGuiWork()
{
    QList<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(m_guiWorkMutex);
        work.swap(m_guiWork);
    }
    for (const std::function<void()>& step : qAsConst(work))
        step();
}

void ZuMediaProjectClient::retireProject(ZuMediaProject* project)
{
    if (!project)
        return;
    if (onGuiThread()) {
        project->release();
        return;
    }
    // Projects belong to the GUI thread; they go there.
    {
        std::lock_guard<std::mutex> lock(m_transferMutex);
        m_retiredProjects.append(project);
    }
    queueOnGuiThread([this] { releaseRetiredProjects(); });
}

void ZuMediaProjectClient::releaseRetiredProjects()
{
    QList<ZuMediaProject*> retired;
    {
        std::lock_guard<std::mutex> lock(m_transferMutex);
        retired.swap(m_retiredProjects);
    }
    for (ZuMediaProject* project : qAsConst(retired))
        project->release();
}

void ZuMediaProjectClient::handOverSyncProject(ZuMediaProject* copy, ZuProgressHandler* progress)
{
    if (!copy)
        return;
    ZuMediaProject* replaced = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_transferMutex);
        replaced = m_pendingProject;
        m_pendingProject = copy;
        m_pendingUserName = m_userName;
        m_pendingUserId = m_userId;
    }
    m_progressHandler = progress;
    retireProject(replaced);
    if (m_syncThread)
        m_syncThread->wakeUp();
}

void ZuMediaProjectClient::resetSyncState()
{
    ZuMediaProject* current = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_transferMutex);
        m_transferRecords.clear();
        current = m_syncProject;
        m_syncProject = nullptr;
        m_pendingTransfers = 0;
    }
    m_ownFiles.clear();
    m_presentFiles.clear();
    m_downloadList.clear();
    m_abortRequested = false;
    m_syncChanged = false;
    retireProject(current);
}

bool ZuMediaProjectClient::saveCurrentProject()
{
    if (!onGuiThread()) {
        // The project belongs to the GUI thread; the save happens there later.
        queueOnGuiThread([this] { saveCurrentProject(); });
        return false;
    }
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    return handler && handler->saveProject(true, false);
}

void ZuMediaProjectClient::fileTransferred(const QString& remote, const QString& local, bool isUpload,
                                           const QString& message)
{
    {
        std::lock_guard<std::mutex> lock(m_transferMutex);
        // Only a running synchronisation takes records.
        if (!m_syncProject)
            return;
        m_transferRecords.append({remote, local, message, isUpload ? 1 : 0});
    }
    if (m_syncThread)
        m_syncThread->wakeUp();
}

bool ZuMediaProjectClient::syncInterrupted()
{
    if (!m_syncThread || !m_syncThread->isActive() || m_abortRequested || m_syncStop)
        return true;
    std::lock_guard<std::mutex> lock(m_transferMutex);
    return !m_syncProject || m_pendingProject;
}

void ZuMediaProjectClient::syncMediaFiles()
{
    while (m_syncThread && m_syncThread->isActive()) {
        if (syncPass() == PassEnd::End)
            return;
    }
}

ZuMediaProjectClient::PassEnd ZuMediaProjectClient::syncPass()
{
    if (m_syncStop) {
        m_syncStop = false;
        m_files->cancelTransfers();
        resetSyncState();
        queueOnGuiThread([this] {
            saveCurrentProject();
            if (ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance())
                handler->closeProject();
        });
    }
    if (m_abortRequested)
        resetSyncState();
    if (takeOverPendingProject() && syncInterrupted())
        return PassEnd::NextPass;
    if (!m_syncProject)
        return PassEnd::End;

    TransferRecord record;
    bool haveRecord = false;
    {
        std::lock_guard<std::mutex> lock(m_transferMutex);
        if (!m_transferRecords.isEmpty()) {
            record = m_transferRecords.takeFirst();
            m_pendingTransfers = qMax(0, m_pendingTransfers - 1);
            haveRecord = true;
        }
    }
    if (haveRecord) {
        transferFinished(record.remote, record.local, record.isUpload != 0, record.message);
        if (syncInterrupted())
            return PassEnd::NextPass;
    }

    if (!m_downloadList.isEmpty()) {
        queueNextDownload();
        if (syncInterrupted())
            return PassEnd::NextPass;
    }

    QString received;
    {
        std::lock_guard<std::mutex> lock(m_transferMutex);
        if (!m_receivedFiles.isEmpty())
            received = m_receivedFiles.takeFirst();
    }
    if (!received.isEmpty()) {
        offerToHost(received);
        emit mediaFileReceived(received);
    }

    if (!m_presentFiles.isEmpty())
        offerToHost(m_presentFiles.takeFirst());

    if (!m_ownFiles.isEmpty()) {
        uploadOwnFile();
        if (syncInterrupted())
            return PassEnd::NextPass;
    }

    if (!m_syncProject)
        return PassEnd::End;
    bool recordsLeft = false;
    int pending = 0;
    {
        std::lock_guard<std::mutex> lock(m_transferMutex);
        recordsLeft = !m_transferRecords.isEmpty() || !m_receivedFiles.isEmpty();
        pending = m_pendingTransfers;
    }
    if (recordsLeft || !m_presentFiles.isEmpty() || !m_ownFiles.isEmpty() || !m_downloadList.isEmpty())
        return PassEnd::NextPass;
    // The next transferred-file record wakes the thread again.
    if (pending != 0)
        return PassEnd::End;
    finishSync();
    return PassEnd::End;
}

bool ZuMediaProjectClient::takeOverPendingProject()
{
    {
        std::lock_guard<std::mutex> lock(m_transferMutex);
        if (!m_pendingProject)
            return false;
    }
    resetSyncState();
    ZuMediaProject* project = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_transferMutex);
        project = m_pendingProject;
        m_pendingProject = nullptr;
        m_syncProject = project;
        m_syncUserName = m_pendingUserName;
        m_syncUserId = m_pendingUserId;
    }
    if (!project)
        return true;
    // Quotas may have changed since the last synchronisation.
    {
        std::lock_guard<std::mutex> lock(m_syncQuotaMutex);
        m_syncQuotas.clear();
    }
    const QString remoteFolder = remoteProjectFolder(project);
    const QString localFolder = localProjectFolder(project);
    if (remoteFolder.isEmpty() || localFolder.isEmpty()) {
        resetSyncState();
        return true;
    }
    m_ownFiles = project->memberMediaFiles(m_syncUserName, m_syncUserId);
    for (const QString& file : project->mediaFilesOfOwner(QString())) {
        const QString name = confinedMediaName(localFolder, cleanFileName(file));
        if (name.isEmpty())
            continue;
        const QString local = QStringLiteral("%1/%2").arg(localFolder, name);
        if (QFile::exists(local)) {
            m_presentFiles.append(local);
        } else {
            m_downloadList.append(QStringLiteral("%1/%2").arg(remoteFolder, name));
            m_downloadList.append(local);
        }
    }
    reportMessage(tr("Removing unused local media files..."), 1);
    removeUnusedLocalMediaFiles(project);
    return true;
}

QString ZuMediaProjectClient::confinedMediaName(const QString& localFolder, const QString& name)
{
    QString relative = name;
    const QString prefix = localFolder + QLatin1Char('/');
    if (relative.startsWith(prefix))
        relative = relative.mid(prefix.size());
    const QStringList parts = relative.split(QLatin1Char('/'));
    // A media folder, then at least a file name.
    if (parts.size() < 2)
        return QString();
    QStringList folders = ZuMediaClip::mediaFolderNames();
    folders.append(QLatin1String(kOtherMediaFolder));
    if (!folders.contains(parts.first()))
        return QString();
    if (ZuLocalPath::childPath(m_localRoot, localFolder, parts).isEmpty())
        return QString();
    return relative;
}

quint64 ZuMediaProjectClient::syncOwnerOf(const QString& remotePath)
{
    const quint64 owner = userIdFromFolderName(remotePath);
    return owner == 0 ? m_syncUserId : owner;
}

void ZuMediaProjectClient::queueNextDownload()
{
    QString remote = m_downloadList.takeFirst();
    QString local = m_downloadList.isEmpty() ? QString() : m_downloadList.takeFirst();
    if (local.isEmpty())
        return;
    qint64 size = m_files->fileSize(remote, false);
    if (size <= 0) {
        const QString flac = withSuffix(remote, kFlacSuffix);
        size = m_files->fileSize(flac, false);
        if (size <= 0)
            return;
        remote = flac;
        local = withSuffix(local, kFlacSuffix);
    }
    const quint64 owner = syncOwnerOf(remote);
    switch (syncQuotaAllows(owner, quint64(size), false)) {
    case QuotaAnswer::Allowed:
        break;
    case QuotaAnswer::Unknown:
        // The request's failure was reported; the next synchronisation tries again.
        return;
    case QuotaAnswer::Refused:
        m_downloadList.clear();
        m_presentFiles.clear();
        reportQuotaExhausted(owner, false);
        return;
    }
    ensureDirectory(folderOf(local));
    setDownloadName(local);
    {
        std::lock_guard<std::mutex> lock(m_transferMutex);
        ++m_pendingTransfers;
    }
    m_syncChanged = true;
    m_files->download(remote, local, this);
}

void ZuMediaProjectClient::offerToHost(const QString& path)
{
    IMediaClipCopy* process = m_process;
    if (!process)
        return;
    const QString target = process->hostTargetFile(path);
    if (target.isEmpty() || target == path)
        return;
    if (QFile::copy(path, target))
        process->mediaFileCopied(target);
}

void ZuMediaProjectClient::uploadOwnFile()
{
    const QString name = cleanFileName(m_ownFiles.takeFirst());
    const QString remoteFolder = remoteProjectFolder(m_syncProject);
    const QString localFolder = localProjectFolder(m_syncProject);
    if (name.isEmpty() || remoteFolder.isEmpty() || localFolder.isEmpty())
        return;
    const QString relative = confinedMediaName(localFolder, name);
    if (relative.isEmpty())
        return;
    const QString local = QStringLiteral("%1/%2").arg(localFolder, relative);
    const QString remote = QStringLiteral("%1/%2").arg(remoteFolder, relative);
    if (IMediaClipCopy* process = m_process) {
        bool replace = false;
        const QString source = process->mediaSourceFile(name, replace);
        if (source != name) {
            ensureDirectory(folderOf(local));
            if (replace && QFile::exists(local))
                replaceFile(source, local);
            else if (!QFile::exists(local))
                QFile::copy(source, local);
        }
    }
    if (!QFile::exists(local) || m_files->fileExists(remote))
        return;
    const quint64 owner = syncOwnerOf(remoteFolder);
    switch (syncQuotaAllows(owner, quint64(QFileInfo(local).size()), true)) {
    case QuotaAnswer::Allowed:
        break;
    case QuotaAnswer::Unknown:
        return;
    case QuotaAnswer::Refused:
        reportQuotaExhausted(owner, true);
        m_ownFiles.clear();
        return;
    }
    const bool uncompressed = remote.endsWith(QLatin1String(kWavSuffix), Qt::CaseInsensitive)
        || remote.endsWith(QLatin1String(kAifSuffix), Qt::CaseInsensitive);
    if (uncompressed && m_files->fileExists(withSuffix(remote, kFlacSuffix)))
        return;
    setUploadName(local);
    {
        std::lock_guard<std::mutex> lock(m_transferMutex);
        ++m_pendingTransfers;
    }
    m_syncChanged = true;
    m_files->upload(remote, local, this);
}

void ZuMediaProjectClient::transferFinished(const QString& remote, const QString& local, bool isUpload,
                                           const QString& message)
{
    if (!message.isEmpty()) {
        // A failed media download is tried again by the next synchronisation.
        if (isUpload || !isMediaFile(local))
            reportMessage(message, 1);
        return;
    }
    if (!isUpload) {
        setDownloadName(QString());
        if (QFile::exists(local)) {
            std::lock_guard<std::mutex> lock(m_transferMutex);
            m_receivedFiles.append(local);
        }
        return;
    }
    if (!m_loggedIn)
        return;
    setUploadName(QString());
    // The project being synchronised stands for the open one: both are the same cloud project.
    if (isMediaFile(local) && m_syncProject && m_syncProject->projectId() > 0)
        call(kRequestMediaUploaded,
             payload(kRequestMediaUploaded, {QString::number(m_syncProject->projectId())}), true);
    reportMessage(tr("%1 uploaded successfully.").arg(QFileInfo(local).fileName()), 1);
}

ZuMediaProjectClient::QuotaAnswer ZuMediaProjectClient::syncQuotaAllows(quint64 owner, quint64 bytes, bool upload)
{
    ZuMediaProjectBuddy::Quota quota;
    {
        std::lock_guard<std::mutex> lock(m_syncQuotaMutex);
        quota = m_syncQuotas.value(owner);
    }
    if (!quota.loaded) {
        const QDomElement result = call(kRequestQuota, payload(kRequestQuota, {QString::number(owner)}), false);
        const QDomElement q
            = result.firstChildElement(QStringLiteral("success")).firstChildElement(QStringLiteral("quota"));
        if (q.isNull())
            return QuotaAnswer::Unknown;
        readQuota(q, quota);
        std::lock_guard<std::mutex> lock(m_syncQuotaMutex);
        m_syncQuotas.insert(owner, quota);
    }
    const bool allowed = upload ? quota.remainUpstream >= bytes && quota.remainStorage >= bytes
                                : quota.remainDownstream >= bytes;
    if (!allowed)
        return QuotaAnswer::Refused;
    // The transfer's bytes count at once, so later checks need no request.
    std::lock_guard<std::mutex> lock(m_syncQuotaMutex);
    ZuMediaProjectBuddy::Quota& kept = m_syncQuotas[owner];
    if (upload) {
        kept.remainUpstream -= bytes;
        kept.remainStorage -= bytes;
    } else {
        kept.remainDownstream -= bytes;
    }
    return QuotaAnswer::Allowed;
}

void ZuMediaProjectClient::reportQuotaExhausted(quint64 owner, bool upload)
{
    if (owner == m_syncUserId) {
        reportMessage(upload ? tr("Can not upload media files, your webspace quota has been exhausted.")
                             : tr("Can not download media files, your download traffic quota has been exhausted."),
                      0);
        return;
    }
    // The owner's name is user information of the GUI thread.
    queueOnGuiThread([this, owner, upload] {
        const QString name = nameOfBuddy(owner);
        reportMessage(upload ? tr("Can not upload media files, %1's webspace quota has been exhausted.").arg(name)
                             : tr("Can not download media files, %1's download traffic quota has been exhausted.")
                                   .arg(name),
                      0);
    });
}

void ZuMediaProjectClient::finishSync()
{
    ZuMediaProject* project = m_syncProject;
    const QString localFolder = localProjectFolder(project);
    const QStringList used = project->memberMediaFiles(m_syncUserName, m_syncUserId);
    const QStringList stored = remoteMemberMediaFiles(remoteProjectFolder(project), m_syncUserName);
    if (removeUnusedRemoteMediaFiles(localFolder, used, stored))
        m_syncChanged = true;
    if (m_syncChanged) {
        const quint64 cloudId = quint64(project->projectId());
        const bool ownProject = project->ownerId() == m_syncUserId;
        // The cloud list and the webspace report belong to the GUI thread.
        queueOnGuiThread([this, cloudId, ownProject] {
            const qint64 size = cloudProjectSize(cloudId, true);
            emit cloudProjectSizeChanged(cloudId, qulonglong(qMax<qint64>(0, size)));
            if (ownProject)
                reportWebspace(nullptr);
        });
    }
    resetSyncState();
    reportMessage(tr("Sync Project complete."), 1);
}

void ZuMediaProjectClient::removeUnusedLocalMediaFiles(ZuMediaProject* project)
{
    if (!project)
        return;
    const QString localFolder = localProjectFolder(project);
    // What lies in the trash stays there.
    const QString trash = QStringLiteral("%1/%2/").arg(localFolder, QLatin1String(kTrashFolder));
    QStringList candidates = localMediaFiles(project);
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&trash](const QString& candidate) { return candidate.startsWith(trash); }),
                     candidates.end());
    for (const QString& used : project->mediaFiles()) {
        candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                        [&used](const QString& candidate) {
                                            return candidate.endsWith(used) || flacStandsFor(candidate, used);
                                        }),
                         candidates.end());
    }
    for (const QString& file : qAsConst(candidates))
        moveToTrash(localFolder, file);
}

void ZuMediaProjectClient::moveToTrash(const QString& localFolder, const QString& file)
{
    const QString prefix = localFolder + QLatin1Char('/');
    if (localFolder.isEmpty() || !file.startsWith(prefix))
        return;
    QStringList parts = file.mid(prefix.size()).split(QLatin1Char('/'));
    parts.prepend(QLatin1String(kTrashFolder));
    const QString target = ZuLocalPath::childPath(m_localRoot, localFolder, parts);
    if (target.isEmpty())
        return;
    ensureDirectory(folderOf(target));
    QString free = target;
    for (int n = 1; QFile::exists(free); ++n)
        free = QStringLiteral("%1.%2").arg(target).arg(n);
    // A file that cannot be moved stays where it is.
    QFile::rename(file, free);
}

bool ZuMediaProjectClient::removeUnusedRemoteMediaFiles(const QString& localFolder, const QStringList& used,
                                                        const QStringList& stored)
{
    if (used.isEmpty() || stored.isEmpty())
        return false;
    QString folder = localFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    QStringList remaining = stored;
    for (const QString& path : used) {
        const QString relative = folder.isEmpty() ? path : QString(path).remove(folder);
        // The service keeps names as its requests carried them.
        const QString storedName = ZuCloudProtocol::storedText(relative);
        remaining.erase(std::remove_if(remaining.begin(), remaining.end(),
                                       [&](const QString& candidate) {
                                           return candidate.endsWith(relative) || candidate.endsWith(storedName)
                                               || flacStandsFor(candidate, relative)
                                               || flacStandsFor(candidate, storedName);
                                       }),
                        remaining.end());
    }
    if (remaining.isEmpty())
        return false;
    for (const QString& path : qAsConst(remaining))
        m_files->deleteFile(path);
    return true;
}

QStringList ZuMediaProjectClient::remoteMediaFiles(const QString& remoteFolder)
{
    return remoteMediaFilesBelow(remoteFolder, 0);
}

QStringList ZuMediaProjectClient::remoteMediaFilesBelow(const QString& folder, int depth)
{
    const QStringList suffixes = mediaSuffixes();
    QStringList files;
    for (const QString& name : m_files->listFiles(folder)) {
        if (ZuLocalPath::isSafeComponent(name) && !firstMediaSuffix(name, suffixes).isEmpty())
            files.append(QStringLiteral("%1/%2").arg(folder, name));
    }
    // A listing that names the folder itself would never end.
    if (depth >= kMaxRemoteFolderDepth)
        return files;
    for (const QString& sub : m_files->listFolders(folder)) {
        if (ZuLocalPath::isSafeComponent(sub))
            files += remoteMediaFilesBelow(QStringLiteral("%1/%2").arg(folder, sub), depth + 1);
    }
    return files;
}

QStringList ZuMediaProjectClient::remoteUserMediaFiles(quint64 projectId, quint64 userId)
{
    if (userId == 0)
        return {};
    const QString folder = remoteProjectFolderById(projectId);
    if (folder.isEmpty())
        return {};
    const QString name = nameOfBuddy(userId);
    if (name.isEmpty())
        return {};
    return remoteMemberMediaFiles(folder, name);
}

QStringList ZuMediaProjectClient::remoteMemberMediaFiles(const QString& projectFolder, const QString& userName)
{
    if (projectFolder.isEmpty() || userName.isEmpty())
        return {};
    const QStringList subFolders = m_files->listFolders(projectFolder);
    QStringList files;
    for (const QString& mediaFolder : ZuMediaClip::mediaFolderNames()) {
        // Once per media folder, however many sub-folders begin with its name.
        const bool present = std::any_of(subFolders.begin(), subFolders.end(),
                                         [&](const QString& sub) { return sub.startsWith(mediaFolder); });
        if (present)
            files += remoteMediaFiles(QStringLiteral("%1/%2/%3").arg(projectFolder, mediaFolder, userName));
    }
    return files;
}

void ZuMediaProjectClient::mediaFileDownloaded(QString localFile)
{
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    ZuMediaProject* open = handler ? handler->currentProject() : nullptr;
    ZuMediaTrack* root = open ? open->rootNode() : nullptr;
    if (root) {
        ZuMediaProject* synced = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_transferMutex);
            synced = m_syncProject;
        }
        for (ZuMediaClip* clip : root->allClips()) {
            const QString file = clip->mediaFile();
            if (file.isEmpty() || !localFile.endsWith(file))
                continue;
            clip->reloadMedia();
            emit mediaFileLoaded(synced, localFile);
        }
    }
    if (ZuProgressHandler* progress = m_progressHandler)
        progress->progress(0.0, tr("%1 downloaded successfully.").arg(QFileInfo(localFile).fileName()));
}

bool ZuMediaProjectClient::syncProject(ZuMediaProject* project, ZuProgressHandler* progress)
{
    if (!m_loggedIn || !project)
        return false;
    const quint64 id = quint64(project->projectId());
    const QString name = project->nodeName();
    if (!cloudProjectByIdFetched(id)) {
        reportMessage(tr("The project %1 can not be synchronised because it is not known in the cloud.").arg(name), 0);
        return false;
    }
    project->setModificationDate(QDateTime::currentDateTimeUtc());
    saveCurrentProject();
    updateCloudRecord(project);
    const QByteArray document = nodeDocumentText(project, QStringLiteral("xml"));
    if (document.isEmpty()) {
        reportMessage(tr("The project %1 can not be synchronised because it is still empty.").arg(name), 0);
        return false;
    }
    setUploadName(QFileInfo(project->filePath()).fileName());
    emit projectAboutToBeUploaded();
    const bool uploaded = m_files->multipartUpload(
        document, kRequestSyncProject, payload(kRequestSyncProject, {remoteProjectFile(project), QString::number(id)}));
    setUploadName(QString());
    const QDomElement success = lastSuccess();
    if (!uploaded || success.isNull()) {
        const QDomElement error = lastError();
        reportMessage(error.isNull()
                          ? tr("The project %1 can not be synchronised, unknown error.").arg(name)
                          : tr("The project %1 can not be synchronised. Server error: %2")
                                .arg(name, ZuCloudProtocol::capServerText(error.text())),
                      0);
        return false;
    }
    const QString hex = success.text().trimmed();
    if (hex.isEmpty()) {
        reportMessage(tr("The project %1 can not be synchronised, no download.").arg(name), 0);
        return false;
    }
    const QByteArray answer = QByteArray::fromHex(hex.toLatin1());
    if (answer.isEmpty()) {
        reportMessage(tr("The project %1 can not be synchronised, no conversion.").arg(name), 0);
        return false;
    }
    for (CachedDocument& entry : m_documentCache) {
        if (entry.projectId == id) {
            entry.document = answer;
            break;
        }
    }
    ZuMediaProjectProperties* record = cloudProjectById(id);
    if (!record)
        return false;
    ZuMediaProject* downloaded = downloadProject(record, progress);
    saveCurrentProject();
    return downloaded != nullptr;
}
