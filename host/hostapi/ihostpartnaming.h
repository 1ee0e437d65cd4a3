#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

// Names a new host part for the track it will join.
class IHostPartNaming : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostPartNaming;

    // 4: zero-terminated UTF-16 name; track is the host track object.
    virtual tresult setPartName(const char16_t* name, FUnknown* track) = 0;

protected:
    ~IHostPartNaming() = default;
};

} // namespace Tarvik
