#pragma once
// The note detector: 88 note filters, one per semitone from 29.14 Hz to
// 4434.9 Hz, fed one engine sample (1/11025 s) at a time. Every 11 samples
// each filter advances its resonator; every 110 samples the harmonic model
// fit resolves one energy per note and the note decision switches notes on
// and off through the NoteListener.
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>

#include "engine/AnalysisSettings.h"
#include "engine/FilterBank.h"
#include "engine/FitCoefficients.h"
#include "engine/NoteFilter.h"
#include "engine/NoteListener.h"
#include "engine/NoteSnapshot.h"
#include "engine/OnsetTracker.h"
#include "engine/OutputControls.h"
#include "engine/QuickDecision.h"
#include "engine/RecordLink.h"

namespace reviv {

inline constexpr int32_t DefaultEqualizerPos = 970;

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
class NoteDetector {
public:
    // Allocates the tables, resets the filters and clears the per-note flags;
    // everything else holds the initial contents until startUp.
    NoteDetector();

    // Frequency in Hz of note i shifted by x semitones.
    static double noteFrequency(int i, double x);
    // Equalizer gain of a position: 0.3536 at 0, 1 at 500, 22.63 at 2000.
    static double equalizerGainFor(int pos);

    // --- Set-up operations ---
    void resetFilters();
    // resetFilters, then a new block and decision step begin with the next
    // sample. A WAV conversion starts with it, so that a file's notes depend
    // only on the file and the settings, not on how much live audio the
    // detector had seen before.
    void restartCycle();
    void computeCoefficients(double beta, int tunePos);
    void scaleInputs(int sensitivityValue, int spectrumHeight);
    void setEqualizer(int i, int pos);
    void computeSpeakerFreqs(double transpose);
    void buildNoteMessages(int transpose, int channel, int velocity);
    void computeSharpness();
    void computeGate();
    void computeHarmonicModel();
    void resetAutoTune();

    // --- Start-up and settings ---
    // The fixed start-up order: tables, reset, per-note flags, display
    // height, storeSettings, applySettings.
    void startUp(int spectrumHeight, const AnalysisSettings& settings,
                 std::span<const int32_t, NoteCount> equalizerPos,
                 std::span<const int32_t, NoteCount> notMuted);
    // The same with every equalizer at 970 and every note unmuted.
    void startUp(int spectrumHeight, const AnalysisSettings& settings);
    void setSpectrumHeight(int height);
    // Stores loaded settings as the profile load does: values only, then
    // resetAutoTune (with the neighbourLeak of this moment) and computeGate.
    void storeSettings(const AnalysisSettings& settings,
                       std::span<const int32_t, NoteCount> equalizerPos,
                       std::span<const int32_t, NoteCount> notMuted);
    // Recomputes every derived value in the start-up order.
    void applySettings();
    // Recomputes after a settings file was loaded: method reset, then the
    // derived values in the settings-file order (sharpness last).
    void applySettingsFile();

    // --- Changes while running; the position setters act only on a change
    // and return whether they did ---
    bool setTunePosition(int pos);
    bool setSensitivityPosition(int pos);
    bool setSelectivityPosition(int pos);
    bool setSharpnessPosition(int pos);
    bool setGatePosition(int pos);
    void setTranspose(int semitones);  // speaker frequencies and note messages
    void setChannel(int channel);      // note messages
    void setVolume(int velocity);      // velocity byte of every non-zero note-on word
    void setInstrument(int program);   // kept for the outputs; nothing is rebuilt
    void setHarmonicScale(const std::array<int32_t, 4>& scale);
    void setMethod(bool singleVoice);  // also clears detectedOn and currentVoice
    void setAutoTune(bool on);
    // The low-latency decision on or off (also through the settings'
    // lowLatency); sounding notes stay on and end by the new rule.
    void setLowLatency(bool on);
    // Pitch following for pitch bend (the output controls' pitchBend and
    // bendRange); the analysis itself does not change.
    void setPitchBend(bool on);
    void setPitchBendRange(int semitones);
    void setNotMuted(int i, bool notMuted);
    void setKeyboardOn(int i, bool on);
    void setListener(NoteListener* listener);

