#pragma once

#include "framework/sdkbase/funknown.h"

namespace Tarvik {

// The host's frame around a plug-in view.
class IPlugFrame : public FUnknown
{
protected:
    ~IPlugFrame() = default;
};

} // namespace Tarvik
