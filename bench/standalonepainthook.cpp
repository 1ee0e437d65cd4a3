// Loaded into the program (the launcher's --orvanta-hooks) and into the
// bench's bare window alike, before either makes its Qt application: on
// the first paint of a window it prints, once, on stdout
//   painted <CLOCK_MONOTONIC ns> <log-in|other> <process CPU ns>
// taken when that paint has been handled and flushed ("log-in": the window
// shows a visible "Log In" button; the CPU time is that of all the
// process's threads so far). The bench subtracts the moment it started the
// process.
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace {

const QString kLoginText = QStringLiteral("Log In");

long long nanoseconds(const timespec& time)
{
    return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

class FirstPaintWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen && watched->isWidgetType()) {
            m_seen = true;
            m_window = static_cast<QWidget*>(watched)->window();
            // Ahead of the program's own calls queued by the same paint (the
            // audio driver's start): handled once the paint has returned.
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
        }
        return false;
    }

    void customEvent(QEvent*) override
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        timespec cpu{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        QCoreApplication::instance()->removeEventFilter(this);
        bool login = false;
        if (m_window) {
            for (QAbstractButton* button : m_window->findChildren<QAbstractButton*>())
                login = login || (button->isVisible() && button->text() == kLoginText);
        }
        std::printf("painted %lld %s %lld\n", nanoseconds(now), login ? "log-in" : "other", nanoseconds(cpu));
        std::fflush(stdout);
    }

private:
    QPointer<QWidget> m_window;
    bool m_seen = false;
};

void watchFirstPaint()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (qobject_cast<QApplication*>(application))
        application->installEventFilter(new FirstPaintWatch(application));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchFirstPaint)
