#include "engine/OnsetTracker.h"

namespace reviv {

namespace {
// Below this share of its energy at the switch a note's rise is taken to begin.
constexpr float RiseFloor = 0.1f;
}  // namespace

void OnsetTracker::clear() {
    filled_ = 0;
    newest_ = HistorySteps - 1;
}

void OnsetTracker::record(const std::array<NoteFilter, NoteCount>& notes) {
    newest_ = newest_ + 1 == HistorySteps ? 0 : newest_ + 1;
    auto& row = energy_[static_cast<std::size_t>(newest_)];
    for (int i = 0; i < NoteCount; ++i) row[static_cast<std::size_t>(i)] = notes[static_cast<std::size_t>(i)].energy;
    if (filled_ < HistorySteps) ++filled_;
}

float OnsetTracker::energyAt(int i, int back) const {
    int k = newest_ - back;
    if (k < 0) k += HistorySteps;
    return energy_[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)];
}

// The step where the rise began: going back from the switch, the energy
// falls step by step until it stops falling (silence, the fading previous
// note, or the dip between two strokes of the same note) once it is below a
// tenth of its value at the switch; above that, a wobble of a slowly rising
// sound (bowing, breath, vibrato) does not end the walk. The sound began
// within a step around that one.
uint32_t OnsetTracker::onsetLag(int i) const {
    if (filled_ == 0) return 0;
    int back = 0;
    const float high = RiseFloor * energyAt(i, 0);
    while (back + 1 < filled_ && (energyAt(i, back + 1) < energyAt(i, back) || energyAt(i, back + 1) > high)) ++back;
    const int lag = back * DecisionPeriod;
    return lag > 0 ? static_cast<uint32_t>(lag) : 0u;
}

uint32_t OnsetTracker::onsetLagBetween(int i, float energyNow) const {
    if (filled_ == 0 || energyAt(i, 0) < RiseFloor * energyNow) return 0;
    return onsetLag(i);
}

// The last step before the fall: going back, the energy rises until it
// stops rising.
uint32_t OnsetTracker::offsetLag(int i) const {
    if (filled_ == 0) return 0;
    int back = 0;
    while (back + 1 < filled_ && energyAt(i, back + 1) > energyAt(i, back)) ++back;
    return static_cast<uint32_t>(back * DecisionPeriod);
}

}  // namespace reviv
