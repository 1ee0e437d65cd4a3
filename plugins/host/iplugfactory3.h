#pragma once

#include "plugins/host/iplugfactory2.h"

namespace Tarvik {

// The third revision of a class factory: it learns the host context.
class IPlugFactory3 : public IPlugFactory2
{
public:
    static constexpr TUID iid = Iid::IPlugFactory3;

    // 9: not called.
    virtual tresult reserved1() = 0;
    // 10: the host context (borrowed), or null.
    virtual tresult setHost(FUnknown* context) = 0;

protected:
    ~IPlugFactory3() = default;
};

} // namespace Tarvik
