/*
 * Sorts its own copy of the values, so the caller's order is untouched.
 */
#include "bench/median.h"

#include <algorithm>

namespace bench {

double Median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace bench
