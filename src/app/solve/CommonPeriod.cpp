/*
 * Tries whole multiples of the slowest period, in rising order, until one holds a whole number of
 * repeats of every other.
 */
#include "app/solve/CommonPeriod.h"

#include <algorithm>
#include <cmath>

namespace rv {

namespace {

// Authored durations are decimal seconds, so a millisecond of slack absorbs their float error.
constexpr double TOLERANCE = 1e-3;

} // namespace

bool CommonPeriod(const std::vector<float>& periods, float longest, float& period) {
    period = 0;
    if (periods.empty()) {
        return true;
    }
    double slowest = *std::max_element(periods.begin(), periods.end());
    for (float p : periods) {
        // Written this way round so that NaN is refused too.
        if (!(p > 0)) {
            return false;
        }
    }
    for (int n = 1; n * slowest <= longest + TOLERANCE; ++n) {
        double candidate = n * slowest;
        bool shared = std::all_of(periods.begin(), periods.end(), [&](float p) {
            double repeats = candidate / p;
            // The miss is measured in seconds: for periods 2 and 3, candidate 3 misses by 0.5 * 2
            // = 1 s, and 6 fits.
            return std::fabs(repeats - std::round(repeats)) * p <= TOLERANCE;
        });
        if (shared) {
            period = float(candidate);
            return true;
        }
    }
    return false;
}

} // namespace rv
