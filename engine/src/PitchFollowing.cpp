// Pitch following: after every decision step (ordinary or quick) each
// sounding note reports where its sound lies between the semitones, read
// from the filters' powers of that step (PitchEstimate). It only reads the
// analysis, so the notes are those without it.
#include <cmath>
#include <numbers>

#include "PitchEstimate.h"
#include "engine/NoteDetector.h"

namespace reviv {

namespace {

constexpr float CentsPerTunePosition = 0.5f;  // 200 positions per semitone

}  // namespace

void NoteDetector::followPitch() {
    if (listener_ == nullptr || tuneSettling()) return;
    // The filters stand where the tune setting put them; the bend is the
    // sound's distance from the equal-tempered note.
    const float tuneCents = static_cast<float>(settings_.tunePos + automaticTuneShift() - 200) * CentsPerTunePosition;
    const double tuneSemitones = tuneCents / 100.0;
    for (int i = 1; i < NoteCount - 1; ++i) {
        const NoteFilter& n = rec(i);
        if (n.detectedOn == 0 || n.notMuted == 0) continue;
        const double nominal = 2 * std::numbers::pi * noteFrequency(i, tuneSemitones) / EngineSampleRate;
        const std::optional<float> semitones = PitchEstimate::offsetOf(bank_, i, nominal);
        if (!semitones) continue;
        beforeListener();
        listener_->notePitch(i, tuneCents + 100.0f * *semitones, sampleClock_);
        afterListener();
    }
}

void NoteDetector::followTuning() {
    tuning_.step();
    if (tuneSettling()) return;
    const double tuneSemitones = (settings_.tunePos + automaticTuneShift() - 200) * 0.005;
    for (int i = 1; i < NoteCount - 1; ++i) {
        const NoteFilter& n = rec(i);
        if (n.detectedOn == 0 || n.notMuted == 0) continue;
        const double nominal = 2 * std::numbers::pi * noteFrequency(i, tuneSemitones) / EngineSampleRate;
        if (const std::optional<float> semitones = PitchEstimate::offsetOf(bank_, i, nominal)) tuning_.add(*semitones);
    }
    if (const std::optional<double> move = tuning_.takeMove()) {
        shiftAutomaticTuneUnlocked(static_cast<int>(std::lround(*move / 0.005)));
        tuneSettledAt_ = sampleClock_ + 2 * DecisionPeriod;
    }
}

}  // namespace reviv
