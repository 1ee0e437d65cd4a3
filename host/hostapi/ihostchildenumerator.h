#pragma once

#include "framework/sdkbase/funknown.h"

namespace Tarvik {

// Walks the children of a host object in host order. The caller holds the
// enumerator with one reference; the children it gives carry none.
class IHostChildEnumerator : public FUnknown
{
public:
    virtual tresult atEnd() = 0;                 // 4: kResultOk when no child is left, else kResultFalse
    virtual tresult next(FUnknown** child) = 0;  // 5: the next child, or null and a failure at the end

protected:
    ~IHostChildEnumerator() = default;
};

} // namespace Tarvik
