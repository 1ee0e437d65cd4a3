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

// The least, middle and greatest of a set of measurements (one per round).
struct Spread
{
    double min = 0.0;
    double median = 0.0;
    double max = 0.0;
};

inline Spread spread(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    return {values.front(), percentile(values, 0.5), values.back()};
}
