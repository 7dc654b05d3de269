#pragma once
// A quantize grid: "1/4", "1/8", "1/16", and the triplets "1/8T" and "1/16T".
#include <optional>
#include <string_view>

namespace reviv::music {

// The grid's steps per quarter note (1, 2, 4, 3, 6), or nothing for a name
// that is none of the five.
std::optional<int> gridStepsPerQuarter(std::string_view name);

// `tick` moved toward the nearest grid point (origin + n * step, rounded to
// the tick) by `strength` percent (0..100), rounded to the tick.
long long quantizeTick(long long tick, long long origin, double step, int strength);

}  // namespace reviv::music