    // --- The note output's changes; the caller holds mutex() (the output
    // ends and restarts the sounding notes around them in the same locked
    // step). Each is the locking change above without the lock ---
    void setTransposeHeld(int semitones) { setTransposeUnlocked(semitones); }
    void setChannelHeld(int channel) { setChannelUnlocked(channel); }
    void setVolumeHeld(int velocity) { setVolumeUnlocked(velocity); }
    void setInstrumentHeld(int program) { settings_.output.instrument = program; }
    void setPitchBendHeld(bool on) { settings_.output.pitchBend = on ? 1 : 0; }
    void setPitchBendRangeHeld(int semitones) { settings_.output.bendRange = semitones; }
    void resetCurrentVoiceHeld() { currentVoice_ = 0; }
    // A key of the on-screen keyboard, set in the same locked step that sounds it.
    void setKeyboardOnHeld(int i, bool on) { rec(i).keyboardOn = on ? 1 : 0; }

    // --- Audio ---
    void processSample(float x);
    // Exactly processSample for each sample, under one lock.
    void processSamples(const float* samples, std::size_t count);
    void fitHarmonics();
    void decideNotes();

    // --- Locked reads ---
    void snapshot(NoteSnapshot& out) const;
    AnalysisSettings settingsSnapshot() const;
    std::mutex& mutex() const { return mutex_; }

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
    RecordLink& recordLink() { return recordLink_; }
    const OnsetTracker& onsets() const { return onsets_; }
    const QuickDecision& quickDecision() const { return quick_; }
    const RecordLink& recordLink() const { return recordLink_; }
    const AnalysisSettings& settings() const { return settings_; }
    // The one copy of the output controls; the note output and the recorder read it here.
    const OutputControls& outputControls() const { return settings_.output; }
    int spectrumHeight() const { return spectrumHeight_; }
    float neighbourLeak() const { return neighbourLeak_; }
    float sharpnessLeak() const { return sharpnessLeak_; }
    float peakFactor() const { return peakFactor_; }
    int gatePixels() const { return gatePixels_; }
    float gateLevelSq() const { return gateLevelSq_; }
    float inputScale() const { return inputScale_; }
    // k = 1..3 for the second, third and fourth harmonic.
    float harmonicRatio(int k) const { return harmonicRatio_[static_cast<std::size_t>(k)]; }
    float harmonicFloor(int k) const { return harmonicFloor_[static_cast<std::size_t>(k)]; }
    float harmonicWeight(int k) const { return harmonicWeight_[static_cast<std::size_t>(k)]; }
    // Coefficient set of the notes with `harmonicsInside` harmonics in the bank (0..3).
    const FitCoefficients& fitCoefficients(int harmonicsInside) const {
        return fitCoef_[static_cast<std::size_t>(harmonicsInside)];
    }
    int blockCountdown() const { return blockCountdown_; }
    int decisionCountdown() const { return decisionCountdown_; }
    int currentVoice() const { return currentVoice_; }
    // Engine samples processed since construction (wraps at 2^32).
    uint32_t sampleClock() const { return sampleClock_; }
    float autoTuneLow() const { return autoTuneLow_; }
    float autoTuneMid() const { return autoTuneMid_; }
    float autoTuneHigh() const { return autoTuneHigh_; }
    int autoTuneTarget() const { return autoTuneTarget_; }

    // Fixed constants of the analysis.
    static const float powerDecay;         // power smoothing per block, 10 ms
    static const float tuneSmoothing;      // auto-tune smoothing per decision step, 200 ms
    static const float tuneSmoothingGain;  // 1 / (1 - tuneSmoothing)
    // The low-latency decision's power smoothing per block, 4 ms: the
    // energies follow a new note sooner.
    static const float quickPowerDecay;

    // Tune position Auto Tune proposes for a deviation `dev` (semitones
    // between the energies above and below the peaks): none while |dev| is at
    // most 0.01 or when tunePos + 100 dev is not finite, else that position
    // truncated and moved by whole semitones into 51..349.
    static std::optional<int> tuneTargetFor(int tunePos, float dev);

    // Number of harmonics (+12, +19, +24) of note i inside the bank.
    static constexpr int harmonicsInside(int i) {
        return i + 24 < NoteCount ? 3 : i + 19 < NoteCount ? 2 : i + 12 < NoteCount ? 1 : 0;
    }

