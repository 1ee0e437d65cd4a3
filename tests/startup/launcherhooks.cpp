// Loaded into the launcher with --orvanta-hooks: drives the program from
// outside through Qt alone. Reports each main window once it has been
// painted and each message box on stdout, answers every box with its first
// button and quits the program ORVANTA_HOOK_QUIT_MS milliseconds after the
// first main window was reported, or once the file named by
// ORVANTA_HOOK_QUIT_FILE exists, with the exit code ORVANTA_HOOK_EXIT_CODE
// (0 when unset). The program starts its audio driver right after that
// paint, so a report means the driver start is at hand: the program ends
// only after it.
//
// With ORVANTA_HOOK_LOGIN_USER and ORVANTA_HOOK_LOGIN_PASSWORD the hooks log
// in on the main window's log-in page (typing both, pressing "Log In"),
// report the tab texts ("tabs: A|B|..."), save the window to the file named
// by ORVANTA_HOOK_SNAPSHOT when set, and quit (with ORVANTA_HOOK_LOGIN_STAYS=1
// the program goes on running).
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPixmap>
#include <QMessageBox>
#include <QSet>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int kPollMs = 20;

QSet<QObject*>& reported()
{
    static QSet<QObject*> objects;
    return objects;
}

// Main windows that have been painted.
QSet<QObject*>& painted()
{
    static QSet<QObject*> windows;
    return windows;
}

class PaintWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            painted().insert(static_cast<QWidget*>(watched)->window());
        return false;
    }
};

void say(const QString& line)
{
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString escaped(QString text)
{
    return text.replace(QLatin1Char('\r'), QStringLiteral("\\r"))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

void quit()
{
    static bool asked = false;
    if (asked)
        return;
    asked = true;
    say(QStringLiteral("quit"));
    QCoreApplication::exit(qEnvironmentVariableIntValue("ORVANTA_HOOK_EXIT_CODE"));
}

void clickAtCentre(QWidget* widget)
{
    const QPoint centre = widget->rect().center();
    const QPoint global = widget->mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// The visible buttons of the window's tab strip, in order.
QStringList tabTexts(QWidget* window)
{
    QStringList texts;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        QWidget* strip = button->parentWidget();
        if (button->isVisible() && strip && QLatin1String(strip->metaObject()->className()) == "ZuGuiButtonMovie")
            texts.append(button->text());
    }
    return texts;
}

void logIn(QWidget* window)
{
    const QString user = qEnvironmentVariable("ORVANTA_HOOK_LOGIN_USER");
    if (user.isEmpty())
        return;
    QLineEdit* name = nullptr;
    QLineEdit* password = nullptr;
    for (QLineEdit* field : window->findChildren<QLineEdit*>()) {
        if (!field->isVisible())
            continue;
        if (field->echoMode() == QLineEdit::Password)
            password = password ? password : field;
        else
            name = name ? name : field;
    }
    QAbstractButton* logInButton = nullptr;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->text() == QLatin1String("Log In"))
            logInButton = button;
    }
    if (!name || !password || !logInButton) {
        say(QStringLiteral("login: no log-in page"));
        quit();
        return;
    }
    name->setText(user);
    password->setText(qEnvironmentVariable("ORVANTA_HOOK_LOGIN_PASSWORD"));
    // The client logs in while the press is handled.
    clickAtCentre(logInButton);
    say(QStringLiteral("tabs: %1").arg(tabTexts(window).join(QLatin1Char('|'))));
    const QString snapshot = qEnvironmentVariable("ORVANTA_HOOK_SNAPSHOT");
    if (!snapshot.isEmpty())
        say(QStringLiteral("snapshot: %1").arg(window->grab().save(snapshot) ? snapshot : QStringLiteral("failed")));
    if (qEnvironmentVariableIntValue("ORVANTA_HOOK_LOGIN_STAYS") == 0)
        quit();
}

void poll()
{
    const QString quitFile = qEnvironmentVariable("ORVANTA_HOOK_QUIT_FILE");
    if (!quitFile.isEmpty() && QFile::exists(quitFile)) {
        quit();
        return;
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || reported().contains(widget))
            continue;
        if (auto* box = qobject_cast<QMessageBox*>(widget)) {
            reported().insert(box);
            say(QStringLiteral("box: %1|%2").arg(box->windowTitle(), escaped(box->text())));
            const QList<QAbstractButton*> buttons = box->buttons();
            if (!buttons.isEmpty())
                QTimer::singleShot(0, buttons.first(), &QAbstractButton::click);
        } else if (qobject_cast<QMainWindow*>(widget) && painted().contains(widget)) {
            reported().insert(widget);
            const int quitMs = qEnvironmentVariableIntValue("ORVANTA_HOOK_QUIT_MS");
            static bool quitTimed = false;
            if (quitMs > 0 && !quitTimed) {
                quitTimed = true;
                QTimer::singleShot(quitMs, QCoreApplication::instance(), &quit);
            }
            say(QStringLiteral("window: %1 %2x%3")
                    .arg(widget->windowTitle())
                    .arg(widget->width())
                    .arg(widget->height()));
            // Not called once the window is gone.
            QTimer::singleShot(0, widget, [widget] { logIn(widget); });
        }
    }
}

void startHooks()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QApplication*>(app))
        return;
    reported().clear();
    painted().clear();
    app->installEventFilter(new PaintWatch(app));
    auto* timer = new QTimer(app);
    QObject::connect(timer, &QTimer::timeout, &poll);
    timer->start(kPollMs);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startHooks)
