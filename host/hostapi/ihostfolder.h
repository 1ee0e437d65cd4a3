#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

// A folder of the host's track list. The module only asks for it to tell
// folders from tracks; the folder's tracks come from its main interface's
// children.
class IHostFolder : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostFolder;

protected:
    ~IHostFolder() = default;
};

} // namespace Tarvik
