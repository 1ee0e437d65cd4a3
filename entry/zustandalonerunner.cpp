#include "entry/zustandalonerunner.h"

#include "app/zumainwindowending.h"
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
#include <QEvent>
#include <QGuiApplication>
#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <csignal>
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

// The main window's end once it exists; null before.
QPointer<ZuMainWindowEnding> windowEnding;

// A termination signal ends the program as closing its window does, but
// never asks: the open project is saved without a box, then every window is
// closed (a box shown at start-up as well) and the loops end.
void closeOnSignal(int signal)
{
    if (windowEnding) {
        windowEnding->endOnSignal(signal);
        return;
    }
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

// Starts the audio driver once the main window has been painted for the
// first time, so the log-in page is on the screen before the driver's
// settle pauses. Without a driver the warning box follows and the loop ends.
// A window that is never painted (never exposed) starts no driver.
class DriverStartAfterPaint : public QObject
{
public:
    DriverStartAfterPaint(ZuSingleApplication* application, ZuGenericPlugView* view)
        : m_application(application)
        , m_view(view)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_painted && watched->isWidgetType() && m_view
            && static_cast<QWidget*>(watched)->window() == m_view) {
            m_painted = true;
            QCoreApplication::instance()->removeEventFilter(this);
            // Runs once the whole paint has been flushed to the screen.
            QTimer::singleShot(0, this, [this] { start(); });
        }
        return false;
    }

private:
    void start()
    {
        // Closed meanwhile (a termination signal): the program is ending.
        if (!m_view || !m_view->isVisible())
            return;
        if (!m_application->startAudioDriver()) {
            QCoreApplication::exit(kExitEarly);
            return;
        }
        if (m_view)
            m_view->audioDriverStarted();
    }

    ZuSingleApplication* m_application;
    QPointer<ZuGenericPlugView> m_view;
    bool m_painted = false;
};

// A write over the file size limit fails with EFBIG ("File too large")
// instead of killing the program, so it is handled as a full disk is. The
// earlier setting comes back when the runner returns.
class IgnoredFileSizeSignal
{
public:
    IgnoredFileSizeSignal()
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        m_saved = sigaction(SIGXFSZ, &ignore, &m_previous) == 0;
    }
    ~IgnoredFileSizeSignal()
    {
        if (m_saved)
            sigaction(SIGXFSZ, &m_previous, nullptr);
    }
    IgnoredFileSizeSignal(const IgnoredFileSizeSignal&) = delete;
    IgnoredFileSizeSignal& operator=(const IgnoredFileSizeSignal&) = delete;

private:
    struct sigaction m_previous = {};
    bool m_saved = false;
};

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
    const IgnoredFileSizeSignal fileSizeSignal;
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
        // The driver opens only after the window's first paint.
        application->startCoreModules();
        prepareApplicationDirectory();
        mainView = createMainView(application);
        if (!mainView) {
            result = kExitNoView;
        } else {
            mainView->initialiseView();
            DriverStartAfterPaint driverStart(application, mainView);
            // Closing the window asks about unsaved edits; a signal saves them.
            ZuMainWindowEnding ending(mainView);
            windowEnding = &ending;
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
    application->release();
    return result;
}
