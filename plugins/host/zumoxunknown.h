#pragma once

#include "framework/sdkbase/funknown.h"

#include <atomic>
#include <cstdint>

// The counting and querying of a host-side object that offers one interface
// of the plug-in standard: it answers FUnknown and Interface (one reference
// added), anything else with null and the miss code; the last release
// deletes it. Counts change atomically.
template <typename Interface, Tarvik::tresult kMiss = Tarvik::kNoInterface>
class ZuMoxUnknown : public Interface
{
public:
    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override
    {
        if (!obj)
            return Tarvik::kInvalidArgument;
        if (iid == Tarvik::FUnknown::iid || iid == Interface::iid) {
            addRef();
            *obj = static_cast<Interface*>(this);
            return Tarvik::kResultOk;
        }
        *obj = nullptr;
        return kMiss;
    }
    std::int32_t addRef() override { return m_refCount.fetch_add(1) + 1; }
    std::int32_t release() override
    {
        const std::int32_t count = m_refCount.fetch_sub(1) - 1;
        if (count == 0)
            delete this;
        return count;
    }

protected:
    ZuMoxUnknown() = default;
    // Comes after the interface's slots, which stay as they are.
    virtual ~ZuMoxUnknown() = default;

private:
    std::atomic<std::int32_t> m_refCount{1};
};
