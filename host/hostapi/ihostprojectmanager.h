#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

class IHostProjectDocument;
class IProjectNotification;

// The host's open projects and the notifications about them. Projects are
// handed out without a reference of their own.
class IHostProjectManager : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostProjectManager;

    virtual std::int32_t projectCount() = 0;                       // 4
    virtual IHostProjectDocument* projectAt(std::int32_t index) = 0; // 5; null out of range
    virtual IHostProjectDocument* activeProject() = 0;             // 6; may be null
    virtual tresult addProjectNotification(IProjectNotification* notification) = 0;    // 7
    virtual tresult removeProjectNotification(IProjectNotification* notification) = 0; // 8

protected:
    ~IHostProjectManager() = default;
};

} // namespace Tarvik
