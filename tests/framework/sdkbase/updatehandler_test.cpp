// The update handler: registrations, immediate and deferred delivery.
#include "framework/sdkbase/updatehandler.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace Tarvik;

namespace {

// An observed object that records what was delivered for it.
class Observed : public FObject
{
public:
    // Keeps the messages in order of arrival, repeats included, so a test can check both which
    // changes reached the object and how often.
    void changeDelivered(std::int32_t message) override { delivered.push_back(message); }
    std::vector<std::int32_t> delivered;
};

// A dependent that logs its calls and may act during one.
class Dependent : public FObject
{
public:
    // The log is borrowed and must outlive the dependent. Several dependents write to the same
    // one, so it holds the order of calls across all of them.
    Dependent(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}

    void notifyChange(FUnknown* changed, std::int32_t message) override
    {
        lastChanged = changed;
        // The entry is written before onNotify runs, so whatever the callback sets off appears
        // after it in the log.
        m_log->push_back(m_name + ":" + std::to_string(message));
        if (onNotify)
            onNotify();
    }

    IDependent* asDependent() { return this; }

    // Holds no reference; it is there for comparing addresses.
    FUnknown* lastChanged = nullptr;
    std::function<void()> onNotify;

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

// An object that answers no identity.
class Faceless : public FUnknown
{
public:
    // Stands for an object that is not null and yet cannot be used as a key, since it has no
    // FUnknown identity to give.
    tresult queryInterface(const TUID&, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    // The fixed count means that no release destroys the object, which lets a test keep it on the
    // stack.
    std::int32_t addRef() override { return 1; }
    std::int32_t release() override { return 1; }
};

using Log = std::vector<std::string>;

// Gives each test its own handler, one observed object and three dependents that share a log. The
// log is declared before the dependents, so it is constructed before them and destroyed after
// them.
class UpdateHandlerTest : public testing::Test
{
protected:
    UpdateHandlerTest()
        : handler(new UpdateHandler), object(new Observed), a("a", &log), b("b", &log),
          c("c", &log)
    {
    }
    ~UpdateHandlerTest() override
    {
        // The object is released while the handler still exists. The dependents are members, so
        // they are destroyed only after this body has released both.
        object->release();
        handler->release();
    }