    // The instruction set of the kernels this detector runs.
    const char* kernelName() const;

private:
    // The records, for the detector's own use (not a hand-out).
    NoteFilter& rec(int i) { return notes_[static_cast<std::size_t>(i)]; }

    // Lock-free bodies of the public operations; the caller holds mutex_.
    void resetFiltersUnlocked();
    void computeCoefficientsUnlocked(double beta, int tunePos);
    void scaleInputsUnlocked(int sensitivityValue, int spectrumHeight);
    void setEqualizerUnlocked(int i, int pos);
    void computeSpeakerFreqsUnlocked(double transpose);
    void buildNoteMessagesUnlocked(int transpose, int channel, int velocity);
    void setTransposeUnlocked(int semitones);
    void setChannelUnlocked(int channel);
    void setVolumeUnlocked(int velocity);
    void computeSharpnessUnlocked();
    void computeGateUnlocked();
    void computeHarmonicModelUnlocked();
    void resetAutoTuneUnlocked();
    void storeSettingsUnlocked(const AnalysisSettings& settings,
                               std::span<const int32_t, NoteCount> equalizerPos,
                               std::span<const int32_t, NoteCount> notMuted);
    void applySettingsUnlocked();
    void resetMethodUnlocked();
    void processSamplesUnlocked(const float* samples, std::size_t count);
    // `rough`: fewer sweeps (QuickDecision::RoughFitSweeps), for the quick steps.
    void fitHarmonicsUnlocked(bool rough = false);
    void findSupport();
    void computeFitTargets();
    void sweepFit(bool rough);
    // The automatic analysis's energies (HarmonicSieve.cpp), in place of the fit.
    void siftHarmonics();
    void decideNotesUnlocked();
    // The low-latency decision (QuickNoteDecision.cpp), every quick step;
    // `ordinaryStep` where an ordinary decision step would run.
    void decideQuicklyUnlocked(bool ordinaryStep);
    void switchPolyphonyQuick();
    void switchSingleVoiceQuick();
    void startArmedRecordingQuick();
    void setLowLatencyUnlocked(bool on);
    // Reports the pitch of every sounding note (PitchFollowing.cpp), after a decision step.
    void followPitch();
    void findPeaks();
    void addLevelsToSlots();
    void trackTuning();
    void startArmedRecording();
    void switchPolyphony();
    void switchSingleVoice();
    void applyProposedTune();
    void switchOn(int i);
    void switchOff(int i);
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

    // One term of a fit equation: coefficient times the energy of note i + offset.
    struct FitTerm {
        int offset = 0;
        float coef = 0;
    };
    static constexpr int MaxCouplings = 10;
    struct FitEquation {
        std::array<FitTerm, 4> target{};  // fitTarget = sum over the class's own harmonics
        int targetCount = 0;
        std::array<FitTerm, MaxCouplings> coupling{};
        int couplingCount = 0;
    };

    mutable std::mutex mutex_;
    FilterBank bank_{};
    const BankKernels* kernels_;  // chosen for this processor
    std::array<NoteFilter, NoteCount> notes_{};
    AnalysisSettings settings_{};
    RecordLink recordLink_{};
    OnsetTracker onsets_{};
    QuickDecision quick_{};
    uint32_t sampleClock_ = 0;
    uint32_t sinceOrdinaryStep_ = 0;  // at a quick step: samples since the last ordinary one
    NoteListener* listener_ = nullptr;

    int spectrumHeight_ = 100;
    float neighbourLeak_ = 0.7f;
    float sharpnessLeak_ = 0.7f;
    float peakFactor_ = 0.8f;
    int gatePixels_ = 0;
    float gateLevelSq_ = 0;
    float inputScale_ = 0;
    std::array<float, 4> harmonicRatio_{};
    std::array<float, 4> harmonicFloor_{};
    std::array<float, 4> harmonicWeight_{};
    std::array<FitCoefficients, 4> fitCoef_{};
    std::array<FitEquation, 4> fitEquation_{};
    // The notes 0..63 have every target and coupling term (after computeHarmonicModel).
    bool fullModel_ = false;

    int blockCountdown_ = BlockLength;
    int decisionCountdown_ = DecisionPeriod;
    int currentVoice_ = 0;
    float autoTuneLow_ = 0;
    float autoTuneMid_ = 0;
    float autoTuneHigh_ = 0;
    int autoTuneTarget_ = 0;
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
