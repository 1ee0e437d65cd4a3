#include "entry/zustandalonerunner.h"

#include "app/zusingleapplication.h"
#include "app/zustartuphooks.h"
#include "audio/driver/zuaudiosys.h"
#include "controls/zugradientframe.h"
#include "cova/shell/createmainview.h"
#include "framework/zuapplicationbase.h"
#include "framework/zucredentialstore.h"
#include "framework/zuresourcebundle.h"
#include "platform/zuterminationsignals.h"
#include "plugins/zugenericplugview.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QApplication>
#include <QPointer>

#include <cstdio>
#include <memory>

namespace {

const QString kOrganisation = QStringLiteral("Tarvik");
const QString kOrganisationDomain = QStringLiteral("tarvik.com");
const QString kApplication = QStringLiteral("Orvanta");
const QString kVersion = QStringLiteral("1.0.0");

constexpr double kGradientMiddleStop = 0.8;
constexpr int kExitEarly = 0;
constexpr int kExitNoView = -1;
constexpr int kExitNoDisplay = 1;

// Cleared by Qt when the window is deleted.
QPointer<ZuGenericPlugView> mainView;

// A termination signal ends the program as closing its window does: every
// window is closed (a box shown at start-up as well), then the loops end.
void closeOnSignal(int)
{
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

} // namespace

bool isAudioDriverLoaded()
{
    ZuAudioSys* audio = ZuAudioSys::instance();
    return audio && audio->isDriverLoaded();
}

bool prepareApplicationDirectory()
{
    ZuGradientFrame::setGradientColors(QColor(90, 90, 90), QColor(50, 50, 50), QColor(5, 6, 10),
                                       kGradientMiddleStop);
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    return true;
}

void storeModuleIdentifier()
{
    ZuApplicationBase::setBundleIdentifier(ZuApplicationBase::kBundleIdentifier);
}

int runStandaloneApplication(int& argc, char** argv)
{
    // Told before anything is made: Qt would abort without a display.
    const QString noDisplay = ZuSingleApplication::missingDisplayMessage(argc, argv);
    if (!noDisplay.isEmpty()) {
        std::fputs(qPrintable(noDisplay), stderr);
        return kExitNoDisplay;
    }
    registerResourceBundle();
    installStartupHooks();
    QGuiApplication::setDesktopSettingsAware(false);
    auto* application = new ZuSingleApplication(argc, argv, kOrganisation, kOrganisationDomain,
                                                kApplication, kVersion);
    int result = kExitEarly;
    if (application->isAlreadyRunning()) {
        std::fprintf(stderr, "%s is already running.\n", qPrintable(kApplication));
    } else {
        // Held from here, so a signal during start-up waits for the loop.
        auto signalWatcher = std::make_unique<ZuTerminationSignals>(&closeOnSignal);
        application->startCoreModules();
        prepareApplicationDirectory();
        if (isAudioDriverLoaded()) {
            mainView = createMainView(application);
            if (!mainView) {
                result = kExitNoView;
            } else {
                mainView->initialiseView();
                mainView->show();
                result = application->exec();
                // A further signal during shut-down ends the process at once.
                signalWatcher.reset();
                delete mainView.data();
                // What the closed pages left the keyring for later, while the
                // program can still wait for it.
                ZuCredentialStore::finishPendingRemovals();
            }
        }
    }
    application->release();
    return result;
}
