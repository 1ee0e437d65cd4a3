// Event threads: life cycle, wake-ups during a step, stopping busy threads
// and processing events while waiting.
#include "framework/ieventthreadaction.h"
#include "framework/zueventthread.h"

#include "support/testwait.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// An upper bound, not a delay: waits end as soon as their condition holds. Tests compare elapsed
// times with half of it to tell an early return from a wait that ran out.
constexpr int kWaitMs = orvanta::test::kDefaultWaitMs;

// Records the calls it gets; a step may run a test's body.
class RecordingAction : public IEventThreadAction
{
public:
    // Set it before startThread: the worker reads it without taking the mutex.
    std::function<void(ZuEventThread*)> body;

    void runAction(ZuEventThread* thread) override
    {
        // Recorded before the body runs, so waitFor("run", 1) can return while the step is still
        // going on. StoppingABusyThread relies on this.
        record("run", thread);
        if (body)
            body(thread);
    }
    void threadFinished(ZuEventThread* thread) override { record("finished", thread); }
    void threadStarted(ZuEventThread* thread) override { record("started", thread); }

    // Hands out a copy made under the lock, so a test can compare it while the worker goes on
    // recording.
    std::vector<std::string> calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    int count(const std::string& call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return int(std::count(m_calls.begin(), m_calls.end(), call));
    }
    // Waits until the call has been logged n times since construction and gives false on timeout.
    // The count covers the whole log, so a call that came before the wait is not missed, and after
    // a restart the test asks for 2, not 1.
    bool waitFor(const std::string& call, int n)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] {
            return std::count(m_calls.begin(), m_calls.end(), call) >= n;
        });
    }
    bool allOnWorker()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_allOnWorker;
    }

private:
    void record(const char* call, ZuEventThread* thread)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.emplace_back(call);
        // Once a single call arrives on another thread the flag stays false, so one check at the
        // end of a test covers the calls before it.
        m_allOnWorker = m_allOnWorker && QThread::currentThread() == thread;
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_calls;
    bool m_allOnWorker = true;
};

// A gate a step waits at until the test opens it.
class Gate
{
public:
    // The gate stays open: a later pass returns at once. Both the test in waitArrived and the step
    // in pass wait on the same condition variable, hence notify_all.
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Announces the arrival first, then waits; the wait gives up the mutex so that open can take
    // it. There is no timeout, so a test that uses the gate must open it or its worker never ends.
    void pass()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_arrived = true;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_open; });
    }
    bool waitArrived()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return m_arrived; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    bool m_arrived = false;
};

// Counts the pauses of waitProcessingEvents.
class CountingThread : public ZuEventThread
{
public:
    CountingThread() : ZuEventThread(nullptr) {}
    std::vector<unsigned> pauses;
    // Notes the length, then calls the base so that the pause still takes place.
    void pause(unsigned ms) override
    {
        pauses.push_back(ms);
        ZuEventThread::pause(ms);
    }
};

} // namespace

TEST(EventThread, RunsStepsOnTheWorkerBetweenStartedAndFinished)
{
    // Declared before the thread and so destroyed after it: the worker calls into the action until
    // its loop has ended.
    RecordingAction action;
    ZuEventThread thread(&action);
    EXPECT_EQ(thread.objectName(), "ZuEventThread");
    EXPECT_FALSE(thread.isActive());

    thread.startThread(QThread::NormalPriority);
    thread.startThread(QThread::NormalPriority); // already running: nothing
    EXPECT_TRUE(thread.isActive());
    EXPECT_FALSE(thread.isFinished());
    ASSERT_TRUE(action.waitFor("started", 1));
    thread.wakeUp();
    ASSERT_TRUE(action.waitFor("run", 1));
    thread.stopThread(kWaitMs);
    EXPECT_FALSE(thread.isActive());
    EXPECT_TRUE(thread.isFinished());
    ASSERT_TRUE(action.waitFor("finished", 1));
    // One wakeUp gives one run. Starting and stopping add no step, and the second startThread adds
    // no second "started".
    EXPECT_EQ(action.calls(), (std::vector<std::string> {"started", "run", "finished"}));

    // A stopped thread starts again.
    thread.startThread(QThread::NormalPriority);
    thread.wakeUp();
    ASSERT_TRUE(action.waitFor("run", 2));
    thread.stopThread(kWaitMs);
    ASSERT_TRUE(action.waitFor("finished", 2));
    EXPECT_EQ(action.count("started"), 2);
    EXPECT_TRUE(action.allOnWorker());
}

TEST(EventThread, StopWithoutStartOnlyMarksFinished)
{
    struct Case
    {
        const char* what;
        bool withAction;
    };
    const Case cases[] = {{"with action", true}, {"without action", false}};
    for (const Case& c : cases) {
        RecordingAction action;
        auto thread = std::make_unique<ZuEventThread>(c.withAction ? &action : nullptr);
        QElapsedTimer clock;
        clock.start();
        thread->stopThread(kWaitMs);
        // A thread that was never started has nothing to wait for, so the stop must return early
        // instead of using up its time.
        EXPECT_LT(clock.elapsed(), kWaitMs / 2) << c.what;
        EXPECT_TRUE(thread->isFinished()) << c.what;
        EXPECT_FALSE(thread->isRunning()) << c.what;
        // Destroyed before the log is checked, so a call made by the destructor would show up too.
        thread.reset();
        EXPECT_TRUE(action.calls().empty()) << c.what;
    }
}

