#pragma once
// The note detector: 88 note filters, one per semitone from 29.14 Hz to
// 4434.9 Hz, fed one engine sample (1/11025 s) at a time. Every 11 samples
// each filter advances its resonator; every 110 samples the harmonic model
// fit resolves one energy per note and the note decision switches notes on
// and off through the NoteListener.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/DetectorSetup.h"
#include "engine/FilterBank.h"
#include "engine/NoteFilter.h"
#include "engine/OnsetTracker.h"
#include "engine/OutputControls.h"
#include "engine/QuickDecision.h"
#include "engine/TuningFollower.h"

namespace reviv {

struct BankKernels;

// Threads: one std::mutex guards everything the detector owns (note records,
// settings, derived values, engine state and the RecordLink). processSamples
// takes it once per delivered buffer, processSample once per call, and every
// public set-up or change operation for its whole run, so coefficients and
// thresholds never change in the middle of a sample. Code on other threads
// (recorder, editors, displays) reads or writes note fields and the
// RecordLink only while holding mutex(), or copies what it draws with
// snapshot(). The reference and value accessors below "Unlocked accessors"
// take no lock. NoteListener callbacks run with the lock held: they must not
// call any locking operation of the detector. Nothing on the sample path
// allocates or throws.
//
// Records and working arrays: while samples are processed the filters'
// working values (accRe, accIm, state0, state1, power, amplitude,
// energyBound, fitTarget, energy) live in a FilterBank; the NoteFilter
// records receive them before every listener call, after every decision
// step (the fit's values) and before processSamples and processSample
// return, so whoever holds the lock reads current records. Values written
// into the records through the non-const accessors are taken up at the next
// processing call (or right after the listener call that wrote them); the
// public fitHarmonics and decideNotes start from the records.
class NoteDetector final : public DetectorSetup {
public:
    // Allocates the tables, resets the filters and clears the per-note flags;
    // everything else holds the initial contents until startUp.
    NoteDetector();

    // resetFilters, then a new block and decision step begin with the next
    // sample. A WAV conversion starts with it, so that a file's notes depend
    // only on the file and the settings, not on how much live audio the
    // detector had seen before.
    void restartCycle();

    // --- Changes while running, besides the shared ones ---
    void setInstrument(int program);   // kept for the outputs; nothing is rebuilt
    // The low-latency decision on or off (also through the settings'
    // lowLatency); sounding notes stay on and end by the new rule.
    void setLowLatency(bool on);
    // Pitch following for pitch bend (the output controls' pitchBend and
    // bendRange); the analysis itself does not change.
    void setPitchBend(bool on);
    void setPitchBendRange(int semitones);

    // --- The note output's changes; the caller holds mutex() (the output
    // ends and restarts the sounding notes around them in the same locked
    // step). The analysis keeps the output controls with its settings and
    // reads only pitchBend ---
    void setTransposeHeld(int semitones) { settings_.output.transpose = semitones; }
    void setChannelHeld(int channel) { settings_.output.channel = channel; }
    void setVolumeHeld(int velocity) { settings_.output.volume = velocity; }
    void setInstrumentHeld(int program) { settings_.output.instrument = program; }
    void setPitchBendHeld(bool on) { settings_.output.pitchBend = on ? 1 : 0; }
    void setPitchBendRangeHeld(int semitones) { settings_.output.bendRange = semitones; }
    void resetCurrentVoiceHeld() { currentVoice_ = 0; }
    // snapshot() for a caller that holds mutex() and adds to it in the same step.
    void snapshotHeld(NoteSnapshot& out) const { snapshotUnlocked(out); }

    // --- Audio ---
    void processSample(float x);
    // Exactly processSample for each sample, under one lock.
    void processSamples(const float* samples, std::size_t count);
    void fitHarmonics();
    void decideNotes();

    // --- Unlocked accessors: hold mutex() while audio may be flowing ---
    std::array<NoteFilter, NoteCount>& notes() {
        recordsHandedOut_ = true;
        return notes_;
    }
    const std::array<NoteFilter, NoteCount>& notes() const { return notes_; }
    NoteFilter& note(int i) {
        recordsHandedOut_ = true;
        return notes_[static_cast<std::size_t>(i)];
    }
    const NoteFilter& note(int i) const { return notes_[static_cast<std::size_t>(i)]; }
    const OnsetTracker& onsets() const { return onsets_; }
    const QuickDecision& quickDecision() const { return quick_; }
    // The one copy of the output controls; the note output and the recorder read it here.
    const OutputControls& outputControls() const { return settings_.output; }
    int blockCountdown() const { return blockCountdown_; }
    int decisionCountdown() const { return decisionCountdown_; }
    // Engine samples processed since construction (wraps at 2^32).
    uint32_t sampleClock() const { return sampleClock_; }
    // The low-latency decision's power smoothing per block, 4 ms: the
    // energies follow a new note sooner.
    static const float quickPowerDecay;

    // Tune position Auto Tune proposes for a deviation `dev` (semitones
    // between the energies above and below the peaks): none while |dev| is at
    // most 0.01 or when tunePos + 100 dev is not finite, else that position
    // truncated and moved by whole semitones into 51..349.
    static std::optional<int> tuneTargetFor(int tunePos, float dev);

