// The per-sample analysis: every filter correlates the sample with its block
// table; every 11 samples the resonators advance, every 110 samples the
// harmonic fit and the note decision run.
#include <cmath>

#include "reference/ReferenceDetector.h"

namespace reviv::test {

void ReferenceDetector::processSampleUnlocked(float x) {
    const int k = --blockCountdown_;
    for (NoteFilter& n : notes_) {
        const BlockWeight w = n.blockTable[static_cast<std::size_t>(k)];
        n.accRe = n.accRe + w.re * x;
        n.accIm = n.accIm + w.im * x;
    }

    if (blockCountdown_ == 0) {
        for (NoteFilter& n : notes_) {
            const float s0 = n.state0;
            const float s1 = n.state1;
            n.state0 = n.stateCoef00 * s0 + n.stateCoef01 * s1 + n.inputCoef00 * n.accRe + n.inputCoef01 * n.accIm;
            n.state1 = n.stateCoef10 * s0 + n.stateCoef11 * s1 + n.inputCoef10 * n.accRe + n.inputCoef11 * n.accIm;
            n.accRe = 0;
            n.accIm = 0;
            n.power = powerDecay * n.power + n.state0 * n.state0 + n.state1 * n.state1;
            n.amplitude = std::sqrt(n.power);
        }
        blockCountdown_ = BlockLength;
    }

    if (--decisionCountdown_ == 0) {
        fitHarmonicsUnlocked();
        decideNotesUnlocked();
        decisionCountdown_ = DecisionPeriod;
    }

    // After the decision step, so that its events carry the clock of this sample.
    if (recordLink_.recording != 0) ++recordLink_.recordClock;

    applyProposedTune();
}

// Auto Tune applies its own proposal between two samples, before the listener
// hears of it, instead of leaving the tune change to the window. The window
// then only moves its slider and finds the position already in force, and a
// file conversion gives the same notes however busy the window is.
void ReferenceDetector::applyProposedTune() {
    if (!tuneProposed_) return;
    tuneProposed_ = false;
    const int target = autoTuneTarget_;
    setTunePositionUnlocked(target);
    if (listener_ != nullptr) listener_->autoTuneProposed(target);
}

}  // namespace reviv::test
