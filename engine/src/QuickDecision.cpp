/*
 * Counts, per note, consecutive sharp and loose peak steps and steps with neither, keeps a ring of
 * recent per-note rises, and marks notes confirmed. After clear, record runs once per step: a
 * sharp run of SlowOnSteps confirms a note, and so can a rising loudest loose note.
 */
#include "engine/QuickDecision.h"

#include <algorithm>

#include "VectorOps.h"

namespace reviv {

void QuickDecision::clear() {
    for (auto& row : energy_) row.fill(0);
    sharpHits_.fill(0);
    looseHits_.fill(0);
    // Misses start at their cap, as after a long silence.
    misses_.fill(OffSteps);
    confirmed_.fill(0);
}

void QuickDecision::record(const float* energy, const float* rise, const float* gainSq, const int32_t* sharp,
                           const int32_t* loose) {
    using F4 = simd::Lanes<4>::F;
    using I4 = simd::Lanes<4>::I;
    constexpr int Rows = RiseSteps + 1;
    // newest_ wraps over RiseSteps + 1 rows.
    newest_ = newest_ + 1 == Rows ? 0 : newest_ + 1;
    auto& now = energy_[static_cast<std::size_t>(newest_)];
    // Four notes at a time; each lane keeps the largest loose level of its
    // notes (a later equal one does not replace it).
    const F4 zero{};
    F4 most = zero;
    for (std::size_t i = 0; i < NoteCount; i += 4) {
        const F4 e = simd::load<F4>(energy + i);
        // The ring keeps rises, not energies, for the onset test below.
        simd::store(now.data() + i, simd::load<F4>(rise + i));
        const F4 level = simd::keep(simd::load<I4>(loose + i) != 0, e * simd::load<F4>(gainSq + i));
        // A NaN or a tie fails the test, so the lane keeps its earlier note.
        most = simd::select(level > most, level, most);
    }
    float loudestLevel = 0;
    for (int lane = 0; lane < 4; ++lane)
        if (most[lane] > loudestLevel) loudestLevel = most[lane];
    // The loudest note is the first one at that level; note 0 never peaks.
    std::size_t loudest = 0;
    if (loudestLevel > 0) {
        while (loose[loudest] == 0 || energy[loudest] * gainSq[loudest] != loudestLevel) ++loudest;
    }
    const I4 slowOn = I4{} + SlowOnSteps;
    const I4 on = I4{} + OnSteps;
    const I4 off = I4{} + OffSteps;
    const I4 one = I4{} + 1;
    for (std::size_t i = 0; i < NoteCount; i += 4) {
        const I4 isSharp = simd::load<I4>(sharp + i) != 0;
        const I4 isLoose = simd::load<I4>(loose + i) != 0;
        const I4 sharpHits = simd::load<I4>(sharpHits_.data() + i) + one;
        const I4 looseHits = simd::load<I4>(looseHits_.data() + i) + one;
        const I4 misses = simd::load<I4>(misses_.data() + i) + one;
        // Each counter adds one up to its cap and is zeroed by the mask where the note did not
        // qualify.
        const I4 newSharpHits = isSharp & simd::select(sharpHits < slowOn, sharpHits, slowOn);
        simd::store(sharpHits_.data() + i, newSharpHits);
        simd::store(looseHits_.data() + i, isLoose & simd::select(looseHits < on, looseHits, on));
        simd::store(misses_.data() + i, ~(isSharp | isLoose) & simd::select(misses < off, misses, off));
        // Rewritten each step, so no earlier confirmation lingers.
        simd::store(confirmed_.data() + i, (newSharpHits >= slowOn) & one);
    }
    // Only the loudest note can start at an onset: its lowest energy of the window.
    if (loudest == 0 || looseHits_[loudest] < OnSteps) return;
    float lowest = now[loudest];
    for (const auto& row : energy_) lowest = std::min(lowest, row[loudest]);
    // The newest rise must reach RiseRatio times the ring's smallest, itself included; a NaN
    // fails.
    if (!(now[loudest] >= RiseRatio * lowest)) return;
    if (rise != energy) {
        // A note 12 or 19 below that also rose and holds HarmonicGuardShare of this rise withholds
        // the start.
        for (int below : {12, 19}) {
            const int low = static_cast<int>(loudest) - below;
            if (low < 1) break;
            float lowLowest = now[static_cast<std::size_t>(low)];
            for (const auto& row : energy_) lowLowest = std::min(lowLowest, row[static_cast<std::size_t>(low)]);
            if (now[static_cast<std::size_t>(low)] >= RiseRatio * lowLowest &&
                now[static_cast<std::size_t>(low)] >= HarmonicGuardShare * now[loudest])
                return;
        }
    }
    confirmed_[loudest] = 1;
}

}  // namespace reviv
