/*
 * Keeps one counted reference on an owner; construction, change and destruction all go through
 * holdOwner.
 */
#include "plugins/zupluginbaseobject.h"

#include "framework/zuobject.h"

ZuPluginBaseObject::ZuPluginBaseObject(ZuObject* owner)
{
    holdOwner(owner);
}

ZuPluginBaseObject::~ZuPluginBaseObject()
{
    holdOwner(nullptr);
}

void ZuPluginBaseObject::holdOwner(ZuObject* owner)
{
    if (owner == m_heldOwner)
        return;
    ZuObject* old = m_heldOwner;
    m_heldOwner = owner;
    // Retained before the old owner is released, as that release could otherwise end the last hold
    // on the new one.
    if (owner)
        owner->retain();
    if (old)
        old->release();
}
