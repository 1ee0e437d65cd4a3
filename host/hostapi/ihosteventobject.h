#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

// Operations of the host's arrangement objects (tracks, events, parts and
// their containers). Colours are 0xAARRGGBB and belong to the object within
// a context (the track context).
class IHostEventObject : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostEventObject;

    // 4: kResultOk and the colour when the object has one in the context.
    virtual tresult getColor(FUnknown* context, std::uint32_t& color) = 0;
    // 5
    virtual tresult setColor(FUnknown* context, std::uint32_t color) = 0;
    // 6: this container's container for the object (the track context),
    // with a reference, or null.
    virtual FUnknown* containerOf(FUnknown* object) = 0;

protected:
    ~IHostEventObject() = default;
};

} // namespace Tarvik
