#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"
#include "plugins/host/iparamvaluequeue.h"

namespace Tarvik {
namespace Mox {

// Controller numbers beyond the MIDI controllers 0 to 127.
constexpr std::int16_t kControllerChannelPressure = 128;
constexpr std::int16_t kControllerPitchBend = 129;

// Which parameter a MIDI controller drives, asked of the edit controller.
class IPlugMidiMapping : public FUnknown
{
public:
    static constexpr TUID iid = Iid::Mox::IPlugMidiMapping;

    // 4: kResultOk with the id when the controller is mapped.
    virtual tresult parameterForController(std::int32_t busIndex, std::int16_t channel,
                                           std::int16_t controller, ParamID& id) = 0;

protected:
    ~IPlugMidiMapping() = default;
};

} // namespace Mox
} // namespace Tarvik
