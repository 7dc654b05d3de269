#include "engine/QuickDecision.h"

#include <algorithm>

namespace reviv {

void QuickDecision::clear() {
    for (auto& row : energy_) row.fill(0);
    sharpHits_.fill(0);
    looseHits_.fill(0);
    misses_.fill(OffSteps);
    confirmed_.fill(0);
}

void QuickDecision::record(const std::array<NoteFilter, NoteCount>& notes,
                           const std::array<int32_t, NoteCount>& loose) {
    constexpr int Rows = RiseSteps + 1;
    newest_ = newest_ + 1 == Rows ? 0 : newest_ + 1;
    auto& now = energy_[static_cast<std::size_t>(newest_)];
    std::size_t loudest = 0;  // note 0 never peaks
    float loudestLevel = 0;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        now[i] = notes[i].energy;
        const float level = notes[i].energy * notes[i].equalizerGainSq;
        if (loose[i] != 0 && level > loudestLevel) {
            loudest = i;
            loudestLevel = level;
        }
    }
    // Only the loudest note can start at an onset: its lowest energy of the window.
    float lowest = now[loudest];
    for (const auto& row : energy_) lowest = std::min(lowest, row[loudest]);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const bool sharp = notes[i].peakNow != 0;
        sharpHits_[i] = sharp ? std::min(sharpHits_[i] + 1, SlowOnSteps) : 0;
        looseHits_[i] = loose[i] != 0 ? std::min(looseHits_[i] + 1, OnSteps) : 0;
        misses_[i] = sharp || loose[i] != 0 ? 0 : std::min(misses_[i] + 1, OffSteps);
        const bool onset = i == loudest && i != 0 && now[i] >= RiseRatio * lowest;
        confirmed_[i] = sharpHits_[i] >= SlowOnSteps || (looseHits_[i] >= OnSteps && onset) ? 1 : 0;
    }
}

}  // namespace reviv
