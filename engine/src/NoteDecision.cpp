// The note decision: a note qualifies at a step when its energy is a sharp
// local maximum across the semitones and its equalized level passes the gate;
// three qualifying steps in a row switch it on, three without switch it off.
#include <bit>
#include <cmath>
#include <optional>

#include "VectorOps.h"
#include "engine/NoteDetector.h"

namespace reviv {

void NoteDetector::decideNotesUnlocked() {
    findPeaks();
    addLevelsToSlots();
    if (settings_.autoTune != 0) trackTuning();
    if (recordLink_.autoRecordArmed != 0) startArmedRecording();
    if (settings_.automatic != 0) {
        switchVoices();
    } else if (settings_.singleVoice != 0) {
        switchSingleVoice();
    } else {
        switchPolyphony();
    }
    if (settings_.automatic != 0) strikeAgain(false);
    if (settings_.output.pitchBend != 0) followPitch();
    if (settings_.automatic != 0) followTuning();
}

// Notes 0 and 87 never qualify: they lack a neighbour on one side.
// Per note i = 1..86, in order:
//   peakOld = peakPrev; peakPrev = peakNow
//   rising(i + 1) = energy(i + 1) > energy(i)          (rising(1) set first)
//   sharp = rising(i) && !rising(i + 1) && energy(i - 1) + energy(i + 1) < peakFactor * energy(i)
//   if sharp: level = energy(i) * equalizerGainSq; peakNow = level > gateLevelSq
//   else:     peakNow = 0 (level kept)
// Nothing here depends on an earlier note's result, so the tests run four
// notes at a time and the records are written without branches: on noisy
// spectra the peaks come at random.
void NoteDetector::findPeaks() {
    using F4 = simd::Lanes<4>::F;
    using I4 = simd::Lanes<4>::I;
    // The low-latency decision's loose peaks: neighbours up to twice as
    // strong, as while a sound rises its note's filters are not yet sharp.
    const float looseFactor = QuickDecision::PeakFactorScale * peakFactor_;
    alignas(16) int32_t loose[BankWidth];
    // Zeros above the last note: the last group reads one note beyond it.
    alignas(16) float energy[BankWidth + 4];
    alignas(16) float gainSq[BankWidth];
    for (int i = 0; i < NoteCount; ++i) {
        energy[i] = rec(i).energy;
        gainSq[i] = rec(i).equalizerGainSq;
    }
    for (int i = NoteCount; i < BankWidth + 4; ++i) energy[i] = 0;
    for (int i = NoteCount; i < BankWidth; ++i) gainSq[i] = 0;
    alignas(16) int32_t rising[BankWidth];
    alignas(16) int32_t sharp[BankWidth];
    alignas(16) int32_t peak[BankWidth];
    alignas(16) float level[BankWidth];
    for (int i = 1; i < NoteCount; i += 4) {
        const F4 below = simd::load<F4>(energy + i - 1);
        const F4 here = simd::load<F4>(energy + i);
        const F4 above = simd::load<F4>(energy + i + 1);
        const I4 risingHere = here > below;
        const I4 risingAbove = above > here;
        const I4 isSharp = risingHere & ~risingAbove & (below + above < peakFactor_ * here);
        const I4 isLoose = risingHere & ~risingAbove & (below + above < looseFactor * here);
        const F4 lvl = here * simd::load<F4>(gainSq + i);
        simd::store(rising + i, risingHere);
        simd::store(sharp + i, isSharp);
        simd::store(peak + i, isSharp & (lvl > gateLevelSq_));
        simd::store(level + i, lvl);
        simd::store(loose + i, isLoose & (lvl > gateLevelSq_));
    }
    // Notes 0 and 87 never peak.
    peak[0] = loose[0] = peak[NoteCount - 1] = loose[NoteCount - 1] = 0;
    // The automatic analysis joins harmonics into their fundamental's energy:
    // a note left sounding below a new one would rise with the new note's
    // power. Its onset is read on its own filter.
    if (settings_.lowLatency != 0) quick_.record(energy, settings_.automatic != 0 ? bank_.power : energy, gainSq, peak, loose);
    // One pass over the records.
    rec(NoteCount - 1).rising = rising[NoteCount - 1] & 1;
    for (int i = 1; i < NoteCount - 1; ++i) {
        NoteFilter& n = rec(i);
        n.rising = rising[i] & 1;
        n.peakOld = n.peakPrev;
        n.peakPrev = n.peakNow;
        n.peakNow = peak[i] & 1;
        const uint32_t keep = static_cast<uint32_t>(sharp[i]);
        const uint32_t bitsNew = std::bit_cast<uint32_t>(level[i]);
        const uint32_t bitsOld = std::bit_cast<uint32_t>(n.level);
        n.level = std::bit_cast<float>((keep & bitsNew) | (~keep & bitsOld));
    }
}

void NoteDetector::addLevelsToSlots() {
    NoteSlot* slots = recordLink_.slots;
    if (slots == nullptr) return;
    for (int i = 0; i < NoteCount; ++i) {
        NoteSlot& slot = slots[i];
        if (slot.state != SlotState::Sounding) continue;
        slot.levelSum = slot.levelSum + rec(i).level;
        slot.levelCount = slot.levelCount + 1;
    }
}

// The energies beside every qualifying peak, smoothed over 200 ms, show on
// which side of the filters the notes lie; the tune moves towards the louder side.
void NoteDetector::trackTuning() {
    float low = 0;
    float mid = 0;
    float high = 0;
    for (int i = 1; i < NoteCount - 1; ++i) {
        if (rec(i).peakNow == 0) continue;
        low = low + rec(i - 1).energy;
        mid = mid + rec(i).energy;
        high = high + rec(i + 1).energy;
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

std::optional<int> NoteDetector::tuneTargetFor(int tunePos, float dev) {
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

void NoteDetector::startArmedRecording() {
    for (int i = 1; i < NoteCount - 1; ++i) {
        const NoteFilter& n = rec(i);
        if (n.detectedOn == 0 && n.peakOld != 0 && n.peakPrev != 0 && n.peakNow != 0) {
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
}

void NoteDetector::switchOn(int i) {
    const NoteFilter& n = rec(i);
    const uint32_t lag = sinceOrdinaryStep_ == 0 ? onsets_.onsetLag(i)
                                                 : onsets_.onsetLagBetween(i, n.energy) + sinceOrdinaryStep_;
    // The automatic analysis tells a sound begun anew from a note that
    // flickered off and on.
    const bool attack = settings_.automatic != 0 && struckOnStart(i);
    sendOn(i, lag, attack);
}

void NoteDetector::sendOn(int i, uint32_t lag, bool attack) {
    NoteFilter& n = rec(i);
    n.detectedOn = 1;
    onsets_.markStart(i);
    if (listener_ != nullptr) {
        beforeListener();
        listener_->noteOn(eventOf(i, lag, attack));
        afterListener();
    }
}

void NoteDetector::switchOff(int i) { sendOff(i, onsets_.offsetLag(i) + sinceOrdinaryStep_); }

void NoteDetector::sendOff(int i, uint32_t lag) {
    NoteFilter& n = rec(i);
    n.detectedOn = 0;
    if (listener_ != nullptr) {
        beforeListener();
        listener_->noteOff(eventOf(i, lag, false));
        afterListener();
    }
}

NoteEvent NoteDetector::eventOf(int i, uint32_t lag, bool attack) const {
    NoteEvent e;
    e.note = i;
    e.clock = sampleClock_;
    e.lag = lag;
    e.level = notes_[static_cast<std::size_t>(i)].level;
    e.attack = attack;
    return e;
}

// A sounding note with three steps without a peak goes off, a silent note
// with three peaks in a row goes on. Most notes do neither, and the test for
// that has no branch that depends on the peaks.
void NoteDetector::switchPolyphony() {
    for (int i = 1; i < NoteCount - 1; ++i) {
        const NoteFilter& n = rec(i);
        const bool old = n.peakOld != 0;
        const bool prev = n.peakPrev != 0;
        const bool now = n.peakNow != 0;
        const bool on = n.detectedOn != 0;
        const bool goesOff = on & !(old | prev | now);
        const bool goesOn = !on & old & prev & now;
        if (!(goesOff | goesOn)) continue;
        if (goesOff) {
            switchOff(i);
        } else {
            switchOn(i);
        }
    }
}

// The lowest note that is sounding and still peaking, or the lowest new note
// with three peaks, ends the scan: a new note below the sounding one takes
// over at once, one above waits until the sounding note has missed three steps.
void NoteDetector::switchSingleVoice() {
    for (int i = 1; i < NoteCount - 1; ++i) {
        const NoteFilter& n = rec(i);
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

}  // namespace reviv
