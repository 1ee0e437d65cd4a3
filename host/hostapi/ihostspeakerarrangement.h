#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

// A speaker-arrangement object made by the host on request: a list of
// speaker bitmasks, filled by the host or set by the module.
class IHostSpeakerArrangement : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostSpeakerArrangement;

    virtual tresult setArrangement(std::uint64_t arrangement) = 0; // 4: one entry
    virtual std::int32_t countEntries() = 0;                       // 5
    virtual std::uint64_t entry(std::int32_t index) = 0;           // 6: 0 out of range

protected:
    ~IHostSpeakerArrangement() = default;
};

} // namespace Tarvik
