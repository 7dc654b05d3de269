#pragma once
// The note detector in its plain, one-note-at-a-time form, kept beside the
// tests as the reference the fast detector must match bit for bit: the same
// settings, set-up and note records (DetectorSetup), its own analysis and
// decision with every formula written out per note.
#include <array>
#include <cstddef>
#include <optional>

#include "engine/DetectorSetup.h"
#include "engine/NoteFilter.h"

namespace reviv::test {

// Threads: as the fast detector's; processSamples takes the lock once per
// delivered buffer, processSample once per call. NoteListener callbacks run
// with the lock held. Nothing on the sample path allocates or throws.
class ReferenceDetector final : public DetectorSetup {
public:
    // Resets the filters and clears the per-note flags; everything else holds
    // the initial contents until startUp.
    ReferenceDetector();

    // --- Audio ---
    void processSample(float x);
    // Exactly processSample for each sample, under one lock.
    void processSamples(const float* samples, std::size_t count);
    void fitHarmonics();
    void decideNotes();

    // --- Unlocked accessors: hold mutex() while audio may be flowing ---
    std::array<NoteFilter, NoteCount>& notes() { return notes_; }
    const std::array<NoteFilter, NoteCount>& notes() const { return notes_; }
    NoteFilter& note(int i) { return notes_[static_cast<std::size_t>(i)]; }
    const NoteFilter& note(int i) const { return notes_[static_cast<std::size_t>(i)]; }
    int blockCountdown() const { return blockCountdown_; }
    int decisionCountdown() const { return decisionCountdown_; }

    // Tune position Auto Tune proposes for a deviation `dev` (semitones
    // between the energies above and below the peaks): none while |dev| is at
    // most 0.01 or when tunePos + 100 dev is not finite, else that position
    // truncated and moved by whole semitones into 51..349.
    static std::optional<int> tuneTargetFor(int tunePos, float dev);

private:
    void processSampleUnlocked(float x);
    void fitHarmonicsUnlocked();
    void decideNotesUnlocked();
    void findPeaks();
    void addLevelsToSlots();
    void trackTuning();
    void startArmedRecording();
    void switchPolyphony();
    void switchSingleVoice();
    void applyProposedTune();
    void switchOn(int i);
    void switchOff(int i);

    int blockCountdown_ = BlockLength;
    int decisionCountdown_ = DecisionPeriod;
    bool tuneProposed_ = false;
};

}  // namespace reviv::test
