#pragma once
// Reproducible white noise: normally distributed values of a given standard
// deviation from a seeded generator, one per call.
#include <cstdint>
#include <random>

namespace reviv::test {

class WhiteNoise {
public:
    WhiteNoise(uint32_t seed, double deviation) : random_(seed), noise_(0.0, deviation) {}
    double next() { return noise_(random_); }

private:
    std::mt19937 random_;
    std::normal_distribution<double> noise_;
};

}  // namespace reviv::test
