// The harmonic model fit: cuts every note down to what its harmonics support,
// then resolves one energy per note by ten sweeps of projected Gauss-Seidel
// on the least-squares problem of the model, each energy kept between 0 and
// its supported value.
//
// The notes 0..63 (all three harmonics inside the bank) are computed four at
// a time; every lane follows the one-note formula written out for the upper
// notes. In the sweeps, four neighbouring notes never touch each other (the
// closest coupling is five notes away), so a group of four sees exactly the
// energies the one-at-a-time order would give it.
#include <algorithm>

#include "VectorOps.h"
#include "engine/NoteDetector.h"

namespace reviv {

namespace {

constexpr int FitSweeps = 10;
constexpr std::array<int, 4> HarmonicOffset{0, 12, 19, 24};
constexpr int Group = 4;
constexpr int FullModelNotes = 64;  // notes 0..63 have all three harmonics in the bank

using F4 = simd::Lanes<Group>::F;
using I4 = simd::Lanes<Group>::I;

}  // namespace

void NoteDetector::fitHarmonicsUnlocked() {
    findSupport();
    computeFitTargets();
    sweepFit();
}

// Harmonic support: the largest shortfall of a harmonic against the model
// lowers the note's amplitude; a negative support silences it.
void NoteDetector::findSupport() {
    const float* amplitude = bank_.amplitude;
    float* energy = bank_.energy();
    const float f1 = harmonicFloor_[1];
    const float f2 = harmonicFloor_[2];
    const float f3 = harmonicFloor_[3];
    for (int i = 0; i < FullModelNotes; i += Group) {
        const F4 A = simd::load<F4>(amplitude + i);
        F4 m = A;
        I4 silenced{};
        const F4 zero{};
        for (int k = 1; k <= 3; ++k) {
            const float floor = k == 1 ? f1 : k == 2 ? f2 : f3;
            const F4 t = floor * A + simd::load<F4>(amplitude + i + HarmonicOffset[static_cast<std::size_t>(k)]);
            silenced = silenced | (t < zero);
            m = simd::select(t < m, t, m);
        }
        const F4 e = simd::select(silenced, zero, m * m);
        simd::store(energy + i, e);
        simd::store(bank_.energyBound + i, e);
    }
    for (int i = FullModelNotes; i < NoteCount; ++i) {
        const int harmonics = harmonicsInside(i);
        const float A = amplitude[i];
        float e = 0;
        if (harmonics == 0) {
            e = bank_.power[i];
        } else if (harmonics == 1) {
            const float t1 = f1 * A + amplitude[i + 12];
            if (t1 < 0) {
                e = 0;
            } else if (t1 >= A) {
                e = bank_.power[i];
            } else {
                e = t1 * t1;
            }
        } else {
            float m = A;
            bool silenced = false;
            for (int k = 1; k <= harmonics; ++k) {
                const std::size_t h = static_cast<std::size_t>(k);
                const float t = harmonicFloor_[h] * A + amplitude[i + HarmonicOffset[h]];
                if (t < 0) {
                    silenced = true;
                    break;
                }
                if (t < m) m = t;
            }
            e = silenced ? 0.0f : m * m;
        }
        energy[i] = e;
        bank_.energyBound[i] = e;
    }
}

// Fit targets from the supported energies: the note's own energy and those
// of its harmonics, each times its coefficient, summed in that order.
void NoteDetector::computeFitTargets() {
    const float* bound = bank_.energyBound;
    const int vectorNotes = fullModel_ ? FullModelNotes : 0;
    const std::array<FitTerm, 4>& k = fitEquation_[3].target;
    for (int i = 0; i < vectorNotes; i += Group) {
        const F4 target = k[0].coef * simd::load<F4>(bound + i) + k[1].coef * simd::load<F4>(bound + i + 12) +
                          k[2].coef * simd::load<F4>(bound + i + 19) + k[3].coef * simd::load<F4>(bound + i + 24);
        simd::store(bank_.fitTarget + i, target);
    }
    for (int i = vectorNotes; i < NoteCount; ++i) {
        const FitEquation& eq = fitEquation_[static_cast<std::size_t>(harmonicsInside(i))];
        float target = 0;
        for (int t = 0; t < eq.targetCount; ++t) {
            const FitTerm& term = eq.target[static_cast<std::size_t>(t)];
            const float product = term.coef * bound[i + term.offset];
            target = t == 0 ? product : target + product;
        }
        bank_.fitTarget[i] = target;
    }
}

namespace {

constexpr int Groups = NoteCount / Group;
constexpr int FullModelGroups = FullModelNotes / Group;
// A sweep may start on a group once the sweep before it has passed six
// groups further up (its +24 neighbours) and left it seven behind, so that
// it never overwrites a value the sweep before still reads.
constexpr int SweepLag = 7;

// One note's update, four notes at once:
//   v = fitTarget - C(i, d1) e(i + d1) - C(i, d2) e(i + d2) - ...
//   e(i) = v < 0 ? 0 : v > energyBound ? energyBound : v
// over the offsets of FitOffset in order. `Masked` drops the terms a note
// does not have (its class lacks them or the neighbour lies outside the
// bank); without it, a neighbour below note 0 reads the zero margin, which
// subtracts exactly +0 like a missing term. The neighbours 5 and 7 below
// come from the two groups just written, read whole and recombined, which
// the processor forwards from its store queue without waiting.
template <bool Masked>
REVIV_INLINE void sweepGroup(FilterBank& b, float* energy, int i) {
    const F4 below2 = simd::load<F4>(energy + i - 8);
    const F4 below1 = simd::load<F4>(energy + i - 4);
    F4 neighbours[FitCouplings];
    neighbours[0] = simd::load<F4>(energy + i - 24);
    neighbours[1] = simd::load<F4>(energy + i - 19);
    neighbours[2] = simd::load<F4>(energy + i - 12);
    neighbours[3] = __builtin_shufflevector(below2, below1, 1, 2, 3, 4);  // i - 7 ..
    neighbours[4] = __builtin_shufflevector(below2, below1, 3, 4, 5, 6);  // i - 5 ..
    neighbours[5] = simd::load<F4>(energy + i + 5);
    neighbours[6] = simd::load<F4>(energy + i + 7);
    neighbours[7] = simd::load<F4>(energy + i + 12);
    neighbours[8] = simd::load<F4>(energy + i + 19);
    neighbours[9] = simd::load<F4>(energy + i + 24);
    F4 v = simd::load<F4>(b.fitTarget + i);
#pragma GCC unroll 10
    for (int t = 0; t < FitCouplings; ++t) {
        F4 term = simd::load<F4>(b.coupling[t] + i) * neighbours[t];
        if constexpr (Masked) term = simd::keep(simd::load<I4>(b.couplingUsed[t] + i), term);
        v = v - term;
    }
    const F4 bound = simd::load<F4>(b.energyBound + i);
    const F4 zero{};
    const F4 clamped = simd::select(v > bound, bound, v);
    simd::store(energy + i, simd::select(v < zero, zero, clamped));
}

}  // namespace

// Projected Gauss-Seidel; lower notes already carry this sweep's values.
// The sweeps run staggered, SweepLag groups apart, so that up to four
// independent groups are in flight; each group still sees exactly the
// values the sweeps one after another would give it.
void NoteDetector::sweepFit() {
    float* energy = bank_.energy();
    const int unmaskedGroups = fullModel_ ? FullModelGroups : 0;
    constexpr int lastStep = Groups - 1 + SweepLag * (FitSweeps - 1);
    for (int step = 0; step <= lastStep; ++step) {
        const int firstSweep = step < Groups ? 0 : (step - Groups) / SweepLag + 1;
        const int lastSweep = std::min(FitSweeps - 1, step / SweepLag);
        for (int sweep = lastSweep; sweep >= firstSweep; --sweep) {
            const int group = step - SweepLag * sweep;
            if (group < unmaskedGroups) {
                sweepGroup<false>(bank_, energy, group * Group);
            } else {
                sweepGroup<true>(bank_, energy, group * Group);
            }
        }
    }
}

// The coupling of every note to every offset, from the class equations.
void NoteDetector::takeFitCouplings() {
    for (int t = 0; t < FitCouplings; ++t) {
        for (int i = 0; i < BankWidth; ++i) {
            bank_.coupling[t][i] = 0;
            bank_.couplingUsed[t][i] = 0;
        }
    }
    for (int i = 0; i < NoteCount; ++i) {
        const FitEquation& eq = fitEquation_[static_cast<std::size_t>(harmonicsInside(i))];
        for (int c = 0; c < eq.couplingCount; ++c) {
            const FitTerm& term = eq.coupling[static_cast<std::size_t>(c)];
            int t = 0;
            while (FitOffset[t] != term.offset) ++t;
            bank_.coupling[t][i] = term.coef;
            const int j = i + term.offset;
            bank_.couplingUsed[t][i] = j >= 0 && j < NoteCount ? ~uint32_t{0} : 0;
        }
    }
    // Until the model is computed the equations are empty.
    const FitEquation& full = fitEquation_[3];
    fullModel_ = full.targetCount == 4 && full.couplingCount == FitCouplings;
}

}  // namespace reviv
