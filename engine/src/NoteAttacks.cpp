// The automatic analysis hears strokes, not only pitches: a key struck again,
// a re-tongued or re-bowed note, a repeated syllable start a new note on the
// pitch that is sounding, while a swell, vibrato or tremolo stays one note
// (OnsetTracker::struckAgain tells them apart).
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/NoteDetector.h"

namespace reviv {

// A resonator with damping `bandwidth` x omega per sample settles its power
// with the time constant 1 / (2 bandwidth omega); the rise of a stroke shows
// within that time plus a step of the power's own smoothing.
void NoteDetector::computeAttackWindows() {
    for (int i = 0; i < NoteCount; ++i) {
        const double omega = 2 * std::numbers::pi * noteFrequency(i, 0) / EngineSampleRate;
        const double settle = 1 / (2 * settings_.bandwidth * omega);
        const int steps = 1 + static_cast<int>(std::ceil(settle / DecisionPeriod));
        attackWindows_[static_cast<std::size_t>(i)] = std::clamp(steps, 3, 8);
    }
}

// The powers the test reads must not span a move of the filters onto the
// performance's tuning, which makes them jump.
bool NoteDetector::filtersMovedWithin(int steps) const {
    return static_cast<int32_t>(sampleClock_ - tuneSettledAt_) < steps * DecisionPeriod;
}

bool NoteDetector::struckOnStart(int i) const {
    // The three steps that confirmed the note lie in its window too.
    const int window = attackWindow(i) + 3;
    return !filtersMovedWithin(window + OnsetTracker::DipLookback) && onsets_.struckAgain(i, window, false);
}

void NoteDetector::strikeAgain(bool quick) {
    for (int i = 1; i < NoteCount - 1; ++i) {
        if (rec(i).detectedOn == 0) continue;
        const bool peaking = quick ? quick_.recentlyPeaking(i) : rec(i).peakNow != 0;
        if (!peaking) continue;
        const int window = attackWindow(i);
        if (filtersMovedWithin(window + OnsetTracker::DipLookback)) continue;
        const std::optional<uint32_t> lag = onsets_.struckAgain(i, window);
        if (!lag) continue;
        // The old sound ends where the new stroke's rise began.
        const uint32_t at = *lag + sinceOrdinaryStep_;
        sendOff(i, at);
        sendOn(i, at, true);
    }
}

}  // namespace reviv
