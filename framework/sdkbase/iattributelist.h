#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/fvariant.h"

namespace Tarvik {
namespace Mox {

// Attribute identifier: an 8-bit name.
using AttrID = const char*;

// A host's list of named attributes, read and written through variants.
class IAttributeList : public FUnknown
{
public:
    // Stores the value under the id; kResultOk on success.
    virtual tresult set(AttrID id, const FVariant& value) = 0;
    // Fills value with the attribute of the id; kResultOk on success.
    virtual tresult get(AttrID id, FVariant& value) = 0;

protected:
    ~IAttributeList() = default;
};

} // namespace Mox
} // namespace Tarvik
