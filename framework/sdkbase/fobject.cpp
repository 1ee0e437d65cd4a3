/*
 * Implements counting, interface query, class names and change messages for the SDK's objects. An
 * object starts with one reference and deletes itself when release takes the count to 0. Changes
 * go to the update handler with the object's FUnknown part as the sender, or straight to
 * changeDelivered when there is no handler.
 */
#include "framework/sdkbase/fobject.h"

#include "framework/sdkbase/updatehandler.h"

#include <QUuid>
#include <cstring>

namespace Tarvik {

namespace {

constexpr const char* kFObjectClassName = "FObject";

TUID makeProcessIid()
{
    const QUuid uuid = QUuid::createUuid();
    return makeTuid(uuid.data1, uuid.data2, uuid.data3, uuid.data4[0], uuid.data4[1],
                    uuid.data4[2], uuid.data4[3], uuid.data4[4], uuid.data4[5],
                    uuid.data4[6], uuid.data4[7]);
}

// Created while the library loads, as the id must be fixed before any
// object is asked for it.
const TUID& processIidAtLoad = FObject::iid();

} // namespace

const TUID& FObject::iid()
{
    // A function-local static is built on first use, so the id is ready even if another file's
    // initialiser asks for it first.
    static const TUID id = makeProcessIid();
    return id;
}

tresult FObject::queryInterface(const TUID& iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (iid == FUnknown::iid || iid == IDependent::iid) {
        // Both ids get the same pointer, which lets callers compare FUnknown answers to tell
        // whether two pointers mean one object.
        addRef();
        *obj = unknown();
        return kResultOk;
    }
    if (iid == FObject::iid()) {
        addRef();
        *obj = this;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

std::int32_t FObject::addRef()
{
    return ++m_refCount;
}

std::int32_t FObject::release()
{
    const std::int32_t count = --m_refCount;
    if (count == 0) {
        // Stored before the delete so that a reference taken and dropped during destruction moves
        // the count from -1000 to -999 and back, never to 0, which would delete the object twice.
        m_refCount.store(kDeadCount);
        delete this;
        return 0;
    }
    return count;
}

void FObject::notifyChange(FUnknown*, std::int32_t)
{
}

bool FObject::isKindOf(FIDString name) const
{
    return isClass(name, false);
}

FIDString FObject::className() const
{
    return kFObjectClassName;
}

bool FObject::isClass(FIDString name, bool includeBases) const
{
    if (!name)
        return false;
    if (std::strcmp(name, className()) == 0)
        return true;
    // Only the root name is tried as a base; className is virtual, so the test above matches the
    // name of the derived class.
    return includeBases && std::strcmp(name, kFObjectClassName) == 0;
}

void FObject::signalChange(std::int32_t message)
{
    if (IUpdateHandler* handler = UpdateHandler::instance())
        handler->notifyDependents(unknown(), message);
    else
        changeDelivered(message);
}

void FObject::queueChange(std::int32_t message)
{
    if (IUpdateHandler* handler = UpdateHandler::instance())
        handler->queueNotification(unknown(), message);
    else
        changeDelivered(message);
}

void FObject::changeDelivered(std::int32_t)
{
}

FUnknown* FObject::identity(FUnknown* object)
{
    if (!object)
        return nullptr;
    void* answer = nullptr;
    if (object->queryInterface(FUnknown::iid, &answer) != kResultOk || !answer)
        return nullptr;
    FUnknown* unknownPart = static_cast<FUnknown*>(answer);
    // Gives back the reference the query added. The pointer stays usable only while the caller
    // keeps its own reference to the object.
    unknownPart->release();
    return unknownPart;
}

} // namespace Tarvik
