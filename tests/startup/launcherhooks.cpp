// Loaded into the launcher with --orvanta-hooks: drives the program from
// outside through Qt alone. Reports each main window and each message box
// on stdout, answers every box with its first button and quits the program
// after ORVANTA_HOOK_QUIT_MS milliseconds, or once the file named by
// ORVANTA_HOOK_QUIT_FILE exists, with the exit code ORVANTA_HOOK_EXIT_CODE
// (0 when unset).
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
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
