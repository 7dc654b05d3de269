/*
 * Measures how strongly given frequencies are present in a float signal, using the Goertzel
 * recurrence in tonePower. strongestOf and dominantFrequency pick the frequency with the highest
 * power from a list or from a stepped range, toneMagnitude takes the square root of the power over
 * the whole signal, and rms gives the signal's overall level.
 */
#include "testsupport/ToneMeter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace reviv::test {

double tonePower(const std::vector<float>& samples, size_t begin, size_t end, double frequency, int rate) {
    // The range is clipped to the signal's length; an empty range yields 0.
    if (end > samples.size()) end = samples.size();
    if (begin >= end) return 0;
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / rate);
    double s1 = 0;
    double s2 = 0;
    for (size_t i = begin; i < end; ++i) {
        const double s0 = samples[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // Squared magnitude at the frequency from the last two states. Dividing by n squared removes
    // the dependence on length, so a full-scale sine with a whole number of cycles in the range
    // gives about 0.25.
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    const double n = static_cast<double>(end - begin);
    return power / (n * n);
}

double strongestOf(const std::vector<float>& samples, size_t begin, size_t end,
                   const std::vector<double>& candidates, int rate) {
    double best = 0;
    // Starting below any possible power lets the first candidate win and keeps earlier ones on
    // ties; with no candidates 0 is returned.
    double bestPower = -1;
    for (double f : candidates) {
        const double p = tonePower(samples, begin, end, f, rate);
        if (p > bestPower) {
            bestPower = p;
            best = f;
        }
    }
    return best;
}

double toneMagnitude(const std::vector<float>& samples, double frequency, int rate) {
    return std::sqrt(std::max(0.0, tonePower(samples, 0, samples.size(), frequency, rate)));
}

double dominantFrequency(const std::vector<float>& samples, int rate, double lo, double hi, double step) {
    double best = lo;
    double bestPower = -1;
    // Ties keep the lower frequency; when lo exceeds hi the loop does not run and lo is returned.
    for (double f = lo; f <= hi; f += step) {
        if (const double p = tonePower(samples, 0, samples.size(), f, rate); p > bestPower) {
            bestPower = p;
            best = f;
        }
    }
    return best;
}

double rms(const std::vector<float>& samples) {
    if (samples.empty()) return 0;
    double sum = 0;
    for (float x : samples) sum += static_cast<double>(x) * x;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

}  // namespace reviv::test
