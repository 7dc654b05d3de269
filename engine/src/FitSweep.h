#pragma once
// The ten projected Gauss-Seidel sweeps of the harmonic fit over the bank's
// working arrays. Written once, compiled into each instruction-set variant
// of BankKernels. Per note i, with e the energies:
//   v = fitTarget - C(i, -24) e(i - 24) - C(i, -19) e(i - 19) - ... - C(i, +24) e(i + 24)
//   e(i) = v < 0 ? 0 : v > energyBound ? energyBound : v
// over the offsets of FitOffset in that order, the notes in increasing
// order, notes below i already carrying this sweep's values.
//
// Four neighbouring notes never touch each other (the closest coupling is
// five notes away), so a group of four sees exactly the energies the
// one-at-a-time order gives it. The sweeps run staggered, SweepLag groups
// apart, so that independent groups of several sweeps are in flight at once.
#include <algorithm>

#include "VectorOps.h"
#include "engine/FilterBank.h"

namespace reviv::fit {

inline constexpr int Sweeps = 10;
inline constexpr int GroupNotes = 4;
inline constexpr int Groups = NoteCount / GroupNotes;
inline constexpr int FullModelGroups = 64 / GroupNotes;  // notes 0..63 have every term
// A sweep may work on a group once the sweep before it has passed six groups
// further up (its +24 neighbours) and is seven groups ahead, so that it never
// overwrites a value the sweep before still reads.
inline constexpr int SweepLag = 7;

using F4 = simd::Lanes<GroupNotes>::F;
using I4 = simd::Lanes<GroupNotes>::I;

// One group of four notes from note i; below2 and below1 are the energies of
// the two groups below (notes i - 8 .. i - 1), just computed by this sweep
// and handed over in registers. `Masked` drops the terms a note does not
// have (its class lacks them, or the neighbour lies outside the bank);
// without it a neighbour below note 0 reads the zero margin, and subtracting
// that exact +0 leaves v as the missing term would. Returns the new energies,
// also stored.
template <bool Masked>
REVIV_INLINE F4 group(FilterBank& b, float* energy, int i, F4 below2, F4 below1) {
    using simd::load;
    using simd::loadAligned;
    const F4 neighbours[FitCouplings] = {
        loadAligned<F4>(energy + i - 24),
        load<F4>(energy + i - 19),
        loadAligned<F4>(energy + i - 12),
        __builtin_shufflevector(below2, below1, 1, 2, 3, 4),  // i - 7 .. i - 4
        __builtin_shufflevector(below2, below1, 3, 4, 5, 6),  // i - 5 .. i - 2
        load<F4>(energy + i + 5),
        load<F4>(energy + i + 7),
        loadAligned<F4>(energy + i + 12),
        load<F4>(energy + i + 19),
        loadAligned<F4>(energy + i + 24)};
    F4 v = loadAligned<F4>(b.fitTarget + i);
#pragma GCC unroll 10
    for (int t = 0; t < FitCouplings; ++t) {
        F4 term = loadAligned<F4>(b.coupling[t] + i) * neighbours[t];
        if constexpr (Masked) term = simd::keep(loadAligned<I4>(b.couplingUsed[t] + i), term);
        v = v - term;
    }
    // bound < v ? bound : v is v > bound ? bound : v, also for NaN and signed zeros.
    const F4 clamped = simd::lessOr(loadAligned<F4>(b.energyBound + i), v);
    const F4 zero{};
    const F4 result = simd::keep(~(v < zero), clamped);
    simd::storeAligned(energy + i, result);
    return result;
}

// Sweep `sweep` on group g, if that sweep works there at this step; below2
// and below1 carry the sweep's last two groups from step to step.
template <int Count>
REVIV_INLINE void slot(FilterBank& b, float* energy, int step, int sweep, int unmaskedGroups, F4& below2,
                       F4& below1) {
    const int g = step - SweepLag * sweep;
    if (sweep >= Count || g < 0 || g >= Groups) return;
    if (g == 0) {
        below2 = F4{};  // the zero margin below note 0
        below1 = F4{};
    }
    const F4 result = g < unmaskedGroups ? group<false>(b, energy, g * GroupNotes, below2, below1)
                                         : group<true>(b, energy, g * GroupNotes, below2, below1);
    below2 = below1;
    below1 = result;
}

// The first `Count` sweeps (all of them, or fewer for a rough fit);
// `fullModel` says the notes 0..63 have every term (the model is computed).
// At most four sweeps work at one step, on sweep numbers that differ by less
// than four, so sweep s keeps its registers in slot s % 4.
template <int Count = Sweeps>
REVIV_INLINE void sweeps(FilterBank& b, bool fullModel) {
    float* energy = b.energy();
    const int unmaskedGroups = fullModel ? FullModelGroups : 0;
    constexpr int lastStep = Groups - 1 + SweepLag * (Count - 1);
    static_assert((Groups + SweepLag - 1) / SweepLag <= 4, "more than four sweeps at one step");
    F4 below2[4] = {};
    F4 below1[4] = {};
    for (int step = 0; step <= lastStep; ++step) {
        // The newest sweep working at this step; the others are 1..3 older.
        const int newest = std::min(Count - 1, step / SweepLag);
        const int base = newest - newest % 4;  // sweeps base .. base + 3 sit in slots 0..3
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            const int sweep = base + k <= newest ? base + k : base + k - 4;
            if (sweep >= 0) slot<Count>(b, energy, step, sweep, unmaskedGroups, below2[k], below1[k]);
        }
    }
}

}  // namespace reviv::fit
