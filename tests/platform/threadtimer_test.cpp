// Window-less thread timers: ids, kill, and firing on the starter's thread.
#include "platform/zuthreadtimer.h"

#include <glib.h>
#include "support/testwait.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVector>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// Timers run at 5 ms, so the fixed waits below are written as multiples of it: 10 * 5 gives 50 ms,
// 20 * 5 gives 100 ms.
constexpr unsigned kIntervalMs = 5;
constexpr int kWaitMs = orvanta::test::kDefaultWaitMs;

struct Shot
{
    quintptr id;
    unsigned message;
    std::thread::id thread;
};

// Guards the two globals below, which the callback may touch from a worker thread while the main
// thread reads them.
std::mutex g_mutex;
QVector<Shot> g_shots;
quintptr g_killInCallback = 0;

void recordShot(void* window, unsigned message, quintptr id, quint32)
{
    EXPECT_EQ(window, nullptr);
    std::unique_lock<std::mutex> lock(g_mutex);
    g_shots.append({id, message, std::this_thread::get_id()});
    // The request is cleared before acting on it, so it holds for one shot. The lock goes first,
    // so that the timer code is not entered with g_mutex held.
    if (g_killInCallback == id) {
        g_killInCallback = 0;
        lock.unlock();
        EXPECT_TRUE(ZuThreadTimer::kill(id));
    }
}

// Takes g_mutex itself, and std::mutex is not recursive, so a caller must not hold the lock.
int shotsOf(quintptr id)
{
    std::unique_lock<std::mutex> lock(g_mutex);
    int n = 0;
    for (const Shot& s : g_shots)
        n += s.id == id ? 1 : 0;
    return n;
}

using orvanta::test::spinFor;
using orvanta::test::spinUntil;

class ThreadTimer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Shots outlive a test in the globals, and two tests check every recorded shot, so
        // leftovers would fail them.
        std::unique_lock<std::mutex> lock(g_mutex);
        g_shots.clear();
        g_killInCallback = 0;
    }
};

} // namespace

TEST_F(ThreadTimer, FiresRepeatedlyOnTheMainThreadUntilKilled)
{
    const quintptr a = ZuThreadTimer::set(kIntervalMs, recordShot);
    const quintptr b = ZuThreadTimer::set(kIntervalMs, recordShot);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);

    ASSERT_TRUE(spinUntil([&] { return shotsOf(a) >= 3 && shotsOf(b) >= 3; }));
    EXPECT_TRUE(ZuThreadTimer::kill(a));
    const int afterKill = shotsOf(a);
    // Timer b serves as the clock: if a stopped at 3 shots, the loop runs until b has 6, which
    // gives a the chance to show a late shot.
    ASSERT_TRUE(spinUntil([&] { return shotsOf(b) >= afterKill + 3; }));
    EXPECT_EQ(shotsOf(a), afterKill);
    EXPECT_TRUE(ZuThreadTimer::kill(b));

    std::unique_lock<std::mutex> lock(g_mutex);
    for (const Shot& s : g_shots) {
        EXPECT_EQ(s.message, ZuThreadTimer::kThreadTimerMessage);
        EXPECT_EQ(s.thread, std::this_thread::get_id());
    }
}

TEST_F(ThreadTimer, RefusesWhatCannotRun)
{
    struct Case
    {
        const char* what;
        std::function<bool()> check;
    };
    const Case cases[] = {
        {"no procedure", [] { return ZuThreadTimer::set(kIntervalMs, nullptr) == 0; }},
        {"kill id 0", [] { return !ZuThreadTimer::kill(0); }},
        {"kill an id never given", [] { return !ZuThreadTimer::kill(quintptr(-1)); }},
        {"kill twice", [] {
             const quintptr id = ZuThreadTimer::set(kIntervalMs, recordShot);
             return id != 0 && ZuThreadTimer::kill(id) && !ZuThreadTimer::kill(id);
         }},
        // A thread without a loop of its own must not get a timer that would
        // fire on the main thread.
        {"thread without a loop", [] {
             // Starts at 1 so that a 0 after the join can only have come from set().
             quintptr id = 1;
             std::thread worker([&] { id = ZuThreadTimer::set(kIntervalMs, recordShot); });
             worker.join();
             return id == 0;
         }},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.check()) << c.what;
}

TEST_F(ThreadTimer, KillingItselfInTheCallbackStopsIt)
{
    const quintptr id = ZuThreadTimer::set(kIntervalMs, recordShot);
    ASSERT_NE(id, 0u);
    {
        // The id is known only once set() has returned; the request is in place before the loop is
        // spun.
        std::unique_lock<std::mutex> lock(g_mutex);
        g_killInCallback = id;
    }
    ASSERT_TRUE(spinUntil([&] { return shotsOf(id) >= 1; }));
    // 50 ms leaves room for about ten more shots if the kill had not worked.
    spinFor(10 * kIntervalMs);
    EXPECT_EQ(shotsOf(id), 1);
    EXPECT_FALSE(ZuThreadTimer::kill(id));
}

TEST_F(ThreadTimer, FiresOnTheThreadWhoseLoopStartedIt)
{
    // A thread that runs a GLib loop of its own, as a host's thread may.
    bool killed = false;
    std::thread worker([&] {
        GMainContext* context = g_main_context_new();
        // Makes the new context this thread's default, which sets it apart from the worker without
        // a loop in the test above.
        g_main_context_push_thread_default(context);
        const quintptr id = ZuThreadTimer::set(kIntervalMs, recordShot);
        if (id != 0) {
            QElapsedTimer clock;
            clock.start();
            while (shotsOf(id) < 2 && clock.elapsed() < kWaitMs)
                g_main_context_iteration(context, TRUE);
            // Killed on its own thread, while the context still exists.
            killed = ZuThreadTimer::kill(id);
        }
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    });
    // Read before join(), after which get_id() no longer names the thread.
    const std::thread::id workerId = worker.get_id();
    // The main loop runs meanwhile and must not fire the worker's timer.
    spinFor(20 * kIntervalMs);
    worker.join();
    EXPECT_TRUE(killed);

    std::unique_lock<std::mutex> lock(g_mutex);
    // Without this an empty list would pass the loop below.
    ASSERT_GE(g_shots.size(), 2u);
    for (const Shot& s : g_shots)
        EXPECT_EQ(s.thread, workerId);
}
