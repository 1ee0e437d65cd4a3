#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

// Facts about the host application, asked of the host services object.
class IHostApplicationInfo : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostApplicationInfo;

    virtual tresult reserved4() = 0; // 4
    virtual tresult reserved5() = 0; // 5
    virtual tresult reserved6() = 0; // 6
    // 7: the host application's name, zero-terminated UTF-16, into the
    // caller's buffer of capacity units; a name that does not fit with its
    // terminator fails and writes nothing. The caller forces a terminator.
    virtual tresult getName(char16_t* name, std::int32_t capacity) = 0;

protected:
    ~IHostApplicationInfo() = default;
};

} // namespace Tarvik
