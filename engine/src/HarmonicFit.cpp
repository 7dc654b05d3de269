// The harmonic model fit: cuts every note down to what its harmonics support,
// then resolves one energy per note by ten sweeps of projected Gauss-Seidel
// on the least-squares problem of the model, each energy kept between 0 and
// its supported value.
//
// The notes 0..63 (all three harmonics inside the bank) are computed four at
// a time; every lane follows the one-note formula written out for the upper
// notes. The sweeps are in FitSweep.h.
#include "BankKernels.h"
#include "VectorOps.h"
#include "engine/NoteDetector.h"

namespace reviv {

namespace {

constexpr std::array<int, 4> HarmonicOffset{0, 12, 19, 24};
constexpr int Group = 4;
constexpr int FullModelNotes = 64;  // notes 0..63 have all three harmonics in the bank

using F4 = simd::Lanes<Group>::F;
using I4 = simd::Lanes<Group>::I;

}  // namespace

void NoteDetector::fitHarmonicsUnlocked(bool rough) {
    if (settings_.automatic != 0) {
        siftHarmonics();
        return;
    }
    refreshAmplitudes();
    findSupport();
    computeFitTargets();
    sweepFit(rough);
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
    // The rest class by class (notes with 3, 2, 1, 0 harmonics inside lie in
    // that order), each note's terms summed in order.
    for (int i = vectorNotes; i < NoteCount;) {
        const int harmonics = harmonicsInside(i);
        const FitEquation& eq = fitEquation_[static_cast<std::size_t>(harmonics)];
        int end = i;
        while (end < NoteCount && harmonicsInside(end) == harmonics) ++end;
        for (; i < end; ++i) {
            float target = eq.targetCount == 0 ? 0.0f : eq.target[0].coef * bound[i + eq.target[0].offset];
            for (int t = 1; t < eq.targetCount; ++t) {
                const FitTerm& term = eq.target[static_cast<std::size_t>(t)];
                target = target + term.coef * bound[i + term.offset];
            }
            bank_.fitTarget[i] = target;
        }
    }
}

// Projected Gauss-Seidel (FitSweep.h), in the processor's widest encoding;
// a rough fit stops after its first sweeps.
void NoteDetector::sweepFit(bool rough) {
    if (rough) {
        kernels_->sweepFitFew(bank_, fullModel_, QuickDecision::RoughFitSweeps);
    } else {
        kernels_->sweepFit(bank_, fullModel_);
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
