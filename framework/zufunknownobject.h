#pragma once

#include "framework/sdkbase/idependent.h"
#include "framework/zuobject.h"
#include "framework/zusdkcounted.h"

// A framework object that is also an SDK dependent. Its SDK reference
// count is its ZuObject count. It unregisters itself from the framework's
// update handler when it dies, so no stale entry points at it.
class ZuFUnknownObject : public ZuObject, public ZuSdkCounted<Tarvik::IDependent>
{
public:
    ZuFUnknownObject(const QString& name, ZuObject* owner);
    ~ZuFUnknownObject() override;

    // Unqualified retain and release are the framework's.
    using ZuObject::release;
    using ZuObject::retain;

    // Tells the dependents of this object through the framework's update
    // handler; nothing without one.
    virtual void changed(std::int32_t message);

    // FUnknown and IDependent, both answered by the IDependent part.
    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override;
    void notifyChange(Tarvik::FUnknown* changedObject, std::int32_t message) override;

    // The object's IDependent part, or null for null.
    static Tarvik::FUnknown* toFUnknown(ZuFUnknownObject* object);
    // The query answer of any dependent that answers FUnknown and
    // IDependent with itself (one reference added) and nothing else.
    static Tarvik::tresult queryDependent(Tarvik::IDependent* dependent, const Tarvik::TUID& iid, void** obj);

protected:
    // retain; the count after it.
    std::int32_t sdkAddRef() override;
    // release (which may delete the object); the count before it.
    std::int32_t sdkRelease() override;
};
