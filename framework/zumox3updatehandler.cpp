/*
 * Keeps the handler alive until both its SDK count and its framework count are used up, and passes
 * dependents of framework objects to the registered handler. Each release path lowers its own
 * count and then asks deleteWhenUnused, so the side that lets go last deletes.
 */
#include "framework/zumox3updatehandler.h"

#include "framework/zufunknownobject.h"

ZuMox3UpdateHandler::ZuMox3UpdateHandler(ZuObject* owner)
    : ZuObjectCounted(QStringLiteral("ZuMox3UpdateHandler"), owner)
{
}

ZuMox3UpdateHandler::~ZuMox3UpdateHandler() = default;

std::int32_t ZuMox3UpdateHandler::sdkAddRef()
{
    return ++m_refCount;
}

std::int32_t ZuMox3UpdateHandler::sdkRelease()
{
    const std::int32_t count = --m_refCount;
    // After a true answer the object is gone, so only the local count may be used from here on.
    if (count <= 0 && deleteWhenUnused())
        return 0;
    return count;
}

int ZuMox3UpdateHandler::objectRetain()
{
    return ++m_objectCount;
}

ZuObject* ZuMox3UpdateHandler::objectRelease()
{
    if (--m_objectCount != 0)
        return this;
    // Gives up the creator's share of the SDK count. With counts of 2 (SDK) and 1 (framework) this
    // leaves 1 and 0, and the handler lives until the SDK client's sdkRelease.
    --m_refCount;
    return deleteWhenUnused() ? nullptr : this;
}

bool ZuMox3UpdateHandler::deleteWhenUnused()
{
    // Either count may reach 0 on its own thread; exactly one caller deletes.
    if (m_refCount.load() > 0 || m_objectCount.load() > 0 || m_deleting.exchange(true))
        return false;
    m_refCount.store(kDeadCount);
    delete this;
    return true;
}

void addUpdateDependent(ZuFUnknownObject* object, Tarvik::IDependent* dependent)
{
    if (ZuMox3UpdateHandler* handler = ZuMox3UpdateHandler::instance())
        handler->registerDependent(ZuFUnknownObject::toFUnknown(object), dependent);
}

void removeUpdateDependent(ZuFUnknownObject* object, Tarvik::IDependent* dependent)
{
    if (ZuMox3UpdateHandler* handler = ZuMox3UpdateHandler::instance())
        handler->unregisterDependent(ZuFUnknownObject::toFUnknown(object), dependent);
}
