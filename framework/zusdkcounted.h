#pragma once

#include "framework/sdkbase/funknown.h"

// Gives the SDK reference counting of Base (an SDK interface or object) the
// names sdkAddRef and sdkRelease, so that a class can also derive from
// ZuObject, whose release has the same name but another result.
template <typename Base>
class ZuSdkCounted : public Base
{
public:
    using Base::Base;

    std::int32_t addRef() final { return sdkAddRef(); }
    std::int32_t release() final { return sdkRelease(); }

protected:
    ~ZuSdkCounted() = default;

    // The SDK count operations: the new count, or as the class defines.
    virtual std::int32_t sdkAddRef() = 0;
    virtual std::int32_t sdkRelease() = 0;
};
