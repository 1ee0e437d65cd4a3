#include "app/zusingleapplication.h"

#include "audio/driver/zuaudiosys.h"
#include "framework/izustartupreporter.h"
#include "app/zubasemodules.h"
#include "framework/zuutilities.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kRuntimeVariable = "XDG_RUNTIME_DIR";
// A file removed by an instance that just ended is locked afresh this often.
constexpr int kGuardAttempts = 3;

const char* const kCoreModulesText = "Initialising core modules...";
const QString kFailedTitle = QStringLiteral("Failed");
const QString kNoDriverText1 = QStringLiteral(
    " could not load an LUMO audio driver. Please make sure that an audio device");
const QString kNoDriverText2 =
    QStringLiteral(" is connected. The software will be closed now.\r");
const QString kNoDriverText3 = QStringLiteral(
    "If you still can not run the software, please get in contact with the support group.");

ZuSingleApplication* firstInstance = nullptr;

const QString kGuardSuffix = QStringLiteral(".lock");
// Hex digits of the settings folder's digest in the guard's name.
constexpr int kHomeKeyLength = 16;

// The canonical settings folder ($XDG_CONFIG_HOME, else ~/.config), made
// when missing so that every start spells it the same way.
QString settingsHome()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty())
        return QString();
    QDir().mkpath(folder);
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : canonical;
}

// The guard's file name: the application's name and a digest of the
// settings home, so programs of different homes sharing a runtime folder
// each hold their own.
QString guardName(const QString& application)
{
    const QByteArray digest =
        QCryptographicHash::hash(QFile::encodeName(settingsHome()), QCryptographicHash::Sha256).toHex();
    return application + QLatin1Char('-') + QString::fromLatin1(digest.left(kHomeKeyLength)) + kGuardSuffix;
}

const QString kDefaultPlatform = QStringLiteral("xcb");
const QString kPlatformVariable = QStringLiteral("QT_QPA_PLATFORM");
const QString kX11Variable = QStringLiteral("DISPLAY");
const QString kWaylandVariable = QStringLiteral("WAYLAND_DISPLAY");
const QString kWaylandPrefix = QStringLiteral("wayland");

// The platform names asked for, in the order Qt tries them.
QStringList requestedPlatforms(const QStringList& arguments, const QProcessEnvironment& environment)
{
    for (int i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("-platform") || arguments.at(i) == QLatin1String("--platform"))
            return {arguments.at(i + 1)};
    }
    const QString named = environment.value(kPlatformVariable);
    const QStringList listed = named.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return listed.isEmpty() ? QStringList{kDefaultPlatform} : listed;
}

// The variable naming the display server a platform connects to; empty for
// platforms that need none (offscreen, minimal, vnc, framebuffers).
QString displayVariable(const QString& platform)
{
    // "name:options"
    const QString name = platform.section(QLatin1Char(':'), 0, 0).trimmed();
    if (name == kDefaultPlatform)
        return kX11Variable;
    if (name.startsWith(kWaylandPrefix))
        return kWaylandVariable;
    return QString();
}

// Whether the open file is still the one at the path.
bool isFileAtPath(int file, const QByteArray& path)
{
    struct stat opened {};
    struct stat named {};
    return fstat(file, &opened) == 0 && stat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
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

    // Qt looks into the runtime folder while it starts and warns when none
    // is set: the fallback becomes this process's runtime folder.
    const QString runtime = runtimeFolder(organisation, application);
    if (qEnvironmentVariableIsEmpty(kRuntimeVariable) && !runtime.isEmpty())
        qputenv(kRuntimeVariable, QFile::encodeName(runtime));

    m_alreadyRunning = acquireGuard(guardFile(organisation, application));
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
    releaseGuard();
}

ZuSingleApplication* ZuSingleApplication::instance()
{
    return firstInstance;
}

QString ZuSingleApplication::runtimeFolder(const QString& organisation, const QString& application)
{
    if (!qEnvironmentVariableIsEmpty(kRuntimeVariable))
        return qEnvironmentVariable(kRuntimeVariable);
    // Never a folder other users share; Qt takes it as a runtime folder only
    // when the owner alone may use it.
    const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
                               .filePath(organisation + QLatin1Char('/') + application);
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return QString();
    return folder;
}

QString ZuSingleApplication::guardFile(const QString& organisation, const QString& application)
{
    const QString folder = runtimeFolder(organisation, application);
    return folder.isEmpty() ? QString() : QDir(folder).filePath(guardName(application));
}

bool ZuSingleApplication::acquireGuard(const QString& path)
{
    // A guard that cannot be made is not fatal: the process runs as the
    // first instance.
    if (path.isEmpty())
        return false;
    const QByteArray name = QFile::encodeName(path);
    for (int attempt = 0; attempt < kGuardAttempts; ++attempt) {
        const int file = open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (file < 0)
            return false;
        if (flock(file, LOCK_EX | LOCK_NB) != 0) {
            const bool held = errno == EWOULDBLOCK;
            close(file);
            return held;
        }
        // The instance before may have removed the file between our open and
        // our lock: then the lock guards nothing, and a new file is locked.
        if (isFileAtPath(file, name)) {
            m_guardPath = path;
            m_guardFile = file;
            return false;
        }
        close(file);
    }
    return false;
}

void ZuSingleApplication::releaseGuard()
{
    if (m_guardFile < 0)
        return;
    // Removed while still locked, so no other instance locks it in between.
    unlink(QFile::encodeName(m_guardPath).constData());
    close(m_guardFile);
    m_guardFile = -1;
}

QString ZuSingleApplication::missingDisplayMessage(const QStringList& arguments,
                                                  const QProcessEnvironment& environment)
{
    QStringList unset;
    for (const QString& platform : requestedPlatforms(arguments, environment)) {
        const QString variable = displayVariable(platform);
        if (variable.isEmpty() || !environment.value(variable).isEmpty())
            return QString();
        if (!unset.contains(variable))
            unset.append(variable);
    }
    const QString notSet = unset.size() > 1 ? QStringLiteral("%1 are not set") : QStringLiteral("%1 is not set");
    return QStringLiteral("Orvanta cannot show its window: no display found (%1).\n"
                          "Start it with scripts/run, which gives it a virtual screen when there is no display,\n"
                          "or set QT_QPA_PLATFORM=offscreen to run it without a screen.\n")
        .arg(notSet.arg(unset.join(QLatin1String(" and "))));
}

QString ZuSingleApplication::missingDisplayMessage(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QFile::decodeName(argv[i]));
    return missingDisplayMessage(arguments, QProcessEnvironment::systemEnvironment());
}

void ZuSingleApplication::startCoreModules(IZuStartupReporter* reporter)
{
    if (reporter)
        reporter->report(this, kCoreModulesText);
    if (m_baseModules)
        m_baseModules->initialise(reporter);
}

bool ZuSingleApplication::startAudioDriver()
{
    const bool loaded = m_baseModules && m_baseModules->startAudioDriver();
    if (!loaded) {
        showWarningMessage(nullptr, kFailedTitle,
                           QCoreApplication::applicationName() + kNoDriverText1 +
                               kNoDriverText2 + kNoDriverText3,
                           QMessageBox::Ok);
    }
    if (ZuAudioSys* audio = ZuAudioSys::instance())
        audio->resume();
    return loaded;
}

int ZuSingleApplication::exec()
{
    return m_application ? QApplication::exec() : -1;
}

bool ZuSingleApplication::filterNativeMessage(void*, long*)
{
    return false;
}
