#pragma once
// Band-limited resampling by any ratio (windowed sinc): `step` input samples
// per output sample. Read at the output rate, the sound is `step` times higher
// in pitch and shorter when the input rate is kept; above 1 the input is
// low-passed first so that nothing folds back.
#include <vector>

namespace reviv::eval {

std::vector<float> resample(const std::vector<float>& in, double step);

}  // namespace reviv::eval
