#pragma once

#include <vector>

namespace bench {

/** The middle one of @p values (of an even count, the higher of the two middle ones); -1 when there are none. */
double Median(std::vector<double> values);

}  // namespace bench
