#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

class IHostPath;

// The host project's media pool.
class IHostMediaPool : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostMediaPool;

    // 4: sets the path object to the pool's folder; kResultOk on success.
    virtual tresult folderPath(IHostPath* path) = 0;

protected:
    ~IHostMediaPool() = default;
};

} // namespace Tarvik
