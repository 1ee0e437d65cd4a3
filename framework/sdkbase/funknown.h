#pragma once

#include "framework/sdkbase/interfaceids.h"
#include "framework/sdkbase/tresult.h"
#include "framework/sdkbase/tuid.h"

namespace Tarvik {

// Root of every SDK interface: interface query and reference counting with
// the rules of COM (a query answers a pointer with one reference added).
class FUnknown
{
public:
    static constexpr TUID iid = Iid::FUnknown;

    // Stores the interface with the given id in *obj (one reference added) and
    // answers kResultOk, or stores null and answers kNoInterface.
    virtual tresult queryInterface(const TUID& iid, void** obj) = 0;
    // Adds a reference; answers the new count.
    virtual std::int32_t addRef() = 0;
    // Drops a reference; answers the new count.
    virtual std::int32_t release() = 0;

protected:
    ~FUnknown() = default;
};

} // namespace Tarvik
