#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

class IHostProjectDocument;

// Registered with the host's project manager; told as the host opens,
// switches and closes projects.
class IProjectNotification : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IProjectNotification;

    virtual void projectActivated(IHostProjectDocument* project) = 0;   // 4; the project may be null
    virtual void projectDeactivated(IHostProjectDocument* project) = 0; // 5
    virtual void projectOpened(IHostProjectDocument* project) = 0;      // 6
    virtual void projectClosed(IHostProjectDocument* project) = 0;      // 7
    // 8: before the host closes the project: kResultFalse keeps it open,
    // kResultOk lets it close. The two further arguments are the host's.
    virtual tresult canCloseProject(IHostProjectDocument* project, std::int32_t reason,
                                    std::int32_t flags) = 0;

protected:
    ~IProjectNotification() = default;
};

} // namespace Tarvik
