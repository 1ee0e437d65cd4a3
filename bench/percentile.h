#pragma once

#include <algorithm>
#include <vector>

// The value below which the fraction p of the values lie (nearest rank);
// 0 for no values.
inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[at];
}

