#pragma once

#include "framework/sdkbase/ieventlist.h"

#include <atomic>

namespace Tarvik {
namespace Mox {

// An event list of fixed capacity.
class EventList : public IEventList
{
public:
    // Room for capacity events (none for 0 or less).
    explicit EventList(std::int32_t capacity);
    virtual ~EventList();
    EventList(const EventList&) = delete;
    EventList& operator=(const EventList&) = delete;

    // FUnknown and IEventList; the last release deletes the list.
    tresult queryInterface(const TUID& iid, void** obj) override;
    std::int32_t addRef() override;
    std::int32_t release() override;

    // IEventList.
    std::int32_t eventCount() override;
    tresult getEvent(std::int32_t index, Event& event) override;
    tresult addEvent(Event& event) override;

    // The stored event at index, or null outside the list.
    Event* eventAt(std::int32_t index);
    std::int32_t capacity() const { return m_capacity; }
    // No events; the room stays.
    void clear() { m_count = 0; }

private:
    std::atomic<std::int32_t> m_refCount{1};
    Event* m_events = nullptr;
    std::int32_t m_capacity = 0;
    std::int32_t m_count = 0;
};

} // namespace Mox
} // namespace Tarvik
