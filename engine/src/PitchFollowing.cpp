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

// Where the filters stand: the tune setting and the automatic analysis's shift.
float NoteDetector::filterTuneCents() const {
    return static_cast<float>(settings_.tunePos + automaticTuneShift() - 200) * CentsPerTunePosition;
}

std::optional<float> NoteDetector::soundingOffset(int i, float tuneCents) const {
    const NoteFilter& n = notes_[static_cast<std::size_t>(i)];
    if (n.detectedOn == 0) return std::nullopt;
    const double nominal = 2 * std::numbers::pi * noteFrequency(i, tuneCents / 100.0) / EngineSampleRate;
    return PitchEstimate::offsetOf(bank_, i, nominal);
}

void NoteDetector::followPitch() {
    if (listener_ == nullptr || tuneSettling()) return;
    // The bend is the sound's distance from the equal-tempered note.
    const float tuneCents = filterTuneCents();
    for (int i = 1; i < NoteCount - 1; ++i) {
        const std::optional<float> semitones = soundingOffset(i, tuneCents);
        if (!semitones) continue;
        NoteEvent e = eventOf(i, 0, false);
        e.cents = tuneCents + 100.0f * *semitones;
        beforeListener();
        listener_->notePitch(e);
        afterListener();
    }
}

void NoteDetector::followTuning() {
    tuning_.step();
    if (tuneSettling()) return;
    const float tuneCents = filterTuneCents();
    for (int i = 1; i < NoteCount - 1; ++i) {
        if (const std::optional<float> semitones = soundingOffset(i, tuneCents)) tuning_.add(*semitones);
    }
    if (const std::optional<double> move = tuning_.takeMove()) {
        shiftAutomaticTuneUnlocked(static_cast<int>(std::lround(*move * 100 / CentsPerTunePosition)));
        tuneSettledAt_ = sampleClock_ + 2 * DecisionPeriod;
    }
}

}  // namespace reviv
