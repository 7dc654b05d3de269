#pragma once
// The fundamental of a sung syllable: normalised autocorrelation on short
// frames, the voiced stretch of the sound and the median pitch over it.
#include <cstddef>
#include <optional>
#include <vector>

namespace reviv::eval {

struct VoicedPart {
    std::size_t begin = 0;  // first and one past the last sample of the voiced stretch
    std::size_t end = 0;
    double medianHz = 0;
    double spreadCents = 0;  // 10th to 90th percentile of the frames' pitch
};

// The longest voiced stretch (gaps under 30 ms bridged), pitches 60-1000 Hz;
// nothing when no frame is voiced.
std::optional<VoicedPart> measureVoicedPart(const std::vector<float>& x, int rate);

}  // namespace reviv::eval
