#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Per-process test environment.
namespace orvanta::test {

// Points HOME and the XDG folders at a fresh temporary folder that is removed
// when the process ends, so no test touches a real user's files. Sets
// QT_QPA_PLATFORM=offscreen unless the caller chose a platform. MIDI ports
// come from the loopback backend, so no test opens the machine's ports.
// Session services (the desktop keyring) are out of reach.
void isolateEnvironment();

// The temporary HOME of this process.
QString testHome();
// Build tree and source tree of the project (from the ctest environment,
// falling back to the compiled-in paths).
QString buildDir();
QString sourceDir();

// The user's registry file of this process (below XDG_CONFIG_HOME), and
// adding text at its end; false when it could not be written. Readers see
// the text after ZuRegistry::reloadSystem().
QString userRegistryFile();
// A whole file written (false when it could not be) and read (empty when it
// could not be).
bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

bool appendToUserRegistry(const QByteArray& text);

// The user's registry file holds other text while the object lives, then
// what it held before (the loopback MIDI ports among it); the process
// registry is read again at each change.
class UserRegistryText
{
public:
    explicit UserRegistryText(const QByteArray& text);
    ~UserRegistryText();
    void set(const QByteArray& text);
    // The text the file held before.
    QByteArray saved() const { return m_saved; }

    UserRegistryText(const UserRegistryText&) = delete;
    UserRegistryText& operator=(const UserRegistryText&) = delete;

private:
    QByteArray m_saved;
};

// The environment of a program run by a user of this machine who never ran
// it: HOME and the XDG folders below home, so nothing an earlier program of
// this process left (settings, local projects, another service's key) is
// found; the user's registry file holds the loopback MIDI ports and the text.
QProcessEnvironment newUserEnvironment(const QString& home, const QByteArray& registry);

// Every file below a folder, hidden ones included, sorted.
QStringList filesBelow(const QString& folder);

} // namespace orvanta::test

// A test executable that must not get a QApplication from the test main
// (because the code under test creates its own) defines this to return true.
extern "C" bool orvantaTestWithoutApplication() __attribute__((weak));
