#pragma once

#include "framework/sdkbase/interfaceids.h"
#include "framework/sdkbase/ipluginbase.h"
#include "plugins/host/plugbusinfo.h"

namespace Tarvik {
namespace Mox {

// The audio half of a plug-in: its buses and its switch.
class IPlugComponent : public IPluginBase
{
public:
    static constexpr TUID iid = Iid::Mox::IPlugComponent;

    // 6: kResultOk with the class id of the plug-in's edit controller.
    virtual tresult controllerClassId(TUID& classId) = 0;
    // 7: not called.
    virtual tresult reserved1() = 0;
    // 8: the number of buses of a media type (kMediaTypeAudio) and direction.
    virtual std::int32_t busCount(std::int32_t mediaType, std::int32_t direction) = 0;
    // 9: kResultOk when the record of that bus was filled.
    virtual tresult busInfo(std::int32_t mediaType, std::int32_t direction, std::int32_t index,
                            PlugBusInfo* info) = 0;
    // 10, 11: not called.
    virtual tresult reserved2() = 0;
    virtual tresult reserved3() = 0;
    // 12: switches the component on or off.
    virtual tresult setActive(bool active) = 0;
    // 13, 14: not called.
    virtual tresult reserved4() = 0;
    virtual tresult reserved5() = 0;

protected:
    ~IPlugComponent() = default;
};

} // namespace Mox
} // namespace Tarvik
