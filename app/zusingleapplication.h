#pragma once

#include "framework/zuapplicationbase.h"
#include "framework/zuobject.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class IZuStartupReporter;
class QApplication;
class ZuBaseModules;

// The stand-alone application object: a single-instance guard per user and
// settings home (a lock held on a file in the user's runtime folder, named
// after the application and the settings folder, which the system releases
// when the process ends however it ends)
// and, for the first instance only, the Qt application and the base modules.
class ZuSingleApplication : public ZuObject, public ZuApplicationBase
{
public:
    // Without $XDG_RUNTIME_DIR the fallback runtime folder below becomes this
    // process's, so Qt finds one without a warning.
    ZuSingleApplication(int& argc, char** argv, const QString& organisation,
                        const QString& domain, const QString& application,
                        const QString& version);
    // Shuts the base modules down, deletes the Qt application, then leaves
    // the guard.
    ~ZuSingleApplication() override;

    // The first instance's object while it exists, else null.
    static ZuSingleApplication* instance();
    // The user's runtime folder: $XDG_RUNTIME_DIR, else the application's
    // folder in the user's cache (made on demand, for the owner only).
    static QString runtimeFolder(const QString& organisation, const QString& application);
    // The guard's lock file of an application in that folder:
    // "<application>-<digest of the canonical settings folder>.lock".
    static QString guardFile(const QString& organisation, const QString& application);

    // Empty when Qt will find a display, else what to tell the user: Qt
    // ends the process (abort) when its platform needs a display server and
    // none is named. The platform is the argument of "-platform", else
    // QT_QPA_PLATFORM (a list tried in order), else xcb.
    static QString missingDisplayMessage(const QStringList& arguments,
                                         const QProcessEnvironment& environment);
    // The same for this process, before the Qt application is made.
    static QString missingDisplayMessage(int argc, char** argv);

    // Whether another process holds the guard.
    bool isAlreadyRunning() const { return m_alreadyRunning; }
    // Starts the base modules. The audio system waits, suspended and without
    // a driver, for startAudioDriver.
    void startCoreModules(IZuStartupReporter* reporter = nullptr);
    // Opens the saved or first working driver (its settle pauses on this
    // thread), warns when none could be loaded, and lets the audio system
    // run. Whether a driver runs.
    bool startAudioDriver();
    // Runs the Qt event loop; -1 without a Qt application.
    int exec();

    // Native messages Qt should not see: none stand-alone.
    virtual bool filterNativeMessage(void* message, long* result);

    ZuBaseModules* baseModules() const { return m_baseModules; }
    QApplication* qtApplication() const { return m_application; }

private:
    // Locks the guard's file; whether another instance holds it.
    bool acquireGuard(const QString& path);
    // Removes the guard's file and lets go of the lock.
    void releaseGuard();

    QString m_guardPath;
    int m_guardFile = -1;
    ZuBaseModules* m_baseModules = nullptr;
    QApplication* m_application = nullptr;
    bool m_alreadyRunning = false;
};
