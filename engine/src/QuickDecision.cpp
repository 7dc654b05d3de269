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

void QuickDecision::record(const float* energy, const float* gainSq, const int32_t* sharp, const int32_t* loose) {
    constexpr int Rows = RiseSteps + 1;
    newest_ = newest_ + 1 == Rows ? 0 : newest_ + 1;
    auto& now = energy_[static_cast<std::size_t>(newest_)];
    std::size_t loudest = 0;  // note 0 never peaks
    float loudestLevel = 0;
    for (std::size_t i = 0; i < NoteCount; ++i) {
        now[i] = energy[i];
        const float level = loose[i] != 0 ? energy[i] * gainSq[i] : 0.0f;
        if (level > loudestLevel) {
            loudest = i;
            loudestLevel = level;
        }
    }
    for (std::size_t i = 0; i < NoteCount; ++i) {
        const bool isSharp = sharp[i] != 0;
        const bool isLoose = loose[i] != 0;
        sharpHits_[i] = isSharp ? std::min(sharpHits_[i] + 1, SlowOnSteps) : 0;
        looseHits_[i] = isLoose ? std::min(looseHits_[i] + 1, OnSteps) : 0;
        misses_[i] = isSharp || isLoose ? 0 : std::min(misses_[i] + 1, OffSteps);
        confirmed_[i] = sharpHits_[i] >= SlowOnSteps ? 1 : 0;
    }
    // Only the loudest note can start at an onset: its lowest energy of the window.
    if (loudest == 0 || looseHits_[loudest] < OnSteps) return;
    float lowest = now[loudest];
    for (const auto& row : energy_) lowest = std::min(lowest, row[loudest]);
    if (now[loudest] >= RiseRatio * lowest) confirmed_[loudest] = 1;
}

}  // namespace reviv
