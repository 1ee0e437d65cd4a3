#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/fvariant.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

// A host's list of named attributes, read and written through variants.
class IHostAttributeList : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostAttributeList;

    // Stores the value under the id; kResultOk on success.
    virtual tresult set(AttrID id, const FVariant& value) = 0;
    // Fills value with the attribute of the id; kResultOk on success.
    virtual tresult get(AttrID id, FVariant& value) = 0;

protected:
    ~IHostAttributeList() = default;
};

} // namespace Tarvik
