/*
 * Answers interface queries and counts references for a test object, which deletes itself at zero.
 */
#include "moxunknown.h"

Tarvik::tresult MoxUnknown::query(const Tarvik::TUID& iid, void** obj)
{
    if (!obj)
        return Tarvik::kInvalidArgument;
    *obj = answer(iid);
    if (!*obj)
        return Tarvik::kNoInterface;
    addRef();
    return Tarvik::kResultOk;
}

std::int32_t MoxUnknown::addRef()
{
    return ++m_refCount;
}

std::int32_t MoxUnknown::release()
{
    // Copied first, because m_refCount is gone once the object is deleted.
    const std::int32_t count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}
