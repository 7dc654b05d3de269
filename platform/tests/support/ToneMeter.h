#pragma once
// Measures how much of a signal lies at one frequency (Goertzel), to check
// that a tone played into the sound server arrives at the right pitch.
#include <cstddef>
#include <vector>

namespace reviv::test {

// Mean power of `frequency` over samples [begin, end) at `rate`.
double tonePower(const std::vector<float>& samples, size_t begin, size_t end, double frequency, int rate);

// The frequency among `candidates` with the most power.
double strongestOf(const std::vector<float>& samples, size_t begin, size_t end,
                   const std::vector<double>& candidates, int rate);

}  // namespace reviv::test
