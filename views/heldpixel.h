#pragma once

#include <algorithm>
#include <cmath>

// Editor geometry from times: computed in double and held to the widest
// widget before converting, so far times from a document never overflow.
constexpr double kHeldPixelLimit = 16777215.0;

// The truncated pixel of x held to the limit; a figure that is not finite is 0.
inline int heldPixel(double x)
{
    if (!std::isfinite(x))
        return 0;
    return int(std::trunc(std::clamp(x, -kHeldPixelLimit, kHeldPixelLimit)));
}
