#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

// The host's project edit hook: the module's changes to a project, each
// bracketed as one named edit.
class IHostProjectEdit : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostProjectEdit;

    // 4: starts an edit of the kind (0 tracks, 1 clips, 2 notes).
    virtual tresult begin(std::int32_t kind) = 0;
    // 5: names the edit for the project object.
    virtual tresult setName(FUnknown* project, const char16_t* name) = 0;
    // 6: inserts the object into the container.
    virtual tresult insert(FUnknown* container, FUnknown* object) = 0;
    // 7: the container of the object within the container, with a reference, or null.
    virtual FUnknown* containerOf(FUnknown* container, FUnknown* object) = 0;
    // 8: moves the object into the container.
    virtual tresult move(FUnknown* object, FUnknown* container, std::int32_t flag) = 0;
    // 9: inserts the object into the container again after a change.
    virtual tresult reinsert(FUnknown* container, FUnknown* object) = 0;

protected:
    ~IHostProjectEdit() = default;
};

} // namespace Tarvik
