#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

class IHostSpeakerArrangement;

// The bus of a mixer channel (or the bus object the host returns for a
// new channel).
class IHostBusArrangement : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostBusArrangement;

    // 4: fills the arrangement object with the bus's speakers; kResultOk
    // when it did.
    virtual tresult fillArrangement(IHostSpeakerArrangement* arrangement) = 0;
    virtual bool isInput() = 0; // 5

protected:
    ~IHostBusArrangement() = default;
};

} // namespace Tarvik
