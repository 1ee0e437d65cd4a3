// Object timers: keys, kill by key, callbacks that stop or free other timers,
// stale expiries and owners destroyed with running timers.
#include "framework/zuobjectcoretimer.h"
#include "framework/zuobjecttimer.h"
#include "platform/zuthreadtimer.h"

#include "support/testwait.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <map>
#include <thread>

namespace {

constexpr int kIntervalMs = 5;
constexpr int kWaitMs = 3000;

// Records shots by key and then passes the key to onShot, through which a test can stop timers or
// delete other owners from inside a callback.
class RecordingOwner : public ZuObjectTimer
{
public:
    std::map<int, int> shots; // key -> count
    std::function<void(int)> onShot;

    // A key that has never fired reads as 0, and looking it up adds no entry.
    int shotsOf(int key) const
    {
        const auto it = shots.find(key);
        return it == shots.end() ? 0 : it->second;
    }

protected:
    void objectTimerEvent(int key) override
    {
        // Counted before the callback runs, so shotsOf() called inside onShot already includes the
        // current shot.
        ++shots[key];
        if (onShot)
            onShot(key);
    }
};

using orvanta::test::spinFor;
using orvanta::test::spinUntil;

// The registry is shared by all owners, so timers are picked out by owner.
int registeredOf(const ZuObjectTimer* owner)
{
    int n = 0;
    for (const ZuObjectCoreTimer* timer : ZuObjectCoreTimer::registry())
        n += timer->owner() == owner ? 1 : 0;
    return n;
}

// Gives 0 when the owner has no registered timer with that key. A stopped timer can't be found
// here, so tests read the id before they stop it.
quintptr idOf(const ZuObjectTimer* owner, int key)
{
    for (const ZuObjectCoreTimer* timer : ZuObjectCoreTimer::registry()) {
        if (timer->owner() == owner && timer->key() == key)
            return timer->timerId();
    }
    return 0;
}

} // namespace

TEST(ObjectTimer, KeysCountEveryStartAndKillStopsOnlyItsKey)
{
    RecordingOwner owner;
    EXPECT_EQ(owner.startObjectTimer(kIntervalMs, true), 0);
    EXPECT_EQ(owner.startObjectTimer(kIntervalMs, true), 1);
    EXPECT_EQ(owner.startObjectTimer(kIntervalMs, true), 2);
    EXPECT_EQ(registeredOf(&owner), 3);
    ASSERT_TRUE(spinUntil([&] { return owner.shotsOf(0) >= 2 && owner.shotsOf(1) >= 2 && owner.shotsOf(2) >= 2; }));

    owner.killObjectTimers(1);
    EXPECT_EQ(registeredOf(&owner), 2);
    const int killed = owner.shotsOf(1);
    const int kept = owner.shotsOf(2);
    // The other two timers run at the same interval. Once both are 3 shots past kept, a key 1
    // timer still running would very likely have fired too.
    ASSERT_TRUE(spinUntil([&] { return owner.shotsOf(0) >= kept + 3 && owner.shotsOf(2) >= kept + 3; }));
    EXPECT_EQ(owner.shotsOf(1), killed);

    // Stopped timers keep their key counted; killing again changes nothing.
    EXPECT_EQ(owner.startObjectTimer(kIntervalMs, true), 3);
    owner.killObjectTimers(1);
    // Key 7 was never handed out. The timers left are those of keys 0, 2 and 3.
    owner.killObjectTimers(7);
    EXPECT_EQ(registeredOf(&owner), 3);
    ASSERT_TRUE(spinUntil([&] { return owner.shotsOf(3) >= 2; }));
    EXPECT_EQ(owner.shotsOf(1), killed);
}

TEST(ObjectTimer, SingleShotFiresOnceAndStops)
{
    RecordingOwner owner;
    const int key = owner.startObjectTimer(kIntervalMs, false);
    ASSERT_TRUE(spinUntil([&] { return owner.shotsOf(key) == 1; }));
    EXPECT_EQ(registeredOf(&owner), 0);
    // Ten intervals, time enough for a repeating timer to show itself.
    spinFor(10 * kIntervalMs);
    EXPECT_EQ(owner.shotsOf(key), 1);
    // The finished shot used up key 0, and it is not given out again.
    EXPECT_EQ(owner.startObjectTimer(kIntervalMs, true), 1);
}

