#pragma once

#include "framework/sdkbase/funknown.h"

namespace Tarvik {

// The host's services, asked of the context a host hands to a plug-in.
class IHostServices : public FUnknown
{
public:
    static constexpr TUID iid =
        makeTuid(0xEEC89683, 0x80DB, 0x4336, 0x91, 0x77, 0x27, 0x3E, 0x13, 0x8A, 0x76, 0x3B);

protected:
    ~IHostServices() = default;
};

} // namespace Tarvik
