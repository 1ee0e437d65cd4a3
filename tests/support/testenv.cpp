#include "support/testenv.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

namespace orvanta::test {
namespace {

std::unique_ptr<QTemporaryDir>& homeDir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

void setFolder(const char* variable, const QString& path)
{
    QDir().mkpath(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv(variable, QFile::encodeName(path).constData(), 1);
}

} // namespace

void isolateEnvironment()
{
    homeDir() = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/orvanta-test-XXXXXX");
    const QString home = homeDir()->path();
    setFolder("HOME", home);
    setFolder("XDG_CONFIG_HOME", home + "/.config");
    setFolder("XDG_DATA_HOME", home + "/.local/share");
    setFolder("XDG_CACHE_HOME", home + "/.cache");
    setFolder("XDG_STATE_HOME", home + "/.local/state");
    setFolder("XDG_RUNTIME_DIR", home + "/runtime");
    setFolder("TMPDIR", home + "/tmp");
    setenv("XDG_CONFIG_DIRS", QFile::encodeName(home + "/etc-xdg").constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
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

QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

} // namespace orvanta::test
