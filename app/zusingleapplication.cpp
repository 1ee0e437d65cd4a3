#include "app/zusingleapplication.h"

#include "audio/driver/zuaudiosys.h"
#include "framework/izustartupreporter.h"
#include "app/zubasemodules.h"
#include "framework/zuutilities.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QStandardPaths>

#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

constexpr int kGuardSize = 1;
// Qt derives the segment's key from its key file with this project id.
constexpr int kGuardProjectId = 'Q';

const char* const kCoreModulesText = "Initialising core modules...";
const QString kFailedTitle = QStringLiteral("Failed");
const QString kNoDriverText1 = QStringLiteral(
    " could not load an LUMO audio driver. Please make sure that an audio device");
const QString kNoDriverText2 =
    QStringLiteral(" is connected. The software will be closed now.\r");
const QString kNoDriverText3 = QStringLiteral(
    "If you still can not run the software, please get in contact with the support group.");

ZuSingleApplication* firstInstance = nullptr;

const QString kGuardSuffix = QStringLiteral(".instance");

// Processes attached to the guard's segment, -1 when that cannot be told.
int attachedProcesses(const QSharedMemory& guard)
{
    const key_t key =
        ftok(QFile::encodeName(guard.nativeKey()).constData(), kGuardProjectId);
    if (key == -1)
        return -1;
    const int id = shmget(key, 0, 0);
    if (id == -1)
        return -1;
    shmid_ds state {};
    if (shmctl(id, IPC_STAT, &state) == -1)
        return -1;
    return int(state.shm_nattch);
}

} // namespace

ZuSingleApplication::ZuSingleApplication(int& argc, char** argv, const QString& organisation,
                                         const QString& domain, const QString& application,
                                         const QString& version)
    : ZuObject(QStringLiteral("ZuSingleApplication"), nullptr)
{
    setSetting(application.toStdString());
    QCoreApplication::setOrganizationName(organisation);
    QCoreApplication::setOrganizationDomain(domain);
    QCoreApplication::setApplicationName(application);
    if (!version.isEmpty())
        QCoreApplication::setApplicationVersion(version);

    m_alreadyRunning = acquireGuard(application);
    if (m_alreadyRunning)
        return;

    m_application = new QApplication(argc, argv);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    m_baseModules = new ZuBaseModules(this);
    firstInstance = this;
    setStandAloneApplication(this);
}

ZuSingleApplication::~ZuSingleApplication()
{
    if (m_baseModules) {
        m_baseModules->release();
        m_baseModules = nullptr;
    }
    delete m_application;
    m_application = nullptr;
    if (firstInstance == this) {
        firstInstance = nullptr;
        setStandAloneApplication(nullptr);
    }
    if (m_guard.isAttached())
        m_guard.detach();
}

ZuSingleApplication* ZuSingleApplication::instance()
{
    return firstInstance;
}

QString ZuSingleApplication::guardKey(const QString& application)
{
    // The user's runtime folder, else (unset or unusable) the user's cache
    // folder: never a folder other users share.
    QString folder;
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        QDir().mkpath(folder);
    }
    return QDir(folder).filePath(application + kGuardSuffix);
}

bool ZuSingleApplication::acquireGuard(const QString& key)
{
    // The segment's key is made from a file of the user's own, so each user
    // has a guard of their own.
    m_guard.setNativeKey(guardKey(key));
    if (m_guard.attach(QSharedMemory::ReadWrite)) {
        // A segment nobody else is attached to was left by an instance that
        // ended without detaching (a crash): take it over.
        if (attachedProcesses(m_guard) == 1)
            return false;
        m_guard.detach();
        return true;
    }
    // A failed creation is not fatal: the process runs as the first instance.
    m_guard.create(kGuardSize, QSharedMemory::ReadWrite);
    return false;
}

void ZuSingleApplication::startCoreModules(IZuStartupReporter* reporter)
{
    if (reporter)
        reporter->report(this, kCoreModulesText);
    if (m_baseModules)
        m_baseModules->initialise(reporter);
    ZuAudioSys* audio = ZuAudioSys::instance();
    if (!audio || !audio->isDriverLoaded()) {
        showWarningMessage(nullptr, kFailedTitle,
                           QCoreApplication::applicationName() + kNoDriverText1 +
                               kNoDriverText2 + kNoDriverText3,
                           QMessageBox::Ok);
    }
    if (audio)
        audio->resume();
}

int ZuSingleApplication::exec()
{
    return m_application ? QApplication::exec() : -1;
}

bool ZuSingleApplication::filterNativeMessage(void*, long*)
{
    return false;
}
