#pragma once
// Where the sound of a note began or ended, estimated when the note decision
// switches it. The decision comes two to three steps after the note's energy
// passes the peak tests, and its filter takes time to rise before that, more
// for low notes and narrow filters; this tracker keeps every note's energy of
// the last HistorySteps decision steps and walks back from the switch to
// where the energy began to rise (on) or to fall (off).
// Fixed size, no allocation; the detector calls it under its lock.
#include <array>
#include <cstdint>

#include "engine/NoteFilter.h"

namespace reviv {

class OnsetTracker {
public:
    static constexpr int HistorySteps = 32;  // about 320 ms

    void clear();
    // The energies of the 88 notes at the decision step that just ran.
    void record(const std::array<NoteFilter, NoteCount>& notes);
    // Engine samples from the estimated start of note i's sound to the last
    // recorded decision step.
    uint32_t onsetLag(int i) const;
    // The same for a switch between two recorded steps, when note i's
    // energy is `energyNow`: 0 while its energy at the last recorded step
    // was below a tenth of that (its sound began after that step).
    uint32_t onsetLagBetween(int i, float energyNow) const;
    // The same for the end of its sound.
    uint32_t offsetLag(int i) const;

private:
    // Energy of note i `back` steps before the last recorded one (back < filled_).
    float energyAt(int i, int back) const;

    std::array<std::array<float, NoteCount>, HistorySteps> energy_{};
    int newest_ = HistorySteps - 1;
    int filled_ = 0;
};

}  // namespace reviv
