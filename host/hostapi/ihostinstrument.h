#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

// Answered by the "Synth" channels that play an instrument track. The
// module only asks for it to tell the two kinds of instrument channel apart.
class IHostInstrument : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostInstrument;

protected:
    ~IHostInstrument() = default;
};

} // namespace Tarvik
