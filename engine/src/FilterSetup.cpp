// Set-up of the note filters: frequencies, resonator coefficients, input
// scaling, equalizer gains, speaker frequencies and note messages.
#include <cmath>
#include <numbers>

#include "engine/DetectorSetup.h"

namespace reviv {

namespace {

constexpr double SemitoneExponent = 0.057762265046662;  // ln 2 / 12
constexpr double BaseAngularStep = 0.2507575088579614;  // 2 pi 440 / 11025
constexpr double TuneStep = 0.005;                       // semitones per tune position
constexpr double BlockFactor = -22.0;
constexpr double SampleFullScale = 16383.0;
constexpr double SensitivityExponent = std::numbers::ln2 * 18 / 1000;
constexpr double EqualizerExponent = std::numbers::ln2 * 3 / 1000;

}  // namespace

double DetectorSetup::noteFrequency(int i, double x) {
    return 440 * std::exp((i - 47 + x) * SemitoneExponent);
}

double DetectorSetup::equalizerGainFor(int pos) {
    return std::exp((pos - 500) * EqualizerExponent);
}

void DetectorSetup::resetFiltersUnlocked() {
    for (NoteFilter& n : notes_) {
        n.state0 = 0;
        n.state1 = 0;
        n.power = 0;
        n.energy = 0;
        n.accRe = 0;
        n.accIm = 0;
        n.detectedOn = 0;
        n.peakOld = 0;
        n.peakPrev = 0;
        n.peakNow = 0;
        // The values below keep their contents across a reset, except when
        // non-finite input has poisoned them: a NaN level would otherwise
        // reach the recorder and a NaN amplitude the display.
        if (!std::isfinite(n.amplitude)) n.amplitude = 0;
        if (!std::isfinite(n.level)) n.level = 0;
        if (!std::isfinite(n.energyBound)) n.energyBound = 0;
        if (!std::isfinite(n.fitTarget)) n.fitTarget = 0;
    }
    filtersReset();
}

void DetectorSetup::computeCoefficientsUnlocked(double beta, int tunePos) {
    settings_.bandwidth = beta;
    const double t = (tunePos + automaticTuneShift() - 200) * TuneStep;
    // First the transcendental functions of every note, then the rest: the
    // notes' recurrences are independent, so the processor overlaps them
    // (Auto Tune runs this between two samples).
    double turnRe[NoteCount];      // C = cos(w) e^d, with d = beta w the damping per sample
    double turnIm[NoteCount];      // S = sin(w) e^d
    double blockDecay[NoteCount];  // E = e^(-22 d)
    for (int i = 0; i < NoteCount; ++i) {
        const double w = std::exp((i - 47 + t) * SemitoneExponent) * BaseAngularStep;
        const double d = beta * w;
        const double e = std::exp(d);
        turnRe[i] = std::cos(w) * e;
        turnIm[i] = std::sin(w) * e;
        blockDecay[i] = std::exp(BlockFactor * d);
    }
    const double q = 2.0 * beta / (beta * beta + 1.0);
    for (int i = 0; i < NoteCount; ++i) {
        NoteFilter& n = rec(i);
        const double C = turnRe[i];
        const double S = turnIm[i];

        // blockTable[k] = e^((10 - k)(d + iw)); afterwards (x, y) = e^(11(d + iw)).
        double x = 1.0;
        double y = 0.0;
        for (int j = 0; j < BlockLength; ++j) {
            n.blockTable[static_cast<std::size_t>(10 - j)] =
                BlockWeight{static_cast<float>(x), static_cast<float>(y)};
            const double nx = x * C - y * S;
            const double ny = x * S + y * C;
            x = nx;
            y = ny;
        }

        // g1 + i g2 = e^(-11(d + iw)): the resonator's turn and decay over one block.
        const double E = blockDecay[i];
        const double g1 = E * x;
        const double g2 = -E * y;

        const double r1 = beta * q;
        const double r2 = -q;
        const double u1 = C - 1.0;
        const double u2 = S;
        const double A = r1 * u1 - r2 * u2;
        const double B = r1 * u2 + r2 * u1;
        const double G1 = g1 * A - g2 * B;
        const double G2 = g1 * B + g2 * A;

        n.stateCoef00 = static_cast<float>(g1 + beta * g2);
        n.stateCoef01 = static_cast<float>(-(beta * beta + 1.0) * g2);
        n.stateCoef10 = static_cast<float>(g2);
        n.stateCoef11 = static_cast<float>(g1 - beta * g1);
        n.rawInputCoef00 = static_cast<float>(G1 + beta * G2);
        n.rawInputCoef01 = static_cast<float>(beta * G1 - G2);
        n.rawInputCoef10 = static_cast<float>(G2);
        n.rawInputCoef11 = static_cast<float>(G1);
    }
    coefficientsChanged();
}

void DetectorSetup::shiftAutomaticTuneUnlocked(int positions) {
    int shift = automaticTuneShift_ + positions;
    // Beyond 60 cents the next semitone lies nearer; the 10 cents past the
    // half keep a performance near it from changing its notes' names back
    // and forth.
    if (shift >= 120) shift -= 200;
    if (shift < -120) shift += 200;
    if (shift == automaticTuneShift_) return;
    automaticTuneShift_ = shift;
    computeCoefficientsUnlocked(settings_.bandwidth, settings_.tunePos);
    scaleInputsUnlocked(settings_.sensitivityValue, spectrumHeight_);
}

void DetectorSetup::clearAutomaticTuneUnlocked() {
    const bool moved = automaticTuneShift() != 0;  // in force only with the automatic analysis
    automaticTuneShift_ = 0;
    if (!moved) return;
    computeCoefficientsUnlocked(settings_.bandwidth, settings_.tunePos);
    scaleInputsUnlocked(settings_.sensitivityValue, spectrumHeight_);
}

void DetectorSetup::scaleInputsUnlocked(int sensitivityValue, int spectrumHeight) {
    // The first factor normalises the power smoothing (10 ms, or the
    // low-latency decision's 4 ms); 16383 is the sample full scale.
    const double smoothing = settings_.lowLatency != 0 ? 0.004 : 0.01;
    const float c = static_cast<float>(std::sqrt(1 - std::exp(-11 / (11025 * smoothing))) / SampleFullScale);
    const float h = static_cast<float>(spectrumHeight);
    inputScale_ = static_cast<float>(std::exp((sensitivityValue - 500) * SensitivityExponent) * h * c);
    for (NoteFilter& n : notes_) {
        n.inputCoef00 = inputScale_ * n.rawInputCoef00;
        n.inputCoef01 = inputScale_ * n.rawInputCoef01;
        n.inputCoef10 = inputScale_ * n.rawInputCoef10;
        n.inputCoef11 = inputScale_ * n.rawInputCoef11;
    }
    coefficientsChanged();
}

void DetectorSetup::setEqualizerUnlocked(int i, int pos) {
    NoteFilter& n = rec(i);
    n.equalizerPos = pos;
    n.equalizerGain = static_cast<float>(equalizerGainFor(pos));
    n.equalizerGainSq = n.equalizerGain * n.equalizerGain;
}

}  // namespace reviv
