// ZuMediaProjectClient: construction and teardown, and the validators of
// names and texts. The other concerns live in zumediaprojectclient_*.cpp.
#include "cloud/zumediaprojectclient.h"

#include "cloud/zuawss3.h"
#include "cloud/zufilenamevalidator.h"
#include "cloud/zunetchat.h"
#include "cloud/zunetfiles.h"
#include "cloud/zunetfiletransfer.h"
#include "cloud/zunetmessages.h"
#include "cloud/zunetvalidator.h"
#include "framework/qguivalue.h"
#include "framework/zuapplicationbase.h"
#include "framework/zueventthread.h"
#include "framework/zusettingsstore.h"
#include "framework/zuutilities.h"
#include "media/zucryptor.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"

#include <QCoreApplication>
#include <QSettings>
#include <QThread>

namespace {

constexpr int kThreadEndWaitMs = 2000;
constexpr int kUserNameMaxLength = 40;
constexpr int kFileNameMaxLength = 2048;
constexpr int kProjectNameMaxLength = 260;
constexpr char kLocalRootKey[] = "mediaprojects/path";
constexpr char kProjectNameForbidden[] = "<>:|?*\\\"/&";
constexpr char kTextForbidden[] = "<>{}&@";

} // namespace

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
        saveSettings(*settings, SettingsKind::LocalRoot);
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
    connect(handler, &ZuMediaProjectHandler::projectSaveFailed, this,
            [this](ZuMediaProject* project) { noteLocalSaveFailure(project); });
    connect(handler, &ZuMediaProjectHandler::projectSaved, this,
            [this](ZuMediaProject* project) { noteLocalSave(project); });
    connect(this, &ZuMediaProjectClient::mediaFileReceived, this, &ZuMediaProjectClient::mediaFileDownloaded,
            Qt::QueuedConnection);

    // The threads start with the first use (startThreads).
    m_requestThread = new ZuEventThread(this);
    m_syncThread = new ZuEventThread(this);

    m_pollTimerId = startTimer(kPollIntervalMs, Qt::CoarseTimer);
}

void ZuMediaProjectClient::prepareRequests()
{
    startThreads();
}

void ZuMediaProjectClient::startThreads()
{
    // The threads call virtual functions of this object, so they may start
    // only once every constructor, a subclass's too, has finished.
    std::call_once(m_threadsStarted, [this] {
        if (m_stopping)
            return;
        m_requestThread->startThread(QThread::HighPriority);
        m_syncThread->startThread(QThread::IdlePriority);
    });
}

ZuMediaProjectClient::~ZuMediaProjectClient()
{
    stopThreads();
    delete m_messages;
    m_messages = nullptr;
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

void ZuMediaProjectClient::stopThreads()
{
    if (m_threadsStopped)
        return;
    m_threadsStopped = true;
    killTimer(m_pollTimerId);
    logout();
    // The store's thread sends its last copies through the engine: it ends first.
    m_messages->stopThread();
    m_abortRequested = true;
    {
        // Waiters see the stop at once, not at their deadline.
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_stopping = true;
    }
    m_stateChanged.notify_all();
    // No transfer holds anything up: the running ones end at once.
    for (ZuNetfileTransfer* service : qAsConst(m_storageServices))
        service->stopAll();
    // The synchronisation ends before the transfer objects it uses go; its
    // requests fail at once now.
    m_syncThread->stopThread(kThreadEndWaitMs);
    m_syncThread->waitForLoopEnd();
    // Transfer threads end next.
    m_files->setTransferer(nullptr);
    for (ZuNetfileTransfer* service : qAsConst(m_storageServices))
        delete service;
    m_storageServices.clear();
    // The request loop calls into this object too: it ends before any part
    // of the object goes.
    m_requestThread->stopThread(kThreadEndWaitMs);
    m_requestThread->waitForLoopEnd();
    setBusy(false);
}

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
