#pragma once
// The shortest time after which several periodic motions all repeat together.

#include <vector>

namespace rv {

// The least common multiple of the periods (seconds) up to `longest`, within a millisecond
// per repeat; 0 for no periods. False when they share none that short, or one is not
// positive.
bool CommonPeriod(const std::vector<float>& periods, float longest, float& period);

} // namespace rv
