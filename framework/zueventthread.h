#pragma once

#include <QThread>
#include <atomic>
#include <condition_variable>
#include <limits>
#include <mutex>

class IEventThreadAction;

// A worker thread that sleeps until woken and then runs one step of its
// action. A wake-up that arrives while a step runs is kept, so the loop runs
// another step right after.
class ZuEventThread : public QThread
{
    Q_OBJECT

public:
    // The wait time of waitForWakeUp that never ends (-1 as an unsigned).
    static constexpr unsigned kWaitForever = std::numeric_limits<unsigned>::max();

    // The thread is not started; the action is not owned and may be null.
    explicit ZuEventThread(IEventThreadAction* action);
    // Stops the loop (2000 ms), then waits for the thread to end.
    ~ZuEventThread() override;

    // Starts the loop at the priority unless it runs.
    virtual void startThread(QThread::Priority priority);
    // Ends the loop and waits for it at most timeoutMs, in 50 ms steps; the
    // thread counts as finished afterwards even when the step still runs.
    virtual void stopThread(unsigned timeoutMs);
    // Wakes the loop.
    virtual void wakeUp();
    // Waits at most ms (kWaitForever: no limit) for a wake-up and takes it.
    virtual void waitForWakeUp(unsigned ms);

    // Whether the loop may continue.
    virtual bool isActive() const;
    // Whether the loop has ended or was stopped.
    virtual bool isFinished() const;

    // Sleeps the calling thread.
    virtual void pause(unsigned ms);
    // Processes the calling thread's Qt events and pauses 10 ms, ms / 10
    // times (at least once).
    virtual void waitProcessingEvents(unsigned ms);
    // Waits until the worker thread has ended (at once when it never ran);
    // all of the loop's work is ordered before what follows.
    void waitForLoopEnd();

protected:
    void run() override;
    // For loops of subclasses that replace run: the loop's last act.
    void markLoopEnded();

private:

    std::mutex m_mutex; // standard primitives, so thread sanitizer builds see them
    std::condition_variable m_wakeCondition;
    IEventThreadAction* m_action = nullptr;
    std::atomic<bool> m_running {false};
    std::atomic<bool> m_finished {false};
    bool m_wakePending = false; // under m_mutex
};
