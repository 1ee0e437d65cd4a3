/*
 * Joins the ZuObject reference count with the SDK's dependent protocol. Registration, notification
 * and lookup all use the one pointer that toFUnknown yields, so entries made under it are found
 * again.
 */
#include "framework/zufunknownobject.h"

#include "framework/zumox3updatehandler.h"

ZuFUnknownObject::ZuFUnknownObject(const QString& name, ZuObject* owner)
    : ZuObject(name, owner)
{
}

ZuFUnknownObject::~ZuFUnknownObject()
{
    // The first call drops the entries where this object is the one being watched, the second
    // those where it is the watching dependent.
    if (ZuMox3UpdateHandler* handler = ZuMox3UpdateHandler::instance()) {
        handler->unregisterDependent(toFUnknown(this), nullptr);
        handler->unregisterDependent(nullptr, this);
    }
}

void ZuFUnknownObject::changed(std::int32_t message)
{
    if (ZuMox3UpdateHandler* handler = ZuMox3UpdateHandler::instance())
        handler->notifyDependents(toFUnknown(this), message);
}

Tarvik::tresult ZuFUnknownObject::queryInterface(const Tarvik::TUID& iid, void** obj)
{
    return queryDependent(this, iid, obj);
}

Tarvik::tresult ZuFUnknownObject::queryDependent(Tarvik::IDependent* dependent, const Tarvik::TUID& iid, void** obj)
{
    if (!obj)
        return Tarvik::kInvalidArgument;
    if (iid == Tarvik::FUnknown::iid || iid == Tarvik::IDependent::iid) {
        dependent->addRef();
        *obj = dependent;
        return Tarvik::kResultOk;
    }
    *obj = nullptr;
    return Tarvik::kNoInterface;
}

void ZuFUnknownObject::notifyChange(Tarvik::FUnknown*, std::int32_t)
{
}

Tarvik::FUnknown* ZuFUnknownObject::toFUnknown(ZuFUnknownObject* object)
{
    return object ? static_cast<Tarvik::IDependent*>(object) : nullptr;
}

std::int32_t ZuFUnknownObject::sdkAddRef()
{
    return retain();
}

std::int32_t ZuFUnknownObject::sdkRelease()
{
    // Read before release, which may delete the object; with two references held this returns 2
    // and leaves 1.
    const int before = referenceCount();
    release();
    return before;
}
