#pragma once

#include "framework/sdkbase/idependent.h"

#include <atomic>

namespace Tarvik {

// Reference-counted base of the SDK's objects. The count is atomic, because
// hosts and hosted plug-ins may hold references on any thread.
class FObject : public IDependent
{
public:
    // The id of this class: a fresh id in every process, used only to
    // recognise the process's own objects.
    static const TUID& iid();

    FObject() = default;
    FObject(const FObject&) = delete;
    FObject& operator=(const FObject&) = delete;

    // FUnknown, IDependent and FObject.
    tresult queryInterface(const TUID& iid, void** obj) override;
    std::int32_t addRef() override;
    // At 0 the count becomes kDeadCount and the object deletes itself.
    std::int32_t release() override;
    void notifyChange(FUnknown* changedObject, std::int32_t message) override;

    virtual ~FObject() = default;

    // Class identity.
    virtual bool isKindOf(FIDString name) const;
    virtual FIDString className() const;
    virtual bool isClass(FIDString name, bool includeBases) const;

    // Tells the dependents through the process-wide update handler, at once
    // or deferred; without a handler changeDelivered is called directly.
    virtual void signalChange(std::int32_t message);
    virtual void queueChange(std::int32_t message);
    // Called after a change was delivered (never for kMessageNoDelivery).
    virtual void changeDelivered(std::int32_t message);

    // The current reference count.
    std::int32_t referenceCount() const { return m_refCount.load(); }

    // The identity of an object: its FUnknown answer, without a reference.
    static FUnknown* identity(FUnknown* object);

    static constexpr std::int32_t kDeadCount = -1000;
    // A message that never triggers changeDelivered.
    static constexpr std::int32_t kMessageNoDelivery = 2;

protected:
    // The FUnknown part that answers for the object.
    FUnknown* unknown() { return static_cast<IDependent*>(this); }

    std::atomic<std::int32_t> m_refCount{1};
};

} // namespace Tarvik
