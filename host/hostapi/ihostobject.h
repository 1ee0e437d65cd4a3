#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/fvariant.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

class IHostChildEnumerator;

// The main interface of every host object the module follows: projects,
// tracks, events and parts.
class IHostObject : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostObject;

    // 4: kResultOk when the object is of the type ("audio", "folder", ...),
    // else kResultFalse.
    virtual tresult isType(FIDString type) = 0;
    // 5: the change code the host has pending for the object (0: none).
    virtual std::int32_t pendingChange() = 0;
    // 6: stores the value under the key; the module always passes flag 1.
    virtual tresult setAttribute(AttrID key, const FVariant& value, std::int32_t flag) = 0;
    // 7: fills value with the attribute of the key; kResultOk when it exists.
    virtual tresult getAttribute(AttrID key, FVariant& value) = 0;
    // 8: the object's name, zero-terminated, owned by the host; may be null.
    virtual const char16_t* name() = 0;
    // 9: names the object within a context object; the module passes flag 0.
    virtual tresult setName(FUnknown* context, const char16_t* name, std::int32_t flag) = 0;
    // 10: a new enumerator of the children, or null.
    virtual IHostChildEnumerator* children() = 0;

protected:
    ~IHostObject() = default;
};

} // namespace Tarvik
