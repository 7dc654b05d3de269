#pragma once
// The per-sample and per-block work on the whole filter bank, in the widest
// vector form the processor offers (chosen once, at the first use). Every
// form gives the same bits: each note's arithmetic is the one-note formula,
// in the same order, rounded to float at every step, without fused
// multiply-adds.
#include <span>
#include <string_view>

#include "engine/FilterBank.h"

namespace reviv {

struct BankKernels {
    // For each note and each of `count` samples x[s] at block positions
    // position, position + 1, ...: accRe += weightRe[p] x[s], accIm += weightIm[p] x[s].
    void (*correlate)(FilterBank& bank, const float* x, int count, int position);
    // The block update of every note: resonator states from the block's
    // correlation sums, sums back to 0, smoothed power.
    void (*advanceResonators)(FilterBank& bank, float powerDecay);
    // amplitude = sqrt(power) of every note.
    void (*amplitudes)(FilterBank& bank);
    // The ten sweeps of the harmonic fit (FitSweep.h); `fullModel` once the
    // harmonic model is computed.
    void (*sweepFit)(FilterBank& bank, bool fullModel);
    // Only `count` (1..Sweeps) of those sweeps: a rougher fit for less work.
    void (*sweepFitFew)(FilterBank& bank, bool fullModel, int count);
    const char* name;
};

// The variant detectors use when they are constructed: the widest this
// processor runs, unless chooseBankKernels picked another.
const BankKernels& bankKernels();

// Every variant this processor can run, widest first (tests and benchmarks
// compare them).
std::span<const BankKernels> availableBankKernels();

// Detectors constructed from now on use the variant called `name`; false
// (and no change) if this processor cannot run it. Not for use while other
// threads construct detectors.
bool chooseBankKernels(std::string_view name);

}  // namespace reviv
