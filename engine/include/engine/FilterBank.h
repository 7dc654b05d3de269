#pragma once
// The detector's working values as arrays over the notes (structure of
// arrays), laid out so that the per-sample correlation, the block update and
// the harmonic fit run on several notes at once. Every note keeps its own
// order of operations, so the results are those of the one-note formulas.
// The NoteFilter records are the public view of the same values; the
// detector copies between the two (see NoteDetector).
#include <cstdint>

#include "engine/NoteFilter.h"

namespace reviv {

// Notes padded to a multiple of the widest vector; the padding notes have
// zero weights and coefficients and are never read back.
inline constexpr int BankWidth = 96;
// Zero energies below note 0 and above note 87, so that the fit reads the
// missing neighbours of the outer notes as 0 without a test.
inline constexpr int FitMargin = 32;
// Coupling offsets of the fit, in the order every note subtracts them.
inline constexpr int FitCouplings = 10;
inline constexpr int FitOffset[FitCouplings] = {-24, -19, -12, -7, -5, 5, 7, 12, 19, 24};

struct alignas(64) FilterBank {
    // Correlation weight of the sample at position p (0..10) of a block:
    // weightRe[p][i] + i weightIm[p][i] = blockTable[10 - p] of note i.
    alignas(64) float weightRe[BlockLength][BankWidth] = {};
    alignas(64) float weightIm[BlockLength][BankWidth] = {};
    alignas(64) float accRe[BankWidth] = {};
    alignas(64) float accIm[BankWidth] = {};

    alignas(64) float state0[BankWidth] = {};
    alignas(64) float state1[BankWidth] = {};
    alignas(64) float power[BankWidth] = {};
    alignas(64) float amplitude[BankWidth] = {};
    alignas(64) float stateCoef00[BankWidth] = {};
    alignas(64) float stateCoef01[BankWidth] = {};
    alignas(64) float stateCoef10[BankWidth] = {};
    alignas(64) float stateCoef11[BankWidth] = {};
    alignas(64) float inputCoef00[BankWidth] = {};
    alignas(64) float inputCoef01[BankWidth] = {};
    alignas(64) float inputCoef10[BankWidth] = {};
    alignas(64) float inputCoef11[BankWidth] = {};

    // energyPadded[FitMargin + i] is the energy of note i.
    alignas(64) float energyPadded[FitMargin + BankWidth + FitMargin] = {};
    alignas(64) float energyBound[BankWidth] = {};
    alignas(64) float fitTarget[BankWidth] = {};
    // coupling[t][i]: C(i, FitOffset[t]); couplingUsed[t][i] is all ones where
    // note i has that term and note i + FitOffset[t] lies in the bank, else 0.
    alignas(64) float coupling[FitCouplings][BankWidth] = {};
    alignas(64) uint32_t couplingUsed[FitCouplings][BankWidth] = {};

    float* energy() { return energyPadded + FitMargin; }
    const float* energy() const { return energyPadded + FitMargin; }
};

}  // namespace reviv
