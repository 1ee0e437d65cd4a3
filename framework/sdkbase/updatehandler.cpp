/*
 * Tells registered dependents about changes of an object, either at once through notifyDependents
 * or later through a queue that deliverQueued works off. The pointer from FObject::identity stands
 * for the object: it selects the bucket and is the key in buckets, queue and running deliveries.
 * One lock guards these three, and notifyDependents releases it before calling a dependent. It
 * also records its array of dependents in m_deliveries, so that unregisterDependent can blank
 * entries of a delivery already under way.
 */
#include "framework/sdkbase/updatehandler.h"

#include "framework/sdkbase/fguard.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Tarvik {

namespace {

constexpr const char* kUpdateHandlerClassName = "UpdateHandler";
// Works as a mask only while kBucketCount is a power of two.
constexpr std::uintptr_t kBucketMask = UpdateHandler::kBucketCount - 1;

std::atomic<UpdateHandler*> processHandler{nullptr};

// Has to equal what TContainer::keyOf reads from the first eight bytes of a record, since lookups
// compare the two.
TContainer<Update::Dependency>::Key keyOf(const FUnknown* identity)
{
    return reinterpret_cast<std::uintptr_t>(identity);
}

} // namespace

// Null while no handler is registered; no reference is added for the caller.
IUpdateHandler* UpdateHandler::instance()
{
    UpdateHandler* handler = processHandler.load();
    return handler ? static_cast<IUpdateHandler*>(handler) : nullptr;
}

UpdateHandler::UpdateHandler()
{
    // The exchange succeeds only while the slot is empty, so a further handler does not replace
    // the one already answered by instance.
    UpdateHandler* none = nullptr;
    processHandler.compare_exchange_strong(none, this);
}

UpdateHandler::~UpdateHandler()
{
    // Clears the slot only if it holds this handler. The exchange needs a modifiable variable for
    // the expected value, hence the copy of this.
    UpdateHandler* self = this;
    processHandler.compare_exchange_strong(self, nullptr);
}

