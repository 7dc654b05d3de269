#pragma once
// Where the sound of a note began or ended, estimated when the note decision
// switches it. The decision comes two to three steps after the note's energy
// passes the peak tests, and its filter takes time to rise before that, more
// for low notes and narrow filters; this tracker keeps every note's energy of
// the last HistorySteps decision steps and walks back from the switch to
// where the energy began to rise (on) or to fall (off).
// It also keeps the filters' powers, from which it tells a new stroke on a
// sounding note (a repeated key, a re-tongued or re-bowed note, a repeated
// syllable) from a swell, a tremolo or a vibrato.
// Fixed size, no allocation; the detector calls it under its lock.
#include <array>
#include <cstdint>
#include <optional>

#include "engine/NoteFilter.h"

namespace reviv {

class OnsetTracker {
public:
    static constexpr int HistorySteps = 32;  // about 320 ms

    void clear();
    // The energies of the 88 notes at the decision step that just ran.
    void record(const std::array<NoteFilter, NoteCount>& notes);
    // The same from arrays: the resolved energies and the filters' powers.
    void record(const float* energy, const float* power);
    // Engine samples from the estimated start of note i's sound to the last
    // recorded decision step.
    uint32_t onsetLag(int i) const;
    // The same for a switch between two recorded steps, when note i's
    // energy is `energyNow`: 0 while its energy at the last recorded step
    // was below a tenth of that (its sound began after that step).
    uint32_t onsetLagBetween(int i, float energyNow) const;
    // The same for the end of its sound.
    uint32_t offsetLag(int i) const;

    // A key struck again while it rings: the tone's power rises at least
    // StrikeRise times within the note's rise window (its filter's settling
    // time, in steps) out of its decay.
    static constexpr float StrikeRise = 6.0f;
    // A sound cut short and begun again: the power falls at least
    // AttackFall times within the window into a dip at least AttackDip
    // times below what it had before, and rises at least AttackRise times
    // out of it within the window.
    static constexpr float AttackFall = 2.5f;
    static constexpr float AttackDip = 8.0f;
    static constexpr float AttackRise = 4.0f;
    // Either comes back to at least this share of the power before the dip
    // (a flicker in a fading tail is no stroke) ...
    static constexpr float AttackRecovery = 0.2f;
    // ... and shows in most of the note's harmonics at once, each rising at
    // least HarmonicRise times.
    static constexpr float HarmonicRise = 2.0f;
    // The note's resolved energy is at least this share of the power it
    // fell from and of the power it rose to: both are the note's own sound.
    static constexpr float OwnShare = 0.3f;
    // How far before the dip the energy it fell from is looked for.
    static constexpr int DipLookback = 15;

    // Note i was switched on at the last recorded step.
    void markStart(int i);
    // Whether note i was struck again within its last `window` steps, and
    // if so the engine samples from the start of the new stroke's rise to
    // the last recorded step. The note's own start must lie two windows
    // back. `rising`: only while the power still rises (a sounding note is
    // tested at every step; a note switching on, once).
    std::optional<uint32_t> struckAgain(int i, int window, bool rising = true) const;

    // Whether the power of note i's tone is now at least `ratio` times its
    // lowest of the last `window` steps: a sound that began, not one that
    // was there.
    bool roseWithin(int i, int window, float ratio) const;

private:
    // Energy of note i `back` steps before the last recorded one (back < filled_).
    float energyAt(int i, int back) const;
    // The power of note i's filter and its two neighbours': a pitch that
    // wavers between two filters moves power from one to the other, a stroke
    // changes their sum.
    float powerAround(int i, int back) const;
    // The filters' power of note i's tone: its own and its harmonics', each
    // with its neighbours. Unlike the resolved energy it does not jump when
    // a harmonic is or is not explained by the note.
    float tone(int i, int back) const;
    // Whether most of note i's harmonics that sound rose at least
    // HarmonicRise times within the window, as they do together at a
    // stroke, while a chorus's beating moves them apart.
    bool harmonicsRose(int i, int window) const;
    // Samples back to where the energy, falling going back, stops falling
    // once it is below `high`.
    uint32_t riseLag(int i, float high) const;

    std::array<std::array<float, NoteCount>, HistorySteps> energy_{};
    std::array<std::array<float, NoteCount>, HistorySteps> power_{};
    int newest_ = HistorySteps - 1;
    int filled_ = 0;
    uint32_t steps_ = 0;                          // steps recorded since clear
    std::array<uint32_t, NoteCount> startedAt_{};  // steps_ at each note's last start
};

}  // namespace reviv
