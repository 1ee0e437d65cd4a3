#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

// A handler of the host's menu commands, registered with the host's
// commands service.
class IActionHandler : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IActionHandler;

    // 4: kResultOk when the handler carried out the command.
    virtual tresult handleCommand(const char* category, const char* name) = 0;

protected:
    ~IActionHandler() = default;
};

} // namespace Tarvik
