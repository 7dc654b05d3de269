// Life cycle of the detector and the changes that only the fast detector
// knows: its working arrays, the low-latency decision and the output controls.
#include "engine/NoteDetector.h"

#include <cmath>

#include "BankKernels.h"

namespace reviv {

const float NoteDetector::quickPowerDecay = static_cast<float>(std::exp(-11 / (11025 * 0.004)));

NoteDetector::NoteDetector() : kernels_(&bankKernels()) {
    {
        std::lock_guard lock(mutex_);
        takeCoefficients();
        computeAttackWindows();
    }
    resetFilters();
    std::lock_guard lock(mutex_);
    takeFitCouplings();
}

void NoteDetector::filtersReset() {
    onsets_.clear();
    steadyPower_.fill(0);
    for (int i = 0; i < NoteCount; ++i) bank_.energy()[i] = 0;
    quick_.clear();
    takeRecords();
}

void NoteDetector::restartCycle() {
    std::lock_guard lock(mutex_);
    resetFiltersUnlocked();
    // A file's notes depend on the file alone: its tuning is found anew.
    tuning_.clear();
    clearAutomaticTuneUnlocked();
    tuneSettledAt_ = sampleClock_;
    blockCountdown_ = BlockLength;
    decisionCountdown_ = DecisionPeriod;
}

void NoteDetector::setInstrument(int program) {
    std::lock_guard lock(mutex_);
    settings_.output.instrument = program;
}

void NoteDetector::setLowLatency(bool on) {
    std::lock_guard lock(mutex_);
    setLowLatencyUnlocked(on);
}

void NoteDetector::setPitchBend(bool on) {
    std::lock_guard lock(mutex_);
    setPitchBendHeld(on);
}

void NoteDetector::setPitchBendRange(int semitones) {
    std::lock_guard lock(mutex_);
    setPitchBendRangeHeld(semitones);
}

void NoteDetector::processSample(float x) {
    std::lock_guard lock(mutex_);
    processSamplesUnlocked(&x, 1);
}

void NoteDetector::processSamples(const float* samples, std::size_t count) {
    std::lock_guard lock(mutex_);
    processSamplesUnlocked(samples, count);
}

// From the amplitudes and powers in the records.
void NoteDetector::fitHarmonics() {
    std::lock_guard lock(mutex_);
    takeRecords();
    fitHarmonicsUnlocked();
    publishFit();
}

void NoteDetector::decideNotes() {
    std::lock_guard lock(mutex_);
    onsets_.record(notes_);
    decideNotesUnlocked();
    applyProposedTune();
}

}  // namespace reviv
