/*
 * Keeps events by value in an array allocated once by the constructor. addEvent appends copies
 * until the array is full, and getEvent copies them out through the bounds check in eventAt. The
 * list starts with one reference, which belongs to its creator.
 */
#include "framework/sdkbase/eventlist.h"

#include <new>

namespace Tarvik {
namespace Mox {

EventList::EventList(std::int32_t capacity)
{
    if (capacity > 0) {
        m_events = new (std::nothrow) Event[capacity];
        // The capacity is set only once the array exists; after a failed allocation it stays 0, so
        // addEvent refuses instead of writing through null.
        if (m_events)
            m_capacity = capacity;
    }
}

EventList::~EventList()
{
    delete[] m_events;
    m_events = nullptr;
    m_capacity = 0;
    m_count = 0;
}

tresult EventList::queryInterface(const TUID& iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (iid == FUnknown::iid || iid == IEventList::iid) {
        addRef();
        *obj = static_cast<IEventList*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

std::int32_t EventList::addRef()
{
    return ++m_refCount;
}

std::int32_t EventList::release()
{
    const std::int32_t count = --m_refCount;
    if (count == 0)
        delete this;
    // Answers the local copy, because the member is gone once the list has deleted itself.
    return count;
}

std::int32_t EventList::eventCount()
{
    return m_count;
}

tresult EventList::getEvent(std::int32_t index, Event& event)
{
    const Event* stored = eventAt(index);
    if (!stored)
        return kResultFalse;
    event = *stored;
    return kResultOk;
}

tresult EventList::addEvent(Event& event)
{
    if (m_count >= m_capacity)
        return kResultFalse;
    m_events[m_count++] = event;
    return kResultOk;
}

Event* EventList::eventAt(std::int32_t index)
{
    if (index < 0 || index >= m_count)
        return nullptr;
    // Points into the list itself, so a later clear and addEvent can overwrite what the caller
    // sees.
    return &m_events[index];
}

} // namespace Mox
} // namespace Tarvik
