#pragma once

#include "framework/zuapplicationbase.h"
#include "framework/zuobject.h"

#include <QSharedMemory>
#include <QString>

class IZuStartupReporter;
class QApplication;
class ZuBaseModules;

// The stand-alone application object: a single-instance guard per user (a
// 1-byte shared-memory segment keyed by a file named after the application in
// the user's runtime folder) and, for the first instance only, the Qt
// application and the base modules.
class ZuSingleApplication : public ZuObject, public ZuApplicationBase
{
public:
    ZuSingleApplication(int& argc, char** argv, const QString& organisation,
                        const QString& domain, const QString& application,
                        const QString& version);
    // Shuts the base modules down, deletes the Qt application, then leaves
    // the guard.
    ~ZuSingleApplication() override;

    // The first instance's object while it exists, else null.
    static ZuSingleApplication* instance();
    // The native key of the guard of an application: a file in the user's
    // runtime folder.
    static QString guardKey(const QString& application);

    // Whether another process holds the guard.
    bool isAlreadyRunning() const { return m_alreadyRunning; }
    // Starts the base modules; warns when no audio driver could be loaded.
    void startCoreModules(IZuStartupReporter* reporter = nullptr);
    // Runs the Qt event loop; -1 without a Qt application.
    int exec();

    // Native messages Qt should not see: none stand-alone.
    virtual bool filterNativeMessage(void* message, long* result);

    ZuBaseModules* baseModules() const { return m_baseModules; }
    QApplication* qtApplication() const { return m_application; }

private:
    // Attaches to the guard or creates it; whether another instance runs.
    bool acquireGuard(const QString& key);

    QSharedMemory m_guard;
    ZuBaseModules* m_baseModules = nullptr;
    QApplication* m_application = nullptr;
    bool m_alreadyRunning = false;
};