TEST(ObjectTimer, CallbackKillingAnotherTimerStopsItAtOnce)
{
    struct Case
    {
        const char* what;
        bool sameOwner;
    };
    const Case cases[] = {{"same owner, by key", true}, {"other owner, deleted", false}};
    for (const Case& c : cases) {
        RecordingOwner first;
        // On the heap because in the second case the callback deletes it while timers are running.
        auto* second = new RecordingOwner;
        RecordingOwner* victim = c.sameOwner ? &first : second;
        first.startObjectTimer(kIntervalMs, true);
        // The key is 1 when first owns both timers and 0 when second owns this one.
        const int victimKey = victim->startObjectTimer(kIntervalMs, true);
        bool victimGone = false;
        int victimShotsAtKill = 0;
        first.onShot = [&](int key) {
            // In the same-owner case the victim's shots arrive here too, with key 1. Only the
            // first shot of key 0 may kill, and only once.
            if (key != 0 || victimGone)
                return;
            victimGone = true;
            if (c.sameOwner) {
                // Taken inside the callback, just before the kill, so that even one later shot in
                // the same iteration would be noticed.
                victimShotsAtKill = first.shotsOf(victimKey);
                first.killObjectTimers(victimKey);
            } else {
                delete second;
                // Makes the delete at the end of the loop body harmless after the callback has
                // already freed the owner.
                second = nullptr;
            }
        };
        // Both expire with the same interval, so the kill lands in the middle
        // of an iteration that may have the victim due as well.
        ASSERT_TRUE(spinUntil([&] { return first.shotsOf(0) >= 3; })) << c.what;
        if (c.sameOwner) {
            EXPECT_EQ(first.shotsOf(victimKey), victimShotsAtKill) << c.what;
        }
        EXPECT_EQ(registeredOf(&first), 1) << c.what;
        delete second;
    }
}

TEST(ObjectTimer, ProcedureSkipsTimersFreedEarlierInThePass)
{
    // The first owner's callback frees the second owner, whose timer comes
    // later in the registry; the pass must not touch the freed timer.
    RecordingOwner first;
    auto* second = new RecordingOwner;
    // 1000 * 3000 ms is 50 minutes, so no real expiry interferes and shots come only from the
    // direct calls to objectTimerProc().
    first.startObjectTimer(1000 * kWaitMs, true);
    second->startObjectTimer(1000 * kWaitMs, true);
    // Both ids are read now, since second and its timer are gone after the first pass.
    const quintptr firstId = idOf(&first, 0);
    const quintptr secondId = idOf(second, 0);
    ASSERT_NE(firstId, 0u);
    first.onShot = [&](int) {
        delete second;
        second = nullptr;
    };
    objectTimerProc(nullptr, ZuThreadTimer::kThreadTimerMessage, firstId, 0);
    EXPECT_EQ(first.shotsOf(0), 1);
    EXPECT_EQ(second, nullptr);
    // Looks at the whole registry, not at one owner, so it also relies on earlier tests having
    // left no timers behind.
    EXPECT_EQ(ZuObjectCoreTimer::registry().size(), 1);

    // A stale id of a stopped timer finds nothing to call.
    first.onShot = nullptr;
    objectTimerProc(nullptr, ZuThreadTimer::kThreadTimerMessage, secondId, 0);
    // Here the owner is still alive and only its timer has been stopped, whereas the call above
    // used the id of a deleted owner's timer.
    first.killObjectTimers(0);
    objectTimerProc(nullptr, ZuThreadTimer::kThreadTimerMessage, firstId, 0);
    EXPECT_EQ(first.shotsOf(0), 1);
}

TEST(ObjectTimer, DestroyedOwnerLeavesNoRunningTimer)
{
    quintptr ids[2] = {};
    {
        RecordingOwner owner;
        owner.startObjectTimer(kIntervalMs, true);
        owner.startObjectTimer(kIntervalMs, true);
        // One timer is stopped by key and the other left running, so the destructor meets both
        // situations.
        owner.killObjectTimers(0);
        // Kept outside the block to ask about the system timer once the owner is gone.
        ids[0] = idOf(&owner, 1);
        ASSERT_NE(ids[0], 0u);
        ASSERT_TRUE(spinUntil([&] { return owner.shotsOf(1) >= 1; }));
    }
    EXPECT_TRUE(ZuObjectCoreTimer::registry().isEmpty());
    // False means there was nothing left to stop under this id.
    EXPECT_FALSE(ZuThreadTimer::kill(ids[0]));
    spinFor(5 * kIntervalMs); // an expiry now would reach a destroyed owner
}

TEST(ObjectTimer, TimerThatCannotStartKeepsItsKeyAndNeverFires)
{
    RecordingOwner owner;
    // Starts at -1, so that a 0 afterwards must have come from startObjectTimer().
    int key = -1;
    // A thread without an event loop of its own gets no system timer.
    std::thread worker([&] { key = owner.startObjectTimer(kIntervalMs, true); });
    // The join comes before key is read, as the worker writes it without any other
    // synchronisation.
    worker.join();
    EXPECT_EQ(key, 0);
    EXPECT_EQ(registeredOf(&owner), 0);
    // The failed start used up key 0, so the first timer that runs gets key 1.
    EXPECT_EQ(owner.startObjectTimer(kIntervalMs, true), 1);
    ASSERT_TRUE(spinUntil([&] { return owner.shotsOf(1) >= 1; }));
    // Checked after key 1 has fired, which gives a timer wrongly running under key 0 time to show
    // up.
    EXPECT_EQ(owner.shotsOf(0), 0);
}
