// The per-sample analysis: every filter correlates the sample with its block
// table; every 11 samples the resonators advance, every 110 samples the
// harmonic fit and the note decision run. The samples are taken in runs that
// end at a block boundary, so the correlation keeps its sums in registers
// for the whole run; each sum still gets its samples one by one, in order.
#include <algorithm>
#include <cmath>

#include "BankKernels.h"
#include "engine/NoteDetector.h"

namespace reviv {

void NoteDetector::processSamplesUnlocked(const float* samples, std::size_t count) {
    if (recordsHandedOut_) takeRecords();
    while (count > 0) {
        // Blocks and decision steps stay aligned (110 = 10 x 11), so a run
        // that does not end its block cannot end a decision step either.
        const int run = static_cast<int>(std::min<std::size_t>(count, static_cast<std::size_t>(blockCountdown_)));
        kernels_->correlate(bank_, samples, run, BlockLength - blockCountdown_);
        sumsPublished_ = false;
        samples += run;
        count -= static_cast<std::size_t>(run);
        sampleClock_ += static_cast<uint32_t>(run);
        blockCountdown_ -= run;
        decisionCountdown_ -= run;
        if (blockCountdown_ != 0) {
            if (recordLink_.recording != 0) recordLink_.recordClock += static_cast<uint32_t>(run);
            continue;
        }

        const bool quick = settings_.lowLatency != 0;
        kernels_->advanceResonators(bank_, quick ? quickPowerDecay : powerDecay);
        amplitudesStale_ = true;
        blockPublished_ = false;
        blockCountdown_ = BlockLength;
        // The clock of the run's last sample advances after its decision
        // step, so that the step's events carry the clock before it.
        if (recordLink_.recording != 0) recordLink_.recordClock += static_cast<uint32_t>(run - 1);
        if (quick) {
            if (settings_.automatic != 0) followSteadyPower();
            // Quick steps fall on every other block, in step with the ordinary
            // ones; they fit roughly.
            if (decisionCountdown_ % QuickDecision::QuickStep == 0) {
                fitHarmonicsUnlocked(true);
                publishFit();
                // The automatic analysis's onset tracker keeps the energies of
                // the ordinary steps as the ordinary decision has them, each
                // note with its harmonics' power: a low note's own filter is
                // too slow to show a new stroke.
                if (decisionCountdown_ == 0 && settings_.automatic != 0) {
                    onsets_.record(bank_.energy(), steadyPower_.data());
                }
                decideQuicklyUnlocked(decisionCountdown_ == 0);
            }
            if (decisionCountdown_ == 0) decisionCountdown_ = DecisionPeriod;
        } else if (decisionCountdown_ == 0) {
            fitHarmonicsUnlocked();
            publishFit();
            onsets_.record(bank_.energy(), bank_.power);
            decideNotesUnlocked();
            decisionCountdown_ = DecisionPeriod;
        }
        if (recordLink_.recording != 0) ++recordLink_.recordClock;
        applyProposedTune();
    }
    publishSamples();
}

// Auto Tune applies its own proposal between two samples, before the listener
// hears of it, instead of leaving the tune change to the window. The window
// then only moves its slider and finds the position already in force, and a
// file conversion gives the same notes however busy the window is.
void NoteDetector::applyProposedTune() {
    if (!tuneProposed_) return;
    tuneProposed_ = false;
    const int target = autoTuneTarget_;
    setTunePositionUnlocked(target);
    if (listener_ != nullptr) {
        beforeListener();
        listener_->autoTuneProposed(target);
        afterListener();
    }
}

// --- Records and working arrays ---

void NoteDetector::publishSamples() {
    if (!sumsPublished_) {
        // Right after a block update the sums are 0; the records may hold
        // those zeros already.
        const bool blockStart = blockCountdown_ == BlockLength;
        if (!(blockStart && recordSumsZero_)) {
            for (int i = 0; i < NoteCount; ++i) {
                notes_[static_cast<std::size_t>(i)].accRe = bank_.accRe[i];
                notes_[static_cast<std::size_t>(i)].accIm = bank_.accIm[i];
            }
        }
        recordSumsZero_ = blockStart;
        sumsPublished_ = true;
    }
    if (!blockPublished_) {
        refreshAmplitudes();
        for (int i = 0; i < NoteCount; ++i) {
            NoteFilter& n = notes_[static_cast<std::size_t>(i)];
            n.state0 = bank_.state0[i];
            n.state1 = bank_.state1[i];
            n.power = bank_.power[i];
            n.amplitude = bank_.amplitude[i];
        }
        blockPublished_ = true;
    }
}

// The amplitudes follow the powers; they are taken when someone needs them
// rather than at every block.
void NoteDetector::refreshAmplitudes() {
    if (!amplitudesStale_) return;
    kernels_->amplitudes(bank_);
    amplitudesStale_ = false;
}

void NoteDetector::publishFit() {
    const float* energy = bank_.energy();
    for (int i = 0; i < NoteCount; ++i) {
        NoteFilter& n = notes_[static_cast<std::size_t>(i)];
        n.energyBound = bank_.energyBound[i];
        n.fitTarget = bank_.fitTarget[i];
        n.energy = energy[i];
    }
}

void NoteDetector::takeRecords() {
    for (int i = 0; i < NoteCount; ++i) {
        const NoteFilter& n = notes_[static_cast<std::size_t>(i)];
        bank_.accRe[i] = n.accRe;
        bank_.accIm[i] = n.accIm;
        bank_.state0[i] = n.state0;
        bank_.state1[i] = n.state1;
        bank_.power[i] = n.power;
        bank_.amplitude[i] = n.amplitude;
    }
    amplitudesStale_ = false;
    takeCoefficients();
    recordsHandedOut_ = false;
    recordSumsZero_ = false;
}

void NoteDetector::takeCoefficients() {
    for (int i = 0; i < NoteCount; ++i) {
        const NoteFilter& n = notes_[static_cast<std::size_t>(i)];
        for (int p = 0; p < BlockLength; ++p) {
            const BlockWeight w = n.blockTable[static_cast<std::size_t>(BlockLength - 1 - p)];
            bank_.weightRe[p][i] = w.re;
            bank_.weightIm[p][i] = w.im;
        }
        bank_.stateCoef00[i] = n.stateCoef00;
        bank_.stateCoef01[i] = n.stateCoef01;
        bank_.stateCoef10[i] = n.stateCoef10;
        bank_.stateCoef11[i] = n.stateCoef11;
        bank_.inputCoef00[i] = n.inputCoef00;
        bank_.inputCoef01[i] = n.inputCoef01;
        bank_.inputCoef10[i] = n.inputCoef10;
        bank_.inputCoef11[i] = n.inputCoef11;
    }
}

void NoteDetector::beforeListener() { publishSamples(); }

void NoteDetector::afterListener() {
    if (recordsHandedOut_) takeRecords();
}

const char* NoteDetector::kernelName() const { return kernels_->name; }

}  // namespace reviv
