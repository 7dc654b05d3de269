#pragma once
// Measures how much of a signal lies at one frequency (Goertzel), to check
// that a tone played into or captured from the sound server has the right pitch.
#include <cstddef>
#include <vector>

namespace reviv::test {

// Mean power of `frequency` over samples [begin, end) at `rate`.
double tonePower(const std::vector<float>& samples, size_t begin, size_t end, double frequency, int rate);

// The frequency among `candidates` with the most power over [begin, end).
double strongestOf(const std::vector<float>& samples, size_t begin, size_t end,
                   const std::vector<double>& candidates, int rate);

// Amplitude of `frequency` over the whole signal (the square root of its power).
double toneMagnitude(const std::vector<float>& samples, double frequency, int rate);

// The strongest frequency between lo and hi, in steps of `step` Hz.
double dominantFrequency(const std::vector<float>& samples, int rate, double lo, double hi, double step = 0.5);

// Root mean square of the signal; 0 when empty.
double rms(const std::vector<float>& samples);

}  // namespace reviv::test