tresult UpdateHandler::queryInterface(const TUID& iid, void** obj)
{
    if (obj && iid == IUpdateHandler::iid) {
        // The reference is added for the caller, who gets the pointer of exactly the interface
        // asked for; the cast selects that base.
        addRef();
        *obj = static_cast<IUpdateHandler*>(this);
        return kResultOk;
    }
    if (obj && iid == IUpdateManager::iid) {
        addRef();
        *obj = static_cast<IUpdateManager*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(iid, obj);
}

std::int32_t UpdateHandler::addRef()
{
    return FObject::addRef();
}

std::int32_t UpdateHandler::release()
{
    return FObject::release();
}

FIDString UpdateHandler::className() const
{
    return kUpdateHandlerClassName;
}

tresult UpdateHandler::registerDependent(FUnknown* object, IDependent* dependent)
{
    FUnknown* identity = FObject::identity(object);
    if (!identity || !dependent)
        return kResultFalse;
    FGuard guard(m_lock);
    TOrderedArray<Update::Dependency>& bucket = bucketOf(identity);
    // A delivery collects at most kMaxDependents; refuse what it could not reach.
    if (bucket.occurrences(keyOf(identity)) >= kMaxDependents)
        return kResultFalse;
    return bucket.add({identity, dependent}) ? kResultOk : kResultFalse;
}

// With both arguments one pairing is removed, with only an object all its dependents, and with
// only a dependent its registrations with every object.
tresult UpdateHandler::unregisterDependent(FUnknown* object, IDependent* dependent)
{
    FUnknown* identity = FObject::identity(object);
    if (!identity && !dependent)
        return kResultFalse;
    FGuard guard(m_lock);

    // Running deliveries skip what is unregistered now.
    std::unique_ptr<TIterator<Update::UpdateData>> deliveries(m_deliveries.newIterator());
    while (deliveries && !deliveries->done()) {
        const Update::UpdateData& delivery = deliveries->next();
        if (identity && delivery.object != identity)
            continue;
        // The record points to the array used by a running notifyDependents. That loop rereads
        // each entry under the lock, so a null written here makes it skip the dependent.
        for (std::int32_t i = 0; i < delivery.count; ++i) {
            if (!dependent || delivery.dependents[i] == dependent)
                delivery.dependents[i] = nullptr;
        }
    }

    if (identity) {
        TOrderedArray<Update::Dependency>& bucket = bucketOf(identity);
        const auto key = keyOf(identity);
        const std::int32_t first = bucket.find(key);
        if (first >= 0) {
            std::int32_t index = first;
            // The bucket is sorted by key, so the entries of one object are adjacent. After a
            // removal the index stays, because the next entry has slid into its place.
            while (index < bucket.total() && bucket.at(index).object == identity) {
                if (!dependent || bucket.at(index).dependent == dependent)
                    bucket.removeAt(index);
                else
                    ++index;
            }
            // Queued changes are kept as long as one dependent is left to receive them.
            if (bucket.contains(key))
                return kResultOk;
        }
        discardQueuedOf(identity);
        return kResultOk;
    }

    // Buckets are arranged by object, so finding a dependent alone means scanning all of them.
    for (TOrderedArray<Update::Dependency>& bucket : m_buckets) {
        std::int32_t index = 0;
        while (index < bucket.total()) {
            if (bucket.at(index).dependent == dependent)
                bucket.removeAt(index);
            else
                ++index;
        }
    }
    return kResultOk;
}

tresult UpdateHandler::notifyDependents(FUnknown* object, std::int32_t message)
{
    FUnknown* identity = FObject::identity(object);
    if (!identity)
        return kResultFalse;

    // Small deliveries need no allocation; the heap array is used only beyond kStackDependents.
    IDependent* onStack[kStackDependents];
    std::unique_ptr<IDependent*[]> onHeap;
    IDependent** dependents = onStack;
    std::int32_t count = 0;
    bool recorded = false;
    {
        FGuard guard(m_lock);
        TOrderedArray<Update::Dependency>& bucket = bucketOf(identity);
        for (std::int32_t index = bucket.find(keyOf(identity));
             index >= 0 && index < bucket.total() && bucket.at(index).object == identity;
             ++index) {
            if (count == kMaxDependents)
                break;
            if (count == kStackDependents && !onHeap) {
                // Allocated at the full maximum, so the entries are moved at most once. If this
                // fails, the delivery goes on with the dependents collected so far.
                onHeap.reset(new (std::nothrow) IDependent*[kMaxDependents]);
                if (!onHeap)
                    break;
                std::memcpy(onHeap.get(), onStack, sizeof onStack);
                dependents = onHeap.get();
            }
            dependents[count++] = bucket.at(index).dependent;
        }
        // Recorded under the same lock as the collecting, so no unregistration can slip in between
        // and miss this array.
        if (count > 0)
            recorded = m_deliveries.add({identity, dependents, count});
    }

    // Works on the snapshot: a dependent registered from now on is not told of this change. The
    // lock covers only the read of the entry, so a dependent can call back into the handler while
    // others use it.
    for (std::int32_t i = 0; i < count; ++i) {
        IDependent* dependent = nullptr;
        {
            // The entry may be cleared by an unregistration on another thread.
            FGuard guard(m_lock);
            dependent = dependents[i];
        }
        if (dependent)
            dependent->notifyChange(identity, message);
    }

    if (recorded) {
        FGuard guard(m_lock);
        // Remove this very record: nested deliveries of one object share the key.
        std::unique_ptr<TIterator<Update::UpdateData>> it(m_deliveries.newIterator());
        while (it && !it->done()) {
            // The address of the array tells this call's record from those of other running calls.
            if (it->current().dependents == dependents) {
                m_deliveries.removeAt(*it);
                break;
            }
            it->next();
        }
    }

    if (message != kMessageNoDelivery)
        tellDelivered(identity, message);
    // Without dependents the answer is kResultFalse, although the object itself has still been
    // told.
    return count > 0 ? kResultOk : kResultFalse;
}

tresult UpdateHandler::queueNotification(FUnknown* object, std::int32_t message)
{
    FUnknown* identity = FObject::identity(object);
    if (!identity)
        return kResultFalse;
    FGuard guard(m_lock);
    if (bucketOf(identity).contains(keyOf(identity))) {
        // An equal change already waiting is enough: queuing messages 1, 1, 2 for one object
        // leaves two entries, 1 and 2.
        std::unique_ptr<TIterator<Update::DeferedChange>> it(m_queue.newIterator());
        while (it && !it->done()) {
            const Update::DeferedChange& queued = it->next();
            if (queued.object == identity && queued.message == message)
                return kResultOk;
        }
        return m_queue.add({identity, message}) ? kResultOk : kResultFalse;
    }
    // Nobody is registered, so there is nothing to wait for and the change counts as delivered
    // now.
    if (message != kMessageNoDelivery)
        tellDelivered(identity, message);
    return kResultOk;
}

tresult UpdateHandler::discardQueued(FUnknown* object)
{
    FUnknown* identity = FObject::identity(object);
    if (!identity)
        return kResultFalse;
    FGuard guard(m_lock);
    discardQueuedOf(identity);
    return kResultOk;
}

tresult UpdateHandler::deliverQueued(FUnknown* object)
{
    FUnknown* identity = nullptr;
    // A null object means the changes of all objects.
    if (object) {
        identity = FObject::identity(object);
        if (!identity)
            return kResultFalse;
    }
    // Changes of an object whose delivery is running wait for the next call.
    TLinkedList<Update::DeferedChange> postponed;
    // The lock is taken anew for each change and released before the delivery. Changes that
    // dependents queue meanwhile are therefore picked up by this same loop.
    for (;;) {
        Update::DeferedChange change{};
        bool busy = false;
        {
            FGuard guard(m_lock);
            if (!takeOldestQueued(identity, change))
                break;
            busy = m_deliveries.contains(keyOf(change.object));
        }
        // Kept in a separate list because a change put straight back into m_queue would be taken
        // again and the loop would not end.
        if (busy)
            postponed.add(change);
        else
            notifyDependents(change.object, change.message);
    }
    if (!postponed.isEmpty()) {
        FGuard guard(m_lock);
        // They keep their order among themselves but go behind anything queued in the meantime.
        while (!postponed.isEmpty())
            m_queue.add(postponed.takeFirst());
    }
    return kResultOk;
}

TOrderedArray<Update::Dependency>& UpdateHandler::bucketOf(FUnknown* identity)
{
    // The shift drops low address bits, which alignment makes alike for many objects; the mask
    // keeps the index below kBucketCount.
    return m_buckets[(keyOf(identity) >> kBucketShift) & kBucketMask];
}

void UpdateHandler::discardQueuedOf(FUnknown* identity)
{
    // Each call removes one entry, so it is repeated until none is left. The caller holds m_lock.
    while (m_queue.remove(keyOf(identity))) {
    }
}

// The caller holds m_lock. Without an identity the front of the queue is taken, otherwise the
// first entry of that object, leaving the others in order.
bool UpdateHandler::takeOldestQueued(FUnknown* identity, Update::DeferedChange& change)
{
    if (!identity) {
        if (m_queue.isEmpty())
            return false;
        change = m_queue.takeFirst();
        return true;
    }
    std::unique_ptr<TIterator<Update::DeferedChange>> it(m_queue.newIterator());
    while (it && !it->done()) {
        if (it->current().object == identity) {
            // Copied before removeAt discards the entry.
            change = it->current();
            return m_queue.removeAt(*it);
        }
        it->next();
    }
    return false;
}

void UpdateHandler::tellDelivered(FUnknown* identity, std::int32_t message)
{
    void* answer = nullptr;
    // Objects that do not answer to the FObject id are passed over.
    if (identity->queryInterface(FObject::iid(), &answer) != kResultOk || !answer)
        return;
    auto* asObject = static_cast<FObject*>(answer);
    asObject->changeDelivered(message);
    // Gives back the reference obtained from queryInterface.
    asObject->release();
}

} // namespace Tarvik
