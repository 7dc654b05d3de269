#pragma once
// The low-latency mode's note decision, every quick step (QuickStep engine
// samples, a fifth of the ordinary decision step). Two kinds of peak count:
// the ordinary sharp peak above the gate, and a loose one whose neighbours
// may be PeakFactorScale times as strong, as they are while a sound rises
// and its filters are not yet sharp. The loudest loosely peaking note whose
// energy is at least twice its lowest of the last 80 ms (an onset; low notes
// take that long to stand out) starts after OnSteps loose peaks in a row
// (about 6 ms instead of 20 to 30); any other
// note needs SlowOnSteps sharp peaks in a row, as long as the ordinary
// decision waits, so that overtones and noise do not start notes. A note
// ends after OffSteps quick steps without a peak of either kind, again as
// long as the ordinary decision waits, so that a short dip splits no note.
// Fixed size, no allocation; the detector calls it under its lock.
#include <array>
#include <cstdint>

#include "engine/NoteFilter.h"

namespace reviv {

class QuickDecision {
public:
    static constexpr int QuickStep = 2 * BlockLength;  // 22 samples, 2 ms
    static constexpr int OnSteps = 3;
    static constexpr int SlowOnSteps = 15;  // 30 ms
    static constexpr int OffSteps = 15;     // 30 ms
    static constexpr int RiseSteps = 40;    // 80 ms
    static constexpr float RiseRatio = 2;
    static constexpr float PeakFactorScale = 2;
    // A rising note an octave or a twelfth below holds an onset start back
    // when its own power is at least this share of the note's.
    static constexpr float HarmonicGuardShare = 0.05f;
    // Sweeps of the harmonic fit at every quick step (the ordinary decision
    // takes ten): four come close to the full fit, and the fit is the larger
    // part of a quick step's work.
    static constexpr int RoughFitSweeps = 4;

    QuickDecision() { clear(); }
    void clear();
    // The quick step that just ran, as arrays over the notes: energies,
    // squared equalizer gains, sharp and loose peak flags (non-zero: a peak).
    void record(const float* energy, const float* gainSq, const int32_t* sharp, const int32_t* loose) {
        record(energy, energy, gainSq, sharp, loose);
    }
    // The same, the onset's rise read on `rise` instead of the energies (the
    // automatic analysis: each note's own filter power, which a harmonic
    // joined to a note's energy cannot raise). A low note's filter rises
    // later than its 2nd and 3rd harmonics' ones: a note whose octave or
    // twelfth below rises with it may be that note's harmonic and is not
    // started at the onset (the slow confirmation, or the low note, follows).
    void record(const float* energy, const float* rise, const float* gainSq, const int32_t* sharp,
                const int32_t* loose);
    // Confirmed at the last quick step, quickly at an onset or slowly.
    bool confirmedOn(int i) const { return confirmed_[static_cast<std::size_t>(i)] != 0; }
    // Missed OffSteps quick steps in a row.
    bool confirmedOff(int i) const { return misses_[static_cast<std::size_t>(i)] >= OffSteps; }
    // Peaked at one of the last OnSteps quick steps: still the note it was.
    bool recentlyPeaking(int i) const { return misses_[static_cast<std::size_t>(i)] < OnSteps; }

private:
    // What the rise is read on at the last RiseSteps + 1 quick steps, a ring.
    std::array<std::array<float, NoteCount>, RiseSteps + 1> energy_{};
    int newest_ = 0;
    std::array<int32_t, NoteCount> sharpHits_{};  // sharp peaks in a row, up to SlowOnSteps
    std::array<int32_t, NoteCount> looseHits_{};  // loose peaks in a row, up to OnSteps
    std::array<int32_t, NoteCount> misses_{};     // steps in a row with neither, up to OffSteps
    std::array<int32_t, NoteCount> confirmed_{};
};

}  // namespace reviv
