#include "framework/zuobject.h"

namespace {
// Set while the object is being deleted, so releases made by its own
// destructor chain never reach zero a second time.
constexpr int kDestroyingCount = -1000;
}

ZuObject::ZuObject(const QString& name, ZuObject* owner)
    : m_name(name), m_owner(owner)
{
}

ZuObject::ZuObject(ZuObject* owner)
    : ZuObject(QStringLiteral("ZuObject"), owner)
{
}

ZuObject::~ZuObject() = default;

void ZuObject::setOwnerObject(ZuObject* owner)
{
    m_owner = owner;
}

int ZuObject::retain()
{
    return ++m_referenceCount;
}

ZuObject* ZuObject::release()
{
    if (--m_referenceCount == 0) {
        m_referenceCount = kDestroyingCount;
        delete this;
        return nullptr;
    }
    return this;
}

ZuObject* ZuObject::ownerObject(bool topMost) const
{
    if (!topMost || !m_owner || m_owner == this)
        return m_owner;
    ZuObject* object = m_owner;
    while (object->m_owner && object->m_owner != object)
        object = object->m_owner;
    return object;
}
