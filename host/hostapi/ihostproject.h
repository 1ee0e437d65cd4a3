#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

class IHostPath;

// The host project's own interface: tracks, containers and the objects
// that know its folder, file and media pool. Every object comes with a
// reference for the caller, or null.
class IHostProject : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostProject;

    // 4: a new host track of the kind ("audio", "folder", "midi", "instrument").
    virtual FUnknown* createTrack(FIDString kind) = 0;
    // 5: the top-level container of the index (0: the arrangement).
    virtual FUnknown* container(std::int32_t index) = 0;
    // 6: the project folder as a path object.
    virtual IHostPath* folder() = 0;
    // 7: the project file as a path object.
    virtual IHostPath* file() = 0;
    // 8: the project's media pool object.
    virtual FUnknown* mediaPool() = 0;

protected:
    ~IHostProject() = default;
};

} // namespace Tarvik
