#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

class IHostPath;

// Opens projects from files, asked of the host services object.
class IHostProjectLoader : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostProjectLoader;

    // 4: opens the project file at path; workingPath may be null.
    // kResultOk when the project opened.
    virtual tresult openProject(IHostPath* path, IHostPath* workingPath) = 0;

protected:
    ~IHostProjectLoader() = default;
};

} // namespace Tarvik
