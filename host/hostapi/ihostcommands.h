#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

class IActionHandler;

// The host's menu commands.
class IHostCommands : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostCommands;

    virtual tresult reserved4() = 0; // 4
    virtual tresult reserved5() = 0; // 5
    virtual tresult addActionHandler(IActionHandler* handler) = 0;    // 6
    virtual tresult removeActionHandler(IActionHandler* handler) = 0; // 7
    // 8: runs the command of that category and name (8-bit texts).
    virtual tresult executeCommand(const char* category, const char* name) = 0;

protected:
    ~IHostCommands() = default;
};

} // namespace Tarvik
