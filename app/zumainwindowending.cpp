#include "app/zumainwindowending.h"

#include "cova/shell/covaendingsave.h"
#include "media/zumediaprojecthandler.h"
#include "plugins/host/zuaudiopluginwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>

ZuMainWindowEnding::ZuMainWindowEnding(QWidget* window, std::FILE* errors)
    : m_window(window)
    , m_errors(errors)
{
    if (window)
        window->installEventFilter(this);
}

ZuMainWindowEnding::~ZuMainWindowEnding()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void ZuMainWindowEnding::endOnSignal(int)
{
    if (!m_ending) {
        saveWithoutAsking();
        // Every window goes, a box shown at start-up as well.
        QApplication::closeAllWindows();
    }
    QCoreApplication::quit();
}

bool ZuMainWindowEnding::saveWithoutAsking()
{
    m_ending = true;
    QStringList failures;
    if (CovaEndingSave::saveOpenProject(&failures))
        return true;
    QString why = failures.isEmpty() ? QStringLiteral("Project could not be saved.") : failures.join(QLatin1Char(' '));
    why.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(m_errors, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(why));
    std::fflush(m_errors);
    return false;
}

bool ZuMainWindowEnding::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Close || watched != m_window || m_ending)
        return false;
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    // The controller's question; a Cancel or a failed save keeps the window.
    if (handler && !handler->saveProject(false, false)) {
        event->ignore();
        return true;
    }
    // Answered: the window closes without asking again.
    m_ending = true;
    closePluginEditors();
    return false;
}

void ZuMainWindowEnding::closePluginEditors()
{
    // A hide is how a plug-in editor window closes: its slot closes and
    // deletes it and turns the editor switch off.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<ZuAudioPluginWindow*>(window) && window->isVisible())
            window->hide();
    }
}
