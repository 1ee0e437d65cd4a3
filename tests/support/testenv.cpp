/*
 * Gives a test process a home of its own and helps tests with the files in it.
 * isolateEnvironment() makes the temporary folder and points the environment variables below it.
 * userRegistryFile() follows those variables, so the registry helpers work on the temporary file
 * once that has run. newUserEnvironment() lays out the same folders below another home, but hands
 * the variables to a child program instead of changing this process.
 */
#include "support/testenv.h"

#include "platform/zumidiports.h"
#include "platform/zuregistry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

namespace orvanta::test {
namespace {

// A static owner, so the folder lives until the process exits and is removed then.
std::unique_ptr<QTemporaryDir>& homeDir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

// A user's folders below home, as XDG names them.
const struct
{
    const char* variable;
    const char* folder;
} kUserFolders[] = {{"HOME", ""},
                    {"XDG_CONFIG_HOME", "/.config"},
                    {"XDG_DATA_HOME", "/.local/share"},
                    {"XDG_CACHE_HOME", "/.cache"},
                    {"XDG_STATE_HOME", "/.local/state"},
                    {"XDG_RUNTIME_DIR", "/runtime"}};

// Made and private to the user, as XDG_RUNTIME_DIR must be.
void makePrivateFolder(const QString& path)
{
    QDir().mkpath(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void setFolder(const char* variable, const QString& path)
{
    makePrivateFolder(path);
    // The last argument replaces a value inherited from the real user.
    setenv(variable, QFile::encodeName(path).constData(), 1);
}

// The text of a user's registry file that picks the loopback MIDI ports.
QByteArray loopbackMidi()
{
    // The leading line break keeps the section header on a line of its own when the text is
    // appended to a file whose last line is not ended.
    return QByteArray("\n[HKEY_LOCAL_MACHINE\\") + ZuMidiPorts::kSettingsKey + "]\n" + ZuMidiPorts::kBackendValue
           + "=" + ZuMidiPorts::kLoopbackBackend + "\n";
}

} // namespace

// Must run before anything reads these variables, such as QApplication, which picks its platform
// when it is created.
void isolateEnvironment()
{
    // The template uses the temporary folder in force now; TMPDIR moves below the new home only
    // further down.
    homeDir() = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/orvanta-test-XXXXXX");
    const QString home = homeDir()->path();
    for (const auto& folder : kUserFolders)
        setFolder(folder.variable, home + QLatin1String(folder.folder));
    setFolder("TMPDIR", home + "/tmp");
    setenv("XDG_CONFIG_DIRS", QFile::encodeName(home + "/etc-xdg").constData(), 1);
    // Zero keeps a platform that is already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Comes after the folders are set, since the registry's path is derived from XDG_CONFIG_HOME.
    appendToUserRegistry(loopbackMidi());
    // No desktop keyring or other session service of the real user: the
    // bus address names a socket that does not exist.
    setenv("DBUS_SESSION_BUS_ADDRESS", QFile::encodeName("unix:path=" + home + "/no-session-bus").constData(), 1);
}

QString testHome()
{
    return homeDir() ? homeDir()->path() : QString();
}

QString buildDir()
{
    const QByteArray env = qgetenv("ORVANTA_BUILD_DIR");
    return env.isEmpty() ? QStringLiteral(ORVANTA_TEST_BUILD_DIR) : QString::fromLocal8Bit(env);
}

QString sourceDir()
{
    const QByteArray env = qgetenv("ORVANTA_SOURCE_DIR");
    return env.isEmpty() ? QStringLiteral(ORVANTA_TEST_SOURCE_DIR) : QString::fromLocal8Bit(env);
}

QString userRegistryFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Tarvik/registry.ini";
}

bool appendToUserRegistry(const QByteArray& text)
{
    const QString path = userRegistryFile();
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(text) == text.size();
}

UserRegistryText::UserRegistryText(const QByteArray& text)
{
    // Read before set() overwrites it. A missing file counts as empty text, so the destructor then
    // leaves an empty file behind. Objects that overlap must go in reverse order, or an older text
    // is put back too early.
    QFile file(userRegistryFile());
    if (file.open(QIODevice::ReadOnly))
        m_saved = file.readAll();
    set(text);
}

UserRegistryText::~UserRegistryText()
{
    set(m_saved);
}

void UserRegistryText::set(const QByteArray& text)
{
    const QString path = userRegistryFile();
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text);
    // Closing flushes the text to disk, so the reload below reads all of it.
    file.close();
    ZuRegistry::reloadSystem();
}

QProcessEnvironment newUserEnvironment(const QString& home, const QByteArray& registry)
{
    // Starts from this process's variables, so those outside the table, such as TMPDIR and the bus
    // address, are passed on as they stand.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& folder : kUserFolders) {
        const QString path = home + QLatin1String(folder.folder);
        makePrivateFolder(path);
        environment.insert(QLatin1String(folder.variable), path);
    }
    const QString file = home + QStringLiteral("/.config/Tarvik/registry.ini");
    QDir().mkpath(QFileInfo(file).path());
    QFile text(file);
    // Opening for writing alone truncates, so a second call for the same home starts the registry
    // afresh.
    if (text.open(QIODevice::WriteOnly))
        text.write(loopbackMidi() + registry);
    return environment;
}

QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // The iterator promises no order; sorting lets two listings be compared.
    files.sort();
    return files;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace orvanta::test
