// The automatic analysis's note decision: it follows how many voices sound
// instead of asking. Every note that peaks long enough may start, as in
// Polyphony, but a note beside others must stand as a voice of its own: its
// filter has at least VoiceShare of the loudest note's power (its own, not
// the harmonics a low note takes), and its tone begins
// with a rise of its own (EntryRise within its rise window and the steps
// that confirmed it) rather than appearing inside a sound that was already
// there: an overtone the sieve left, a formant, a neighbour's leakage, a
// chorus's beating. One voice alone is a clean line; a chord gives its notes.
#include <algorithm>
#include <array>

#include "engine/NoteDetector.h"

namespace reviv {

namespace {

constexpr float VoiceShare = 0.15f;
constexpr float EntryRise = 3.0f;

}  // namespace

bool NoteDetector::admitVoice(int i, bool othersSound, float loudest) const {
    if (bank_.power[i] < VoiceShare * loudest) return false;
    return !othersSound || onsets_.roseWithin(i, attackWindow(i) + 3, EntryRise);
}

void NoteDetector::switchVoices() {
    bool sounding = false;
    float loudest = 0;
    std::array<int, NoteCount> starting;  // notes with three peaks in a row that do not sound
    int startingCount = 0;
    for (int i = 1; i < NoteCount - 1; ++i) {
        const NoteFilter& n = rec(i);
        // Most notes neither sound nor peak.
        if ((n.detectedOn | n.peakOld | n.peakPrev | n.peakNow) == 0) continue;
        if (n.detectedOn != 0) {
            if ((n.peakOld | n.peakPrev | n.peakNow) == 0) {
                switchOff(i);
                continue;
            }
            sounding = true;
        } else if (n.peakOld != 0 && n.peakPrev != 0 && n.peakNow != 0) {
            starting[static_cast<std::size_t>(startingCount++)] = i;
        } else {
            continue;
        }
        loudest = std::max(loudest, bank_.power[i]);
    }
    for (int k = 0; k < startingCount; ++k) {
        const int i = starting[static_cast<std::size_t>(k)];
        if (admitVoice(i, sounding, loudest)) switchOn(i);
    }
}

// The same at the quick steps: a note that no longer peaks while another
// starts ends at once, as in the low-latency Polyphony. A voice beside
// others waits for the ordinary step that shows its rise.
void NoteDetector::switchVoicesQuick() {
    bool starts = false;
    for (int i = 1; i < NoteCount - 1; ++i)
        if (rec(i).detectedOn == 0 && quick_.confirmedOn(i)) starts = true;
    bool sounding = false;
    float loudest = 0;
    for (int i = 1; i < NoteCount - 1; ++i) {
        const NoteFilter& n = rec(i);
        if (n.detectedOn != 0 && (quick_.confirmedOff(i) || (starts && !quick_.recentlyPeaking(i)))) {
            switchOff(i);
            continue;
        }
        if (n.detectedOn != 0) sounding = true;
        if (n.detectedOn != 0 || quick_.confirmedOn(i)) loudest = std::max(loudest, bank_.power[i]);
    }
    if (!starts) return;
    for (int i = 1; i < NoteCount - 1; ++i) {
        if (rec(i).detectedOn == 0 && quick_.confirmedOn(i) && admitVoice(i, sounding, loudest)) switchOn(i);
    }
}

}  // namespace reviv
