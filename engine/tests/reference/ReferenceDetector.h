#pragma once
// The note detector in its plain, one-note-at-a-time form, kept beside the
// tests as the reference the fast detector must match bit for bit: same
// interface, same note records, every formula written out per note.
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>

#include "engine/AnalysisSettings.h"
#include "engine/FitCoefficients.h"
#include "engine/NoteFilter.h"
#include "engine/NoteListener.h"
#include "engine/NoteSnapshot.h"
#include "engine/RecordLink.h"

namespace reviv::test {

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
class ReferenceDetector {
public:
    // Allocates the tables, resets the filters and clears the per-note flags;
    // everything else holds the initial contents until startUp.
    ReferenceDetector();

    // Frequency in Hz of note i shifted by x semitones.
    static double noteFrequency(int i, double x);
    // Equalizer gain of a position: 0.3536 at 0, 1 at 500, 22.63 at 2000.
    static double equalizerGainFor(int pos);

    // --- Set-up operations ---
    void resetFilters();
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
    void setHarmonicScale(const std::array<int32_t, 4>& scale);
    void setMethod(bool singleVoice);  // also clears detectedOn and currentVoice
    void setAutoTune(bool on);
    void setNotMuted(int i, bool notMuted);
    void setKeyboardOn(int i, bool on);
    void setListener(NoteListener* listener);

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
    std::array<NoteFilter, NoteCount>& notes() { return notes_; }
    const std::array<NoteFilter, NoteCount>& notes() const { return notes_; }
    NoteFilter& note(int i) { return notes_[static_cast<std::size_t>(i)]; }
    const NoteFilter& note(int i) const { return notes_[static_cast<std::size_t>(i)]; }
    RecordLink& recordLink() { return recordLink_; }
    const AnalysisSettings& settings() const { return settings_; }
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
    float autoTuneLow() const { return autoTuneLow_; }
    float autoTuneMid() const { return autoTuneMid_; }
    float autoTuneHigh() const { return autoTuneHigh_; }
    int autoTuneTarget() const { return autoTuneTarget_; }

    // Fixed constants of the analysis.
    static const float powerDecay;         // power smoothing per block, 10 ms
    static const float tuneSmoothing;      // auto-tune smoothing per decision step, 200 ms
    static const float tuneSmoothingGain;  // 1 / (1 - tuneSmoothing)

    // Tune position Auto Tune proposes for a deviation `dev` (semitones
    // between the energies above and below the peaks): none while |dev| is at
    // most 0.01 or when tunePos + 100 dev is not finite, else that position
    // truncated and moved by whole semitones into 51..349.
    static std::optional<int> tuneTargetFor(int tunePos, float dev);

    // Number of harmonics (+12, +19, +24) of note i inside the bank.
    static int harmonicsInside(int i);

private:
    // Lock-free bodies of the public operations; the caller holds mutex_.
    void resetFiltersUnlocked();
    void computeCoefficientsUnlocked(double beta, int tunePos);
    void scaleInputsUnlocked(int sensitivityValue, int spectrumHeight);
    void setEqualizerUnlocked(int i, int pos);
    void computeSpeakerFreqsUnlocked(double transpose);
    void buildNoteMessagesUnlocked(int transpose, int channel, int velocity);
    void computeSharpnessUnlocked();
    void computeGateUnlocked();
    void computeHarmonicModelUnlocked();
    void resetAutoTuneUnlocked();
    void storeSettingsUnlocked(const AnalysisSettings& settings,
                               std::span<const int32_t, NoteCount> equalizerPos,
                               std::span<const int32_t, NoteCount> notMuted);
    void applySettingsUnlocked();
    void resetMethodUnlocked();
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
    std::array<NoteFilter, NoteCount> notes_{};
    AnalysisSettings settings_{};
    RecordLink recordLink_{};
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

    int blockCountdown_ = BlockLength;
    int decisionCountdown_ = DecisionPeriod;
    int currentVoice_ = 0;
    float autoTuneLow_ = 0;
    float autoTuneMid_ = 0;
    float autoTuneHigh_ = 0;
    int autoTuneTarget_ = 0;
    bool tuneProposed_ = false;
};

}  // namespace reviv::test
