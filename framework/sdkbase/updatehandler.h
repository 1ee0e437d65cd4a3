#pragma once

#include "framework/sdkbase/flock.h"
#include "framework/sdkbase/fobject.h"
#include "framework/sdkbase/iupdatehandler.h"
#include "framework/sdkbase/iupdatemanager.h"
#include "framework/sdkbase/tlinkedlist.h"
#include "framework/sdkbase/torderedarray.h"
#include "framework/sdkbase/updaterecords.h"

namespace Tarvik {

// Registry of dependents per observed object and delivery of changes to
// them, at once or from a queue. Objects and dependents are stored without
// a reference; the handler lock is released while dependents are called, so
// they may call back into the handler.
class UpdateHandler : public FObject, public IUpdateHandler, public IUpdateManager
{
public:
    // The process-wide handler: the first one constructed while none was
    // registered, until it dies.
    static IUpdateHandler* instance();

    UpdateHandler();
    ~UpdateHandler() override;

    // FObject, plus IUpdateHandler and IUpdateManager.
    tresult queryInterface(const TUID& iid, void** obj) override;
    std::int32_t addRef() override;
    std::int32_t release() override;
    FIDString className() const override;

    // IUpdateHandler. Registration fails with kResultFalse beyond
    // kMaxDependents registrations of one object.
    tresult registerDependent(FUnknown* object, IDependent* dependent) override;
    tresult unregisterDependent(FUnknown* object, IDependent* dependent) override;
    tresult notifyDependents(FUnknown* object, std::int32_t message) override;
    tresult queueNotification(FUnknown* object, std::int32_t message) override;

    // IUpdateManager.
    tresult discardQueued(FUnknown* object) override;
    tresult deliverQueued(FUnknown* object) override;

    static constexpr int kBucketCount = 256;
    static constexpr int kBucketShift = 12;
    // Dependents of one delivery held without allocation.
    static constexpr int kStackDependents = 1024;
    // Most dependents one object can have: the size of a delivery's heap array.
    static constexpr int kMaxDependents = 10240;

private:
    TOrderedArray<Update::Dependency>& bucketOf(FUnknown* identity);
    void discardQueuedOf(FUnknown* identity);
    bool takeOldestQueued(FUnknown* identity, Update::DeferedChange& change);
    void tellDelivered(FUnknown* identity, std::int32_t message);

    FLock m_lock;
    TOrderedArray<Update::Dependency> m_buckets[kBucketCount];
    TLinkedList<Update::DeferedChange> m_queue;
    TLinkedList<Update::UpdateData> m_deliveries;
};

} // namespace Tarvik
