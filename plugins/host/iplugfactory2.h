#pragma once

#include "plugins/host/iplugfactory.h"
#include "plugins/host/plugclassinfo2.h"

namespace Tarvik {

// The second revision of a class factory.
class IPlugFactory2 : public IPlugFactory
{
public:
    static constexpr TUID iid = Iid::IPlugFactory2;

    // 8: kResultOk when the second-revision record of class index was filled.
    virtual tresult classInfo2(std::int32_t index, PlugClassInfo2* info) = 0;

protected:
    ~IPlugFactory2() = default;
};

} // namespace Tarvik
