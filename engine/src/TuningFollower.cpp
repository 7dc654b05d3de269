/*
 * Averages tuning readings in semitones as angles, so only their fraction of a semitone counts and
 * readings a whole semitone apart agree. step decays the sums once per decision period with a 3 s
 * time constant; takeMove returns the mean offset once readings are numerous and consistent
 * enough.
 */
#include "engine/TuningFollower.h"

#include <cmath>
#include <numbers>

#include "engine/NoteFilter.h"

namespace reviv {

const double TuningFollower::Decay = std::exp(-static_cast<double>(DecisionPeriod) / (EngineSampleRate * 3.0));

void TuningFollower::clear() {
    cos_ = 0;
    sin_ = 0;
    weight_ = 0;
}

void TuningFollower::step() {
    cos_ *= Decay;
    sin_ *= Decay;
    weight_ *= Decay;
}

void TuningFollower::add(double semitones) {
    if (!std::isfinite(semitones)) return;
    const double angle = 2 * std::numbers::pi * semitones;
    cos_ += std::cos(angle);
    sin_ += std::sin(angle);
    weight_ += 1;
}

std::optional<double> TuningFollower::takeMove() {
    if (weight_ < Enough) return std::nullopt;
    const double length = std::hypot(cos_, sin_);
    if (length < Agreement * weight_) return std::nullopt;
    const double angle = std::atan2(sin_, cos_);
    const double move = angle / (2 * std::numbers::pi);
    if (std::fabs(move) < Smallest) return std::nullopt;
    // The readings were taken against the old filters: against the moved
    // ones they lie `move` lower.
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // Turning by -angle sets the mean to 0: readings of 0.1 semitone give angle 0.2π, and
    // afterwards sin_ is 0 and cos_ their length.
    const double turnedCos = cos_ * c + sin_ * s;
    const double turnedSin = sin_ * c - cos_ * s;
    cos_ = turnedCos;
    sin_ = turnedSin;
    return move;
}

}  // namespace reviv
