#pragma once
// The generator of the planned pieces: SplitMix64, a small generator whose
// sequence is fixed by its seed, the same on every machine (no library
// distribution in between).
#include <cstdint>
#include <iterator>

namespace reviv::eval {

class PlanRandom {
public:
    explicit PlanRandom(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    int between(int low, int high) { return low + below(high - low + 1); }  // both ends included
    template <typename T, std::size_t N>
    const T& pick(const T (&choices)[N]) {
        return choices[below(static_cast<int>(N))];
    }

private:
    uint64_t state_;
};

}  // namespace reviv::eval
