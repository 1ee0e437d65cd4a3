#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

class IHostProjectDocument;

// Asked of the objects registered for project notifications; told after
// the host edited a project.
class IProjectEditHook : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IProjectEditHook;

    // 4: the edited object and the kind of change are the host's; answers
    // kResultOk.
    virtual tresult projectEdited(IHostProjectDocument* project, FUnknown* edited, std::int32_t change) = 0;

protected:
    ~IProjectEditHook() = default;
};

} // namespace Tarvik
