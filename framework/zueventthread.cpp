#include "framework/zueventthread.h"

#include "framework/ieventthreadaction.h"

#include <QCoreApplication>
#include <chrono>

namespace {

constexpr unsigned kStopStepMs = 50;
constexpr unsigned kDestructorStopMs = 2000;
constexpr unsigned kProcessingStepMs = 10;

} // namespace

ZuEventThread::ZuEventThread(IEventThreadAction* action)
    : m_action(action)
{
    setObjectName(QStringLiteral("ZuEventThread"));
}

ZuEventThread::~ZuEventThread()
{
    stopThread(kDestructorStopMs);
    // A step that outlived the stop must end before the thread object goes.
    waitForLoopEnd();
}

void ZuEventThread::startThread(QThread::Priority priority)
{
    if (m_running)
        return;
    // The loop of an earlier stop that timed out may still be ending; let it,
    // or this start would find the thread running and do nothing.
    waitForLoopEnd();
    m_running = true;
    m_finished = false;
    // Qt gives an idle thread SCHED_IDLE here, which runs only on a free
    // core and can starve for as long as the machine stays busy; the
    // lowest ordinary priority still yields to everything else.
    if (priority == QThread::IdlePriority)
        priority = QThread::LowestPriority;
    start(priority);
}

void ZuEventThread::stopThread(unsigned timeoutMs)
{
    if (m_running) {
        m_running = false;
        wakeUp();
        for (unsigned elapsed = 0; !m_finished && elapsed < timeoutMs; elapsed += kStopStepMs) {
            pause(kStopStepMs);
            QThread::yieldCurrentThread();
        }
    }
    m_finished = true;
}

void ZuEventThread::wakeUp()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_wakePending = true;
    m_wakeCondition.notify_all();
}

void ZuEventThread::waitForWakeUp(unsigned ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (ms == kWaitForever)
        m_wakeCondition.wait(lock, [this] { return m_wakePending; });
    else
        m_wakeCondition.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_wakePending; });
    m_wakePending = false;
}

bool ZuEventThread::isActive() const
{
    return m_running;
}

bool ZuEventThread::isFinished() const
{
    return m_finished;
}

void ZuEventThread::pause(unsigned ms)
{
    QThread::msleep(ms);
}

void ZuEventThread::waitProcessingEvents(unsigned ms)
{
    const unsigned steps = qMax(1u, ms / kProcessingStepMs);
    for (unsigned i = 0; i < steps; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        pause(kProcessingStepMs);
    }
}

void ZuEventThread::run()
{
    if (m_action)
        m_action->threadStarted(this);
    while (m_running) {
        waitForWakeUp(kWaitForever);
        if (m_running && m_action)
            m_action->runAction(this);
    }
    m_finished = true;
    if (m_action)
        m_action->threadFinished(this);
    // The loop's last act: see waitForLoopEnd.
    std::lock_guard<std::mutex> ended(m_mutex);
}

void ZuEventThread::markLoopEnded()
{
    m_finished = true;
    std::lock_guard<std::mutex> ended(m_mutex);
}

void ZuEventThread::waitForLoopEnd()
{
    QThread::wait();
    // Taking the mutex the loop took last orders all of the loop's work
    // before what follows, also for thread sanitizer builds, which do not see
    // QThread's own join.
    std::lock_guard<std::mutex> lock(m_mutex);
}