    UpdateHandler* handler;
    Observed* object;
    Log log;
    Dependent a;
    Dependent b;
    Dependent c;
};

} // namespace

TEST_F(UpdateHandlerTest, IsTheProcessHandlerAndAnswersItsInterfaces)
{
    EXPECT_EQ(UpdateHandler::instance(), static_cast<IUpdateHandler*>(handler));
    // A second handler must neither take over as the process handler while it lives nor clear the
    // first one's place when it is released.
    auto* second = new UpdateHandler;
    EXPECT_EQ(UpdateHandler::instance(), static_cast<IUpdateHandler*>(handler));
    second->release();
    EXPECT_EQ(UpdateHandler::instance(), static_cast<IUpdateHandler*>(handler));

    struct Case
    {
        const char* name;
        TUID iid;
        void* expected;
    };
    // The answers are compared as untyped pointers, so each must be the address of the right base
    // part. FUnknown is reached through IDependent because the cast has to name one path among
    // several bases.
    const Case cases[] = {
        {"FUnknown", FUnknown::iid, static_cast<FUnknown*>(static_cast<IDependent*>(handler))},
        {"IDependent", IDependent::iid, static_cast<IDependent*>(handler)},
        {"FObject", FObject::iid(), static_cast<FObject*>(handler)},
        {"IUpdateHandler", IUpdateHandler::iid, static_cast<IUpdateHandler*>(handler)},
        {"IUpdateManager", IUpdateManager::iid, static_cast<IUpdateManager*>(handler)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        void* answer = nullptr;
        EXPECT_EQ(handler->queryInterface(c.iid, &answer), kResultOk);
        EXPECT_EQ(answer, c.expected);
        // A successful query adds a reference: the count goes from 1 to 2, and the release below
        // brings it back to 1 for the next case.
        EXPECT_EQ(handler->referenceCount(), 2);
        handler->release();
    }
    EXPECT_STREQ(handler->className(), "UpdateHandler");
    // With true the base classes count as well; with false only the object's own class name
    // matches.
    EXPECT_TRUE(handler->isClass("FObject", true));
    EXPECT_FALSE(handler->isClass("FObject", false));
}

// A null object, an object without an identity and a null dependent are all answered with
// kResultFalse. The null forms of unregisterDependent need at least one of the two arguments, so
// two nulls are refused as well.
TEST_F(UpdateHandlerTest, AbsentObjectsOrDependentsChangeNothing)
{
    Faceless faceless;
    EXPECT_EQ(handler->registerDependent(nullptr, &a), kResultFalse);
    EXPECT_EQ(handler->registerDependent(&faceless, &a), kResultFalse);
    EXPECT_EQ(handler->registerDependent(object, nullptr), kResultFalse);
    EXPECT_EQ(handler->unregisterDependent(nullptr, nullptr), kResultFalse);
    EXPECT_EQ(handler->notifyDependents(nullptr, 1), kResultFalse);
    EXPECT_EQ(handler->queueNotification(&faceless, 1), kResultFalse);
    EXPECT_EQ(handler->discardQueued(nullptr), kResultFalse);
    EXPECT_EQ(handler->deliverQueued(&faceless), kResultFalse);
    // No dependents: nothing collected, but the object hears of its change.
    EXPECT_EQ(handler->notifyDependents(object, 4), kResultFalse);
    EXPECT_EQ(object->delivered, (std::vector<std::int32_t>{4}));
    EXPECT_TRUE(log.empty());
}

TEST_F(UpdateHandlerTest, DeliversInRegistrationOrderWithTheIdentity)
{
    // b is registered first although it comes after a in the fixture, so an order by address or by
    // name would give a different log.
    handler->registerDependent(object, &b);
    handler->registerDependent(object, &a);
    EXPECT_EQ(handler->notifyDependents(object, 1), kResultOk);
    EXPECT_EQ(log, (Log{"b:1", "a:1"}));
    EXPECT_EQ(a.lastChanged, static_cast<FUnknown*>(object));
    EXPECT_EQ(object->delivered, (std::vector<std::int32_t>{1}));

    // Message 2 never reaches changeDelivered.
    EXPECT_EQ(handler->notifyDependents(object, FObject::kMessageNoDelivery), kResultOk);
    EXPECT_EQ(object->delivered, (std::vector<std::int32_t>{1}));

    // Through the object itself.
    log.clear();
    // No handler is named here: the object finds the current one by itself, and message 6 takes
    // the same route to the same two dependents.
    object->signalChange(6);
    EXPECT_EQ(log, (Log{"b:6", "a:6"}));
}

// Registering the same pair again adds an entry and is not merged with the first. The entries a,
// b, a give three calls, with b between the two for a.
TEST_F(UpdateHandlerTest, DoubleRegistration)
{
    handler->registerDependent(object, &a);
    handler->registerDependent(object, &b);
    handler->registerDependent(object, &a);
    handler->notifyDependents(object, 1);
    EXPECT_EQ(log, (Log{"a:1", "b:1", "a:1"}));

    // One unregistration with object and dependent removes both entries.
    EXPECT_EQ(handler->unregisterDependent(object, &a), kResultOk);
    log.clear();
    handler->notifyDependents(object, 1);
    EXPECT_EQ(log, (Log{"b:1"}));
}

// A null argument to unregisterDependent works as a wildcard for the side it stands on.
TEST_F(UpdateHandlerTest, UnregisterForms)
{
    Observed* other = new Observed;
    handler->registerDependent(object, &a);
    handler->registerDependent(object, &b);
    handler->registerDependent(other, &a);

    // Without an object: the dependent leaves every object.
    EXPECT_EQ(handler->unregisterDependent(nullptr, &a), kResultOk);
    handler->notifyDependents(object, 1);
    handler->notifyDependents(other, 2);
    EXPECT_EQ(log, (Log{"b:1"}));

    // Without a dependent: every dependent of the object leaves.
    handler->registerDependent(object, &c);
    EXPECT_EQ(handler->unregisterDependent(object, nullptr), kResultOk);
    log.clear();
    handler->notifyDependents(object, 1);
    EXPECT_TRUE(log.empty());
    other->release();
}

// The entries are a, b, a, c, and the list changes while it is being walked. The first call to a
// removes both of its entries, b then removes itself, and c must still be reached.
TEST_F(UpdateHandlerTest, DependentUnregisteringItselfDuringDelivery)
{
    handler->registerDependent(object, &a);
    handler->registerDependent(object, &b);
    handler->registerDependent(object, &a);
    handler->registerDependent(object, &c);
    b.onNotify = [&] { handler->unregisterDependent(object, &b); };
    a.onNotify = [&] {
        a.onNotify = nullptr;
        handler->unregisterDependent(object, &a);
    };
    handler->notifyDependents(object, 1);
    // a's second entry is skipped; b and c are still called.
    EXPECT_EQ(log, (Log{"a:1", "b:1", "c:1"}));
    log.clear();
    handler->notifyDependents(object, 1);
    EXPECT_EQ(log, (Log{"c:1"}));
}

// Entries removed during a delivery must not be called any more, even if the delivery began while
// they were registered: b gets nothing.
TEST_F(UpdateHandlerTest, RemovingAllDependentsDuringDeliveryStopsIt)
{
    handler->registerDependent(object, &a);
    handler->registerDependent(object, &b);
    a.onNotify = [&] { handler->unregisterDependent(object, nullptr); };
    handler->notifyDependents(object, 1);
    EXPECT_EQ(log, (Log{"a:1"}));
}

TEST_F(UpdateHandlerTest, NestedDeliveriesOfOneObjectEndCleanly)
{
    handler->registerDependent(object, &a);
    handler->registerDependent(object, &b);
    a.onNotify = [&] {
        a.onNotify = nullptr;
        handler->notifyDependents(object, 9); // inner delivery of the same object
    };
    handler->notifyDependents(object, 1);
    // The inner delivery runs to its end before the outer one goes on, so a:9 and b:9 stand
    // between a:1 and b:1.
    EXPECT_EQ(log, (Log{"a:1", "a:9", "b:9", "b:1"}));
    // Both delivery records are gone: an unregistration touches no dead array
    // and queued changes of the object are no longer postponed.
    handler->unregisterDependent(object, &b);
    handler->queueNotification(object, 3);
    log.clear();
    handler->deliverQueued(nullptr);
    EXPECT_EQ(log, (Log{"a:3"}));
}

TEST_F(UpdateHandlerTest, DeferredQueue)
{
    Observed* other = new Observed;
    // Each object has its own dependent, so the letter in the log tells which object a change
    // belonged to.
    handler->registerDependent(object, &a);
    handler->registerDependent(other, &b);

    struct Queued
    {
        FObject* object;
        std::int32_t message;
    };
    // Object with message 1 is queued three times, other with message 1 twice and object with
    // message 2 once. The first place of each pair counts, which leaves three deliveries.
    const Queued queued[] = {{object, 1}, {other, 1}, {object, 1}, {object, 2}, {other, 1},
                             {object, 1}};
    // A repeated change is answered with kResultOk too, so the result does not tell a caller that
    // it was merged.
    for (const Queued& q : queued)
        EXPECT_EQ(handler->queueNotification(q.object, q.message), kResultOk);
    EXPECT_TRUE(log.empty());

    // Same object and message queued twice: delivered once, in queue order.
    EXPECT_EQ(handler->deliverQueued(nullptr), kResultOk);
    EXPECT_EQ(log, (Log{"a:1", "b:1", "a:2"}));
    log.clear();
    // Delivered changes have left the queue, so a second drain finds nothing.
    handler->deliverQueued(nullptr);
    EXPECT_TRUE(log.empty());

    // Draining one object leaves the others queued.
    handler->queueNotification(object, 5);
    handler->queueNotification(other, 6);
    handler->queueNotification(object, 7);
    // Takes 5 and 7 out from around 6, which keeps its place for the later full drain.
    handler->deliverQueued(object);
    EXPECT_EQ(log, (Log{"a:5", "a:7"}));
    log.clear();
    handler->deliverQueued(nullptr);
    EXPECT_EQ(log, (Log{"b:6"}));

    // Discarding.
    log.clear();
    handler->queueNotification(object, 8);
    EXPECT_EQ(handler->discardQueued(object), kResultOk);
    handler->deliverQueued(nullptr);
    EXPECT_TRUE(log.empty());
    other->release();
}

// A drain goes on until the queue is empty and does not stop at the changes present when it began:
// message 2 is queued while 1 is being delivered and still goes out.
TEST_F(UpdateHandlerTest, ChangesQueuedDuringDeliveryAreDeliveredByTheSameCall)
{
    handler->registerDependent(object, &a);
    a.onNotify = [&] {
        a.onNotify = nullptr;
        handler->queueNotification(object, 2);
    };
    handler->queueNotification(object, 1);
    handler->deliverQueued(nullptr);
    EXPECT_EQ(log, (Log{"a:1", "a:2"}));
}

// An object in the middle of a delivery is passed over by a drain. Its change stays queued, and
// the end of the outer notifyDependents does not send it either: message 4 waits for the next
// deliverQueued.
TEST_F(UpdateHandlerTest, QueuedChangeOfAnObjectBeingDeliveredIsPostponed)
{
    handler->registerDependent(object, &a);
    a.onNotify = [&] {
        a.onNotify = nullptr;
        handler->queueNotification(object, 4);
        handler->deliverQueued(nullptr); // runs inside object's delivery
        log.push_back("inner done");
    };
    handler->notifyDependents(object, 1);
    EXPECT_EQ(log, (Log{"a:1", "inner done"}));
    handler->deliverQueued(nullptr);
    EXPECT_EQ(log, (Log{"a:1", "inner done", "a:4"}));
}

TEST_F(UpdateHandlerTest, ChangeDeliveredRules)
{
    // Without dependents a queued change is delivered to the object at once.
    EXPECT_EQ(handler->queueNotification(object, 3), kResultOk);
    // Accepted like any other message but not passed to changeDelivered, which is why the list
    // below holds just 3 and 5.
    EXPECT_EQ(handler->queueNotification(object, FObject::kMessageNoDelivery), kResultOk);
    object->queueChange(5);
    EXPECT_EQ(object->delivered, (std::vector<std::int32_t>{3, 5}));

    // With dependents it waits for the delivery.
    handler->registerDependent(object, &a);
    handler->queueNotification(object, 6);
    EXPECT_EQ(object->delivered, (std::vector<std::int32_t>{3, 5}));
    handler->deliverQueued(object);
    EXPECT_EQ(object->delivered, (std::vector<std::int32_t>{3, 5, 6}));
}

// A queued change lives only as long as its object has a dependent. One that registers later must
// not receive a change from before its time.
TEST_F(UpdateHandlerTest, UnregisteringTheLastDependentDiscardsQueuedChanges)
{
    handler->registerDependent(object, &a);
    handler->registerDependent(object, &b);
    handler->queueNotification(object, 1);

    handler->unregisterDependent(object, &a); // b remains: the change stays
    handler->registerDependent(object, &a);
    handler->unregisterDependent(object, &a);
    handler->unregisterDependent(object, &b); // the last one: discarded
    // c would log c:1 here if message 1 had outlived the last dependent.
    handler->registerDependent(object, &c);
    handler->deliverQueued(nullptr);
    EXPECT_TRUE(log.empty());

    handler->queueNotification(object, 2);
    // Removing a dependent that has no entry must not count as the last one leaving, so message 2
    // survives.
    handler->unregisterDependent(object, &a); // not registered, c remains
    handler->deliverQueued(nullptr);
    EXPECT_EQ(log, (Log{"c:2"}));
}

// With 256 buckets, objects 0 to 43 share theirs with objects 256 to 299, which puts six entries
// into each shared bucket.
TEST_F(UpdateHandlerTest, ManyObjectsAcrossBuckets)
{
    // Objects 4 KiB apart fill every bucket; 300 of them wrap around, and three
    // dependents each make the shared buckets long enough to be bisected.
    constexpr int kObjects = 300;
    // Derived from the handler's own shift, so neighbouring objects stay one bucket apart if that
    // constant changes.
    constexpr std::size_t kStride = std::size_t(1) << UpdateHandler::kBucketShift;
    std::unique_ptr<unsigned char[]> storage(new unsigned char[kObjects * kStride + kStride]);
    std::vector<Observed*> objects;
    for (int i = 0; i < kObjects; ++i)
        objects.push_back(new (storage.get() + i * kStride) Observed);
    Dependent* dependents[] = {&a, &b, &c};
    for (int i = 0; i < kObjects; ++i) {
        for (Dependent* d : dependents)
            ASSERT_EQ(handler->registerDependent(objects[i], d), kResultOk);
    }
    for (int i = 0; i < kObjects; ++i) {
        SCOPED_TRACE(i);
        log.clear();
        // The index serves as the message, so a delivery meant for another object of the same
        // bucket would show in the log.
        EXPECT_EQ(handler->notifyDependents(objects[i], i), kResultOk);
        const std::string m = std::to_string(i);
        EXPECT_EQ(log, (Log{"a:" + m, "b:" + m, "c:" + m}));
        EXPECT_EQ(c.lastChanged, static_cast<FUnknown*>(objects[i]));
    }
    // Removing one object's dependents leaves its bucket neighbours alone.
    handler->unregisterDependent(objects[10], nullptr);
    log.clear();
    EXPECT_EQ(handler->notifyDependents(objects[10], 1), kResultFalse);
    // Object 266 lies 256 strides after object 10 and so falls into the same bucket; its three
    // entries must survive.
    EXPECT_EQ(handler->notifyDependents(objects[10 + 256], 1), kResultOk);
    EXPECT_EQ(log.size(), 3u);
    for (int i = 0; i < kObjects; ++i)
        handler->unregisterDependent(objects[i], nullptr);
    // The objects were built inside storage, so only their destructors are run here; the memory
    // itself goes with the array.
    for (Observed* o : objects)
        o->~Observed();
}

TEST_F(UpdateHandlerTest, RegistrationsBeyondCapacityFail)
{
    // Beyond the stack array the delivery moves to the heap; beyond the heap
    // array's size a registration is refused, never silently dropped.
    constexpr int kMax = UpdateHandler::kMaxDependents;
    // Counts the calls apart from the log. Repeated registrations of a fill the limit, since each
    // one takes an entry of its own.
    int calls = 0;
    a.onNotify = [&] { ++calls; };
    for (int i = 0; i < kMax; ++i)
        ASSERT_EQ(handler->registerDependent(object, &a), kResultOk);
    EXPECT_EQ(handler->registerDependent(object, &b), kResultFalse);
    log.reserve(kMax);
    EXPECT_EQ(handler->notifyDependents(object, 1), kResultOk);
    EXPECT_EQ(calls, kMax);
    EXPECT_EQ(log.back(), "a:1");

    // Other objects still register.
    Observed* other = new Observed;
    EXPECT_EQ(handler->registerDependent(other, &b), kResultOk);
    // One call removes every entry of a, which makes room for b on the object that refused it
    // before.
    handler->unregisterDependent(object, &a);
    EXPECT_EQ(handler->registerDependent(object, &b), kResultOk);
    // Takes b off both objects before other is released.
    handler->unregisterDependent(nullptr, &b);
    other->release();
}
