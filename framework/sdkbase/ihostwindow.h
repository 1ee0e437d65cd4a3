#pragma once

#include "framework/sdkbase/funknown.h"

namespace Tarvik {

// A window the host built for the module. Only the request that wrappers
// forward is declared here; the host integration grows the rest.
class IHostWindow : public FUnknown
{
public:
    // Carries out one request of the module on the host window.
    virtual tresult forward(std::int32_t request) = 0;

protected:
    ~IHostWindow() = default;
};

} // namespace Tarvik