    // The instruction set of the kernels this detector runs.
    const char* kernelName() const;

private:
    // The working arrays follow the records' set-up.
    void filtersReset() override;
    void coefficientsChanged() override {
        takeCoefficients();
        computeAttackWindows();
    }
    void fitModelChanged() override { takeFitCouplings(); }
    void lowLatencyChanged() override;

    void processSamplesUnlocked(const float* samples, std::size_t count);
    // `rough`: fewer sweeps (QuickDecision::RoughFitSweeps), for the quick steps.
    void fitHarmonicsUnlocked(bool rough = false);
    void findSupport();
    void computeFitTargets();
    void sweepFit(bool rough);
    // The automatic analysis's energies (HarmonicSieve.cpp), in place of the
    // fit; `joinHarmonics`: a fundamental takes its harmonics' power (not on
    // the low-latency decision's quick steps, where a low note's filter has
    // not risen yet and its octave would take the note).
    void siftHarmonics();
    void decideNotesUnlocked();
    // The low-latency decision (QuickNoteDecision.cpp), every quick step;
    // `ordinaryStep` where an ordinary decision step would run.
    void decideQuicklyUnlocked(bool ordinaryStep);
    void switchPolyphonyQuick();
    void switchSingleVoiceQuick();
    void startArmedRecordingQuick();
    // Reports the pitch of every sounding note (PitchFollowing.cpp), after a decision step.
    void followPitch();
    // The automatic analysis's tuning (PitchFollowing.cpp), after a decision
    // step at the ordinary pace: reads the sounding notes and moves the filters.
    void followTuning();
    // Shared by both: where the filters stand (cents from the nominal
    // pitch), and sounding note i's offset from its filter in semitones.
    float filterTuneCents() const;
    std::optional<float> soundingOffset(int i, float tuneCents) const;
    void findPeaks();
    void addLevelsToSlots();
    void trackTuning();
    void startArmedRecording();
    void switchPolyphony();
    void switchSingleVoice();
    // The automatic analysis's decision (VoiceDecision.cpp), in place of
    // the method: as many voices as sound, at the ordinary and the quick
    // steps. A new note beside sounding ones starts only as a voice of its own.
    void switchVoices();
    void switchVoicesQuick();
    bool admitVoice(int i, bool othersSound, float loudest) const;
    void applyProposedTune();
    // A note on or off with the lag its onset (offset) lies back, as the
    // decision switches it.
    void switchOn(int i);
    void switchOff(int i);
    // The same with the lag given; `attack`: the note's sound begins anew.
    void sendOn(int i, uint32_t lag, bool attack);
    void sendOff(int i, uint32_t lag);
    // What the listener hears of note i now.
    NoteEvent eventOf(int i, uint32_t lag, bool attack) const;
    // The automatic analysis's strokes (NoteAttacks.cpp): every sounding
    // note that still peaks (at the quick steps when `quick`) and was struck
    // again ends where the new stroke began and starts anew there.
    void strikeAgain(bool quick);
    // Decision steps a rise of note i's filter takes to show: its power's
    // settling time, 3 to 8 steps; follows the filters' bandwidth.
    int attackWindow(int i) const { return attackWindows_[static_cast<std::size_t>(i)]; }
    void computeAttackWindows();
    // Whether note i, switched on at this step, is a sound begun anew (a
    // stroke) rather than a note that flickered off and on.
    bool struckOnStart(int i) const;
    // The filters moved onto the performance's tuning within `steps` decision steps.
    bool filtersMovedWithin(int steps) const;
    // Copies between the records and the working arrays.
    void publishSamples();
    void publishFit();
    void refreshAmplitudes();
    void takeRecords();
    void takeCoefficients();
    void takeFitCouplings();
    // Around every listener call: records current before, writes taken up after.
    void beforeListener();
    void afterListener();

    FilterBank bank_{};
    const BankKernels* kernels_;  // chosen for this processor
    OnsetTracker onsets_{};
    // With the low-latency decision and the automatic analysis: every note's
    // power smoothed as the ordinary steps smooth it (10 ms) and at their
    // level. The onset tracker reads it, so that a stroke is told from a
    // vibrato's swing as without low latency; the 4 ms power swings deeper.
    alignas(64) std::array<float, BankWidth> steadyPower_{};
    void followSteadyPower();
    QuickDecision quick_{};
    TuningFollower tuning_{};
    std::array<int, NoteCount> attackWindows_{};
    // After the filters moved: until this sample clock their powers settle,
    // and neither the tuning nor the pitch following reads them.
    uint32_t tuneSettledAt_ = 0;
    bool tuneSettling() const { return static_cast<int32_t>(sampleClock_ - tuneSettledAt_) < 0; }
    uint32_t sampleClock_ = 0;
    uint32_t sinceOrdinaryStep_ = 0;  // at a quick step: samples since the last ordinary one

    // The notes 0..63 have every target and coupling term (after computeHarmonicModel).
    bool fullModel_ = false;

    int blockCountdown_ = BlockLength;
    int decisionCountdown_ = DecisionPeriod;
    bool tuneProposed_ = false;

    // The records lag behind the arrays: sums since the last copy, states,
    // powers and amplitudes since the last block update.
    bool sumsPublished_ = true;
    bool blockPublished_ = true;
    bool recordSumsZero_ = true;  // the records' accRe and accIm are all 0
    bool amplitudesStale_ = false;  // the powers changed since the amplitudes were taken
    // A non-const accessor handed the records out: they may have been written.
    bool recordsHandedOut_ = false;
};

}  // namespace reviv
