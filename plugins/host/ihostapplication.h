#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {
namespace Mox {

// The host context handed to a plug-in: its name, and messages and
// attribute lists made for the plug-in.
class IHostApplication : public FUnknown
{
public:
    static constexpr TUID iid = Iid::Mox::IHostApplication;
    static constexpr int kNameSize = 128;

    // 4: the host's name into a buffer of kNameSize units, zero-terminated.
    virtual tresult name(char16_t* buffer) = 0;
    // 5: a new message or attribute list with one reference, and kResultOk.
    virtual tresult createInstance(const TUID& classId, const TUID& interfaceId, void** obj) = 0;

protected:
    ~IHostApplication() = default;
};

} // namespace Mox
} // namespace Tarvik
