#include "PitchEstimate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/NoteFilter.h"

namespace reviv {

namespace {

// Harmonics 1..4 and the semitones from the fundamental's filter to theirs.
constexpr std::array<int, 4> HarmonicSemitones{0, 12, 19, 24};
const double SemitoneRatio = std::exp2(1.0 / 12);

}  // namespace

double PitchEstimate::centreOf(const FilterBank& bank, int i, double nominal) {
    // The resonator's state turns by the pole's angle once per block.
    const double a = bank.stateCoef00[i];
    const double b = bank.stateCoef01[i];
    const double c = bank.stateCoef10[i];
    const double d = bank.stateCoef11[i];
    const double trace = a + d;
    const double discriminant = 4 * (a * d - b * c) - trace * trace;
    if (!(discriminant > 0)) return nominal;
    const double angle = std::atan2(std::sqrt(discriminant), trace);  // 0..pi
    // The block angle is known up to whole turns and its sign.
    constexpr double Turn = 2 * std::numbers::pi;
    const double turns = std::round(nominal * BlockLength / Turn);
    double best = nominal;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (double k = turns - 1; k <= turns + 1; ++k) {
        for (const double sign : {-1.0, 1.0}) {
            const double w = (k * Turn + sign * angle) / BlockLength;
            if (std::fabs(w - nominal) < bestDistance) {
                bestDistance = std::fabs(w - nominal);
                best = w;
            }
        }
    }
    return best;
}

std::optional<double> PitchEstimate::frequencyBetween(const float (&power)[3], const double (&centre)[3]) {
    if (!(power[1] > power[0] && power[1] > power[2] && power[0] > 0 && power[2] > 0)) return std::nullopt;
    // With r the tone's ratio to the middle centre, its ratio to filter k is
    // r x ratio[k]: 1 / p(k) = A + B ratio[k] + C ratio[k]^2 and r = -2 C / B.
    const double below = centre[1] / centre[0];
    const double above = centre[1] / centre[2];
    const double q0 = 1.0 / power[0];
    const double q1 = 1.0 / power[1];
    const double q2 = 1.0 / power[2];
    const double slopeBelow = (q0 - q1) / (below - 1);
    const double slopeAbove = (q1 - q2) / (1 - above);
    const double c = (slopeBelow - slopeAbove) / (below - above);
    const double b = slopeBelow - c * (below + 1);
    const double ratio = -2 * c / b;
    if (!(ratio > 1 / SemitoneRatio && ratio < SemitoneRatio)) return std::nullopt;
    return ratio * centre[1];
}

std::optional<float> PitchEstimate::offsetOf(const FilterBank& bank, int note, double nominal) {
    double sum = 0;
    double weight = 0;
    for (std::size_t h = 0; h < HarmonicSemitones.size(); ++h) {
        const int j = note + HarmonicSemitones[h];
        if (j < 1 || j + 1 >= NoteCount) continue;
        // Noise lifts every filter alike: the floor five semitones away, where
        // a tone leaves almost nothing. Below 1 % of the peak it is the tone's
        // own leakage and ripple, and is left alone.
        const float away = j >= 5 && j + 5 < NoteCount ? std::min(bank.power[j - 5], bank.power[j + 5]) : 0.0f;
        const float floor = away > 0.01f * bank.power[j] ? away : 0.0f;
        const float power[3] = {bank.power[j - 1] - floor, bank.power[j] - floor, bank.power[j + 1] - floor};
        if (!(power[1] > power[0] && power[1] > power[2])) continue;
        const double jNominal = nominal * std::exp2(HarmonicSemitones[h] / 12.0);
        const double centre[3] = {centreOf(bank, j - 1, jNominal / SemitoneRatio), centreOf(bank, j, jNominal),
                                  centreOf(bank, j + 1, jNominal * SemitoneRatio)};
        const std::optional<double> w = frequencyBetween(power, centre);
        if (!w) continue;
        const double semitones = 12 * std::log2(*w / (static_cast<double>(h + 1) * nominal));
        if (!(std::fabs(semitones) <= 0.5)) continue;
        sum += static_cast<double>(power[1]) * semitones;
        weight += power[1];
    }
    if (!(weight > 0)) return std::nullopt;
    return static_cast<float>(sum / weight);
}

}  // namespace reviv
