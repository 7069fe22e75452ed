// The figure every bench prints for a side: the median of its runs.
#pragma once

#include <algorithm>
#include <vector>

namespace Bench {

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

} // namespace Bench
