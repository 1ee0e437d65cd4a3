#include "support/testwait.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <memory>

namespace orvanta::test {
namespace {

// The longest a wait sleeps before it looks again: a condition another
// thread makes true sends no event. Sleeping in between leaves the cores to
// the threads and processes the test waits for.
constexpr int kLookAgainMs = 2;

// Runs the thread's events once: waits for the next event, or the wake-up.
void processOnce()
{
    if (QAbstractEventDispatcher::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    else
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A timer that ends each wait of processOnce in time; none without a loop.
std::unique_ptr<QTimer> wakeUp()
{
    if (!QAbstractEventDispatcher::instance())
        return nullptr;
    auto timer = std::make_unique<QTimer>();
    timer->start(kLookAgainMs);
    return timer;
}

} // namespace

bool spinUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    const std::unique_ptr<QTimer> timer = wakeUp();
    while (!done() && clock.elapsed() < timeoutMs)
        processOnce();
    return done();
}

void spinFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    const std::unique_ptr<QTimer> timer = wakeUp();
    while (clock.elapsed() < ms)
        processOnce();
}

} // namespace orvanta::test
