// Set-up of the decision thresholds and of the harmonic model fit.
#include <cmath>
#include <cstdint>

#include "engine/DetectorSetup.h"

namespace reviv {

namespace {

constexpr double SemitoneRatioMinusOne = 0.0594630943593;  // 2^(1/12) - 1

// The square of a pixel count, which passes the int range above 46340 pixels.
int64_t squared(int pixels) { return int64_t{pixels} * pixels; }

}  // namespace

void DetectorSetup::computeSharpnessUnlocked() {
    // L: response of a resonator of relative damping beta to a steady tone a semitone away.
    const double a = SemitoneRatioMinusOne / settings_.bandwidth;
    const double L = 1 / std::sqrt(a * a + 1);
    neighbourLeak_ = static_cast<float>(L);
    const double e = (1000 - settings_.sharpnessPos) * 0.001;
    sharpnessLeak_ = static_cast<float>(neighbourLeak_ + (1 - neighbourLeak_) * e);
    const double s = L + e * (1 - L);
    peakFactor_ = static_cast<float>(2 * s * s);
}

void DetectorSetup::computeGateUnlocked() {
    gatePixels_ = static_cast<int>(spectrumHeight_ * ((1000 - settings_.gatePos) * 0.001));
    gateLevelSq_ = static_cast<float>(squared(gatePixels_));
}

void DetectorSetup::computeHarmonicModelUnlocked() {
    std::array<int32_t, 4>& scale = settings_.harmonicScale;
    if (scale[0] < 1) scale[0] = 1;
    for (int k = 1; k <= 3; ++k) {
        if (scale[static_cast<std::size_t>(k)] < 0) scale[static_cast<std::size_t>(k)] = 0;
    }
    const float base = static_cast<float>(scale[0]);
    for (std::size_t k = 1; k <= 3; ++k) {
        const float r = static_cast<float>(scale[k]) / base;
        harmonicRatio_[k] = r;
        harmonicFloor_[k] = 1 - r;
        harmonicWeight_[k] = r * r;
    }
    const float a = harmonicWeight_[1];
    const float b = harmonicWeight_[2];
    const float c = harmonicWeight_[3];
    const float bc = b * c;
    const float ab = a * b;
    const float ac = a * c;
    const float aac = ac + a;

    const float aa = a * a;
    const float d1 = aa + 1;
    const float bb = b * b;
    const float d2 = bb + d1;
    const float cc = c * c;
    const float d3 = cc + d2;

    fitCoef_[0] = FitCoefficients{1, a, b, c, 0, 0, 0};
    fitCoef_[1] = FitCoefficients{1 / d1, a / d1, b / d1, c / d1, 0, ab / d1, aac / d1};
    fitCoef_[2] = FitCoefficients{1 / d2, a / d2, b / d2, c / d2, bc / d2, ab / d2, aac / d2};
    fitCoef_[3] = FitCoefficients{1 / d3, a / d3, b / d3, c / d3, bc / d3, ab / d3, aac / d3};

    // The fit equation of each class: the target gathers the note's own
    // harmonics, the couplings are the off-diagonal entries of the normal
    // equations divided by the diagonal, in the order they are subtracted.
    const FitCoefficients& k0 = fitCoef_[0];
    const FitCoefficients& k1 = fitCoef_[1];
    const FitCoefficients& k2 = fitCoef_[2];
    const FitCoefficients& k3 = fitCoef_[3];
    fitEquation_[0] = FitEquation{{{{0, 1}}}, 1, {{{-24, k0.c}, {-19, k0.b}, {-12, k0.a}}}, 3};
    fitEquation_[1] = FitEquation{{{{0, k1.inv}, {12, k1.a}}}, 2,
                                  {{{-24, k1.c}, {-19, k1.b}, {-12, k1.aac}, {-7, k1.ab}, {12, k1.a}}}, 5};
    fitEquation_[2] = FitEquation{{{{0, k2.inv}, {12, k2.a}, {19, k2.b}}}, 3,
                                  {{{-24, k2.c}, {-19, k2.b}, {-12, k2.aac}, {-7, k2.ab}, {-5, k2.bc},
                                    {7, k2.ab}, {12, k2.a}, {19, k2.b}}},
                                  8};
    fitEquation_[3] = FitEquation{{{{0, k3.inv}, {12, k3.a}, {19, k3.b}, {24, k3.c}}}, 4,
                                  {{{-24, k3.c}, {-19, k3.b}, {-12, k3.aac}, {-7, k3.ab}, {-5, k3.bc},
                                    {5, k3.bc}, {7, k3.ab}, {12, k3.aac}, {19, k3.b}, {24, k3.c}}},
                                  10};
    fitModelChanged();
}

void DetectorSetup::resetAutoTuneUnlocked() {
    // The sums a full-height, perfectly tuned note would have built up.
    const float h2 = static_cast<float>(squared(spectrumHeight_));
    autoTuneMid_ = h2 * tuneSmoothingGain;
    const float leak2 = neighbourLeak_ * neighbourLeak_;
    autoTuneLow_ = h2 * leak2 * tuneSmoothingGain;
    autoTuneHigh_ = autoTuneLow_;
}

}  // namespace reviv
