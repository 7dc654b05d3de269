#include "eval/Resample.h"

#include <algorithm>
#include <cmath>

namespace reviv::eval {

std::vector<float> resample(const std::vector<float>& in, double step) {
    constexpr double HalfZeros = 16;  // zero crossings of the kernel on each side
    if (in.empty() || !(step > 0)) return {};
    // Cutoff as a fraction of the input's Nyquist, a little below the output's.
    const double cutoff = 0.95 * std::min(1.0, 1.0 / step);
    const double half = HalfZeros / cutoff;  // kernel half-width in input samples
    const auto count = static_cast<std::size_t>(static_cast<double>(in.size()) / step);
    std::vector<float> out(count);
    const auto last = static_cast<std::ptrdiff_t>(in.size()) - 1;
    for (std::size_t n = 0; n < count; ++n) {
        const double t = static_cast<double>(n) * step;
        const auto lo = std::max<std::ptrdiff_t>(0, static_cast<std::ptrdiff_t>(std::ceil(t - half)));
        const auto hi = std::min<std::ptrdiff_t>(last, static_cast<std::ptrdiff_t>(std::floor(t + half)));
        double acc = 0;
        for (std::ptrdiff_t k = lo; k <= hi; ++k) {
            const double d = t - static_cast<double>(k);
            const double a = M_PI * cutoff * d;
            const double sinc = d == 0 ? 1.0 : std::sin(a) / a;
            const double w = 0.5 + 0.5 * std::cos(M_PI * d / half);  // Hann
            acc += in[static_cast<std::size_t>(k)] * cutoff * sinc * w;
        }
        out[n] = static_cast<float>(acc);
    }
    return out;
}

}  // namespace reviv::eval
