#pragma once

#include <cstdint>

namespace Tarvik {

// A view's rectangle in pixels.
struct ViewRect
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

} // namespace Tarvik