TEST(EventThread, ThreadWithoutActionRunsAnEmptyLoop)
{
    ZuEventThread thread(nullptr);
    thread.startThread(QThread::LowPriority);
    thread.wakeUp();
    thread.stopThread(kWaitMs);
    // Without an action nothing is recorded, so the end of the worker is what can be observed
    // here.
    EXPECT_TRUE(thread.wait(kWaitMs));
}

TEST(EventThread, WakeUpDuringAStepRunsAnotherStep)
{
    RecordingAction action;
    Gate gate;
    // Needs no lock: the steps alone use it, and they run one after another on the worker.
    bool first = true;
    action.body = [&](ZuEventThread*) {
        if (first) {
            first = false;
            gate.pass();
        }
    };
    ZuEventThread thread(&action);
    thread.startThread(QThread::NormalPriority);
    thread.wakeUp();
    ASSERT_TRUE(gate.waitArrived());
    // Work queued while the step runs: the wake-ups must not be lost, and
    // they are not counted either.
    thread.wakeUp();
    thread.wakeUp();
    gate.open();
    EXPECT_TRUE(action.waitFor("run", 2));
    thread.stopThread(kWaitMs);
    ASSERT_TRUE(action.waitFor("finished", 1));
    // The two wake-ups sent while the first step was held merge into one further step: 1 + 1 = 2
    // runs, not 3.
    EXPECT_EQ(action.count("run"), 2);
}

TEST(EventThread, StoppingABusyThread)
{
    // A step that watches isActive ends within the stop's time.
    {
        RecordingAction action;
        Gate busy;
        action.body = [&](ZuEventThread* thread) {
            busy.open();
            while (thread->isActive())
                QThread::usleep(500);
        };
        ZuEventThread thread(&action);
        thread.startThread(QThread::NormalPriority);
        thread.wakeUp();
        ASSERT_TRUE(action.waitFor("run", 1));
        QElapsedTimer clock;
        clock.start();
        thread.stopThread(kWaitMs);
        EXPECT_LT(clock.elapsed(), kWaitMs / 2) << "the step saw the stop and ended";
        EXPECT_TRUE(thread.wait(kWaitMs));
        EXPECT_EQ(action.count("finished"), 1);
    }
    // A step that outlives the stop's time: stop returns, the thread counts
    // as finished, and destruction waits for the step instead of aborting.
    {
        RecordingAction action;
        Gate gate;
        action.body = [&](ZuEventThread*) { gate.pass(); };
        auto thread = std::make_unique<ZuEventThread>(&action);
        thread->startThread(QThread::NormalPriority);
        thread->wakeUp();
        ASSERT_TRUE(gate.waitArrived());
        QElapsedTimer clock;
        clock.start();
        // The gate is still closed, so this stop has to run into its 100 ms limit.
        thread->stopThread(100);
        EXPECT_LT(clock.elapsed(), kWaitMs / 2) << "the stop gave up waiting";
        // The two answers differ here: isFinished follows the stop, while isRunning tells that the
        // worker is still inside its step.
        EXPECT_TRUE(thread->isFinished());
        EXPECT_TRUE(thread->isRunning());
        // A helper has to open the gate, because this thread is blocked in the destructor below
        // until the step ends.
        std::thread opener([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            gate.open();
        });
        thread.reset();
        opener.join();
        EXPECT_EQ(action.count("finished"), 1);
    }
}

TEST(EventThread, RestartAfterATimedOutStopRunsAFreshLoop)
{
    RecordingAction action;
    Gate gate;
    bool first = true;
    action.body = [&](ZuEventThread*) {
        if (first) {
            first = false;
            gate.pass();
        }
    };
    ZuEventThread thread(&action);
    thread.startThread(QThread::NormalPriority);
    thread.wakeUp();
    ASSERT_TRUE(gate.waitArrived());
    thread.stopThread(50);
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gate.open();
    });
    // Called while the old loop is still held at the gate. The request must not be lost: a new
    // loop has to follow once the old step has ended.
    thread.startThread(QThread::NormalPriority);
    opener.join();
    thread.wakeUp();
    ASSERT_TRUE(action.waitFor("run", 2));
    EXPECT_TRUE(thread.isActive());
    thread.stopThread(kWaitMs);
    ASSERT_TRUE(action.waitFor("finished", 2));
    // Both loops reported their start and their end, the one whose stop timed out included.
    EXPECT_EQ(action.count("started"), 2);
}

TEST(EventThread, WaitProcessingEventsProcessesAndPausesPerTenMs)
{
    struct Case
    {
        unsigned ms;
        size_t pauses;
    };
    // The wait makes one pause per whole ten milliseconds and at least one: 35 gives 35 / 10 = 3,
    // while 0 and 5 still give 1.
    const Case cases[] = {{0, 1}, {5, 1}, {10, 1}, {35, 3}};
    for (const Case& c : cases) {
        CountingThread thread;
        bool delivered = false;
        // Posted before the wait and delivered only if the wait processes events, which it must do
        // even for 0 ms.
        QMetaObject::invokeMethod(qApp, [&] { delivered = true; }, Qt::QueuedConnection);
        thread.waitProcessingEvents(c.ms);
        EXPECT_TRUE(delivered) << c.ms;
        // Pauses last 10 ms whatever was asked for: 35 is compared with {10, 10, 10} and 5 with
        // {10}.
        EXPECT_EQ(thread.pauses, std::vector<unsigned>(c.pauses, 10u)) << c.ms;
    }
}
