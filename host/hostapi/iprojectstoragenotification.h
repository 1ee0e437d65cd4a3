#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

class IHostProjectDocument;

// Registered with a host project; told when the host stored it.
class IProjectStorageNotification : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IProjectStorageNotification;

    // 4: kResultOk or kResultFalse, passed back to the host.
    virtual tresult projectStored(IHostProjectDocument* project) = 0;

protected:
    ~IProjectStorageNotification() = default;
};

} // namespace Tarvik
