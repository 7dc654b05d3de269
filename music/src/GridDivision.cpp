/*
 * Names grid divisions as steps per quarter note and pulls ticks toward such a grid.
 */
#include "music/GridDivision.h"

#include <cmath>

namespace reviv::music {

std::optional<int> gridStepsPerQuarter(std::string_view name) {
    if (name == "1/4") return 1;
    if (name == "1/8") return 2;
    if (name == "1/16") return 4;
    if (name == "1/8T" || name == "1/8t") return 3;
    if (name == "1/16T" || name == "1/16t") return 6;
    return std::nullopt;
}

// Moves strength percent of the way to the nearest line: tick 6500, origin 0, step 6250 and
// strength 50 give 6500 − 125 = 6375.
long long quantizeTick(long long tick, long long origin, double step, int strength) {
    const double steps = static_cast<double>(tick - origin) / step;
    const long long nearest = origin + std::llround(static_cast<double>(std::llround(steps)) * step);
    return tick + static_cast<long long>(std::llround(static_cast<double>(nearest - tick) * strength / 100.0));
}

}  // namespace reviv::music
