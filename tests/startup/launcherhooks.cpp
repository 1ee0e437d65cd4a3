// Loaded into the launcher with --orvanta-hooks: drives the program from
// outside through Qt alone. Reports each main window and each message box
// on stdout, answers every box with its first button and quits the program
// after ORVANTA_HOOK_QUIT_MS milliseconds, or once the file named by
// ORVANTA_HOOK_QUIT_FILE exists, with the exit code ORVANTA_HOOK_EXIT_CODE
// (0 when unset).
//
// With ORVANTA_HOOK_LOGIN_USER and ORVANTA_HOOK_LOGIN_PASSWORD the hooks log
// in on the main window's log-in page (typing both, pressing "Log In"),
// report the tab texts ("tabs: A|B|..."), save the window to the file named
// by ORVANTA_HOOK_SNAPSHOT when set, and quit.
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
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
        } else if (qobject_cast<QMainWindow*>(widget)) {
            reported().insert(widget);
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
    auto* timer = new QTimer(app);
    QObject::connect(timer, &QTimer::timeout, &poll);
    timer->start(kPollMs);
    const int quitMs = qEnvironmentVariableIntValue("ORVANTA_HOOK_QUIT_MS");
    if (quitMs > 0)
        QTimer::singleShot(quitMs, app, &quit);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startHooks)
