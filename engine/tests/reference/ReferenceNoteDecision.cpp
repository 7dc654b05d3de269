// The note decision: a note qualifies at a step when its energy is a sharp
// local maximum across the semitones and its equalized level passes the gate;
// three qualifying steps in a row switch it on, three without switch it off.
#include <cmath>
#include <optional>

#include "reference/ReferenceDetector.h"

namespace reviv::test {

void ReferenceDetector::decideNotesUnlocked() {
    findPeaks();
    addLevelsToSlots();
    if (settings_.autoTune != 0) trackTuning();
    if (recordLink_.autoRecordArmed != 0) startArmedRecording();
    if (settings_.singleVoice != 0) {
        switchSingleVoice();
    } else {
        switchPolyphony();
    }
}

// Notes 0 and 87 never qualify: they lack a neighbour on one side.
void ReferenceDetector::findPeaks() {
    note(1).rising = note(1).energy > note(0).energy ? 1 : 0;
    for (int i = 1; i < NoteCount - 1; ++i) {
        NoteFilter& n = note(i);
        NoteFilter& upper = note(i + 1);
        n.peakOld = n.peakPrev;
        n.peakPrev = n.peakNow;
        upper.rising = upper.energy > n.energy ? 1 : 0;
        const bool localMax = n.rising != 0 && upper.rising == 0;
        const float neighbours = note(i - 1).energy + upper.energy;
        if (localMax && neighbours < peakFactor_ * n.energy) {
            n.level = n.energy * n.equalizerGainSq;
            n.peakNow = n.level > gateLevelSq_ ? 1 : 0;
        } else {
            n.peakNow = 0;
        }
    }
}

void ReferenceDetector::addLevelsToSlots() {
    NoteSlot* slots = recordLink_.slots;
    if (slots == nullptr) return;
    for (int i = 0; i < NoteCount; ++i) {
        NoteSlot& slot = slots[i];
        if (slot.state != SlotState::Sounding) continue;
        slot.levelSum = slot.levelSum + note(i).level;
        slot.levelCount = slot.levelCount + 1;
    }
}

// The energies beside every qualifying peak, smoothed over 200 ms, show on
// which side of the filters the notes lie; the tune moves towards the louder side.
void ReferenceDetector::trackTuning() {
    float low = 0;
    float mid = 0;
    float high = 0;
    for (int i = 1; i < NoteCount - 1; ++i) {
        if (note(i).peakNow == 0) continue;
        low = low + note(i - 1).energy;
        mid = mid + note(i).energy;
        high = high + note(i + 1).energy;
    }
    if (mid == 0) return;

    // Energies beyond the float range would poison the sums for good and make
    // the target below meaningless: such a step is skipped.
    const float newLow = tuneSmoothing * autoTuneLow_ + low;
    const float newMid = tuneSmoothing * autoTuneMid_ + mid;
    const float newHigh = tuneSmoothing * autoTuneHigh_ + high;
    if (!std::isfinite(newLow) || !std::isfinite(newMid) || !std::isfinite(newHigh)) return;
    autoTuneLow_ = newLow;
    autoTuneMid_ = newMid;
    autoTuneHigh_ = newHigh;

    const float dev = std::sqrt(autoTuneHigh_ / autoTuneMid_) - std::sqrt(autoTuneLow_ / autoTuneMid_);
    const std::optional<int> target = tuneTargetFor(settings_.tunePos, dev);
    if (!target) return;
    autoTuneTarget_ = *target;
    tuneProposed_ = true;
}

std::optional<int> ReferenceDetector::tuneTargetFor(int tunePos, float dev) {
    if (!std::isfinite(dev) || std::fabs(dev) <= 0.01f) return std::nullopt;
    // Bring the target within 51..349 by whole semitones (200 positions).
    // Reduced with an exact remainder before the conversion to int, so that a
    // huge deviation neither loops for long nor overflows the conversion; one
    // beyond the float range proposes nothing.
    const float shifted = static_cast<float>(tunePos) + 100.0f * dev;
    if (!std::isfinite(shifted)) return std::nullopt;
    const double raw = std::trunc(static_cast<double>(shifted));
    double target = raw;
    if (raw <= 50) {
        double r = std::fmod(raw - 51, 200.0);
        if (r < 0) r += 200;
        target = 51 + r;
    } else if (raw >= 350) {
        target = 150 + std::fmod(raw - 150, 200.0);
    }
    return static_cast<int>(target);
}

void ReferenceDetector::startArmedRecording() {
    for (int i = 1; i < NoteCount - 1; ++i) {
        const NoteFilter& n = note(i);
        if (n.detectedOn == 0 && n.peakOld != 0 && n.peakPrev != 0 && n.peakNow != 0) {
            recordLink_.autoRecordArmed = 0;
            recordLink_.recording = 1;
            if (listener_ != nullptr) listener_->armedRecordingStarted();
            return;
        }
    }
}

void ReferenceDetector::switchOn(int i) {
    NoteFilter& n = note(i);
    n.detectedOn = 1;
    if (listener_ != nullptr) listener_->noteOn(NoteEvent{.note = i});
}

void ReferenceDetector::switchOff(int i) {
    NoteFilter& n = note(i);
    n.detectedOn = 0;
    if (listener_ != nullptr) listener_->noteOff(NoteEvent{.note = i});
}

void ReferenceDetector::switchPolyphony() {
    for (int i = 1; i < NoteCount - 1; ++i) {
        const NoteFilter& n = note(i);
        if (n.detectedOn != 0 && n.peakOld == 0 && n.peakPrev == 0 && n.peakNow == 0) {
            switchOff(i);
        } else if (n.detectedOn == 0 && n.peakOld != 0 && n.peakPrev != 0 && n.peakNow != 0) {
            switchOn(i);
        }
    }
}

// The lowest note that is sounding and still peaking, or the lowest new note
// with three peaks, ends the scan: a new note below the sounding one takes
// over at once, one above waits until the sounding note has missed three steps.
void ReferenceDetector::switchSingleVoice() {
    for (int i = 1; i < NoteCount - 1; ++i) {
        const NoteFilter& n = note(i);
        if (n.detectedOn != 0) {
            if (n.peakOld != 0 || n.peakPrev != 0 || n.peakNow != 0) return;
            switchOff(i);
            currentVoice_ = 0;
        } else if (n.peakOld != 0 && n.peakPrev != 0 && n.peakNow != 0) {
            if (currentVoice_ != 0) switchOff(currentVoice_);
            switchOn(i);
            currentVoice_ = i;
            return;
        }
    }
}

}  // namespace reviv::test
