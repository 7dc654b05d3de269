// The low-latency decision: the fit (cut to its first sweeps) and the peak
// tests run every quick step (22 samples) instead of every 110; a note starts after three qualifying
// quick steps and ends after 30 ms without. A note that has stopped peaking
// while another one starts was the wrong guess or the previous note of a
// legato line: it ends at once, so a correction costs one short note-off/on.
// The recorder's loudness and Auto Tune keep the ordinary step's pace.
#include <algorithm>

#include "engine/NoteDetector.h"

namespace reviv {

void NoteDetector::lowLatencyChanged() {
    quick_.clear();
    sinceOrdinaryStep_ = 0;
    // Switched on, the bank's power is still the ordinary one.
    std::copy(bank_.power, bank_.power + BankWidth, steadyPower_.begin());
}

// The ordinary smoothing of the block's new states; the quick inputs are
// scaled for the 4 ms smoothing, so their squares are scaled back.
void NoteDetector::followSteadyPower() {
    static const float scale = (1 - powerDecay) / (1 - quickPowerDecay);
    for (int i = 0; i < BankWidth; ++i) {
        const float s0 = bank_.state0[i];
        const float s1 = bank_.state1[i];
        steadyPower_[static_cast<std::size_t>(i)] =
            powerDecay * steadyPower_[static_cast<std::size_t>(i)] + scale * (s0 * s0 + s1 * s1);
    }
}

void NoteDetector::decideQuicklyUnlocked(bool ordinaryStep) {
    // Where a sound began is still found on the ordinary steps' energies
    // (finer ones wobble); an event between them adds the samples since.
    if (ordinaryStep && settings_.automatic == 0) onsets_.record(notes_);
    sinceOrdinaryStep_ = ordinaryStep ? 0 : static_cast<uint32_t>(DecisionPeriod - decisionCountdown_);
    findPeaks();  // also records the quick step's peaks in quick_
    if (ordinaryStep) {
        addLevelsToSlots();
        if (settings_.autoTune != 0) trackTuning();
    }
    if (recordLink_.autoRecordArmed != 0) startArmedRecordingQuick();
    if (settings_.automatic != 0) {
        switchVoicesQuick();
    } else if (settings_.singleVoice != 0) {
        switchSingleVoiceQuick();
    } else {
        switchPolyphonyQuick();
    }
    // Strokes are told on the ordinary steps' energies, which the onset
    // tracker keeps.
    if (ordinaryStep && settings_.automatic != 0) strikeAgain(true);
    if (settings_.output.pitchBend != 0) followPitch();
    if (ordinaryStep && settings_.automatic != 0) followTuning();
}

void NoteDetector::startArmedRecordingQuick() {
    for (int i = 1; i < NoteCount - 1; ++i) {
        if (rec(i).detectedOn != 0 || !quick_.confirmedOn(i)) continue;
        recordLink_.autoRecordArmed = 0;
        recordLink_.recording = 1;
        if (listener_ != nullptr) {
            beforeListener();
            listener_->armedRecordingStarted();
            afterListener();
        }
        return;
    }
}

void NoteDetector::switchPolyphonyQuick() {
    bool starts = false;
    for (int i = 1; i < NoteCount - 1; ++i)
        if (rec(i).detectedOn == 0 && quick_.confirmedOn(i)) starts = true;
    for (int i = 1; i < NoteCount - 1; ++i) {
        const bool on = rec(i).detectedOn != 0;
        if (on && (quick_.confirmedOff(i) || (starts && !quick_.recentlyPeaking(i)))) {
            switchOff(i);
        }
    }
    if (!starts) return;
    for (int i = 1; i < NoteCount - 1; ++i)
        if (rec(i).detectedOn == 0 && quick_.confirmedOn(i)) switchOn(i);
}

// As in the ordinary Single Voice, the lowest note decides; a sounding note
// that no longer peaks does not hold back a new one above it.
void NoteDetector::switchSingleVoiceQuick() {
    for (int i = 1; i < NoteCount - 1; ++i) {
        if (rec(i).detectedOn != 0) {
            if (quick_.recentlyPeaking(i)) return;
            if (quick_.confirmedOff(i)) {
                switchOff(i);
                currentVoice_ = 0;
            }
        } else if (quick_.confirmedOn(i)) {
            if (currentVoice_ != 0 && rec(currentVoice_).detectedOn != 0) switchOff(currentVoice_);
            switchOn(i);
            currentVoice_ = i;
            return;
        }
    }
}

}  // namespace reviv
