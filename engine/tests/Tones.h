#pragma once
// Test signals at the engine rate of 11025 samples per second, in the scale
// of 16-bit audio.
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "engine/NoteDetector.h"

namespace reviv::test {

// Amplitudes of the fundamental and the 2nd, 3rd and 4th harmonics in the
// ratios of the default harmonic model (900, 860, 500, 200).
inline constexpr std::array<double, 4> ModelRatios{1.0, 860.0 / 900, 500.0 / 900, 200.0 / 900};
inline constexpr std::array<double, 4> PureSine{1.0, 0, 0, 0};

// Adds a tone at the nominal frequency of `note` from sample `from` (inclusive)
// to `to` (exclusive), with harmonic amplitudes amplitude * ratios[k].
inline void addTone(std::vector<float>& signal, int note, double amplitude,
                    const std::array<double, 4>& ratios, std::size_t from, std::size_t to) {
    if (signal.size() < to) signal.resize(to, 0.0f);
    const double f = NoteDetector::noteFrequency(note, 0);
    for (std::size_t t = from; t < to; ++t) {
        double x = 0;
        for (std::size_t k = 0; k < ratios.size(); ++k) {
            const double phase = 2 * std::numbers::pi * f * static_cast<double>(k + 1) *
                                 static_cast<double>(t - from) / EngineSampleRate;
            x += amplitude * ratios[k] * std::sin(phase);
        }
        signal[t] += static_cast<float>(x);
    }
}

}  // namespace reviv::test
