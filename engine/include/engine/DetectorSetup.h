#pragma once
// What a note detector holds besides its analysis: the note records, the
// settings and every value derived from them, the lock, and the locked set-up
// and change operations that derive those values in a fixed order. The fast
// detector and the plain one the tests check it against both build on it, so
// that they differ only in how they analyse samples and decide notes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>

#include "engine/AnalysisSettings.h"
#include "engine/FitCoefficients.h"
#include "engine/NoteFilter.h"
#include "engine/NoteListener.h"
#include "engine/NoteSnapshot.h"
#include "engine/RecordLink.h"

namespace reviv {

inline constexpr int32_t DefaultEqualizerPos = 970;

// Threads: mutex() guards everything the detector owns; every public
// operation here takes it for its whole run. The value accessors take no
// lock: hold mutex() while audio may be flowing.
class DetectorSetup {
public:
    DetectorSetup(const DetectorSetup&) = delete;
    DetectorSetup& operator=(const DetectorSetup&) = delete;

    // Frequency in Hz of note i shifted by x semitones.
    static double noteFrequency(int i, double x);
    // Equalizer gain of a position: 0.3536 at 0, 1 at 500, 22.63 at 2000.
    static double equalizerGainFor(int pos);

    // --- Set-up operations ---
    void resetFilters();
    void computeCoefficients(double beta, int tunePos);
    void scaleInputs(int sensitivityValue, int spectrumHeight);
    void setEqualizer(int i, int pos);
    void computeSharpness();
    void computeGate();
    void computeHarmonicModel();
    void resetAutoTune();

    // --- Start-up and settings ---
    // The fixed start-up order: tables, reset, amplitude scale,
    // storeSettings, applySettings.
    void startUp(int spectrumHeight, const AnalysisSettings& settings,
                 std::span<const int32_t, NoteCount> equalizerPos);
    // The same with every equalizer at 970.
    void startUp(int spectrumHeight, const AnalysisSettings& settings);
    void setSpectrumHeight(int height);
    // Stores loaded settings as the profile load does: values only, then
    // resetAutoTune (with the neighbourLeak of this moment) and computeGate.
    void storeSettings(const AnalysisSettings& settings,
                       std::span<const int32_t, NoteCount> equalizerPos);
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
    void setHarmonicScale(const std::array<int32_t, 4>& scale);
    void setMethod(bool singleVoice);  // also clears detectedOn and currentVoice
    void setAutoTune(bool on);
    void setListener(NoteListener* listener);

    // --- Locked reads ---
    // The analysis's values of the 88 notes; the outputs' flags keep what `out` held.
    void snapshot(NoteSnapshot& out) const;
    AnalysisSettings settingsSnapshot() const;
    std::mutex& mutex() const { return mutex_; }

    // --- Unlocked accessors ---
    RecordLink& recordLink() { return recordLink_; }
    const RecordLink& recordLink() const { return recordLink_; }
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
    int currentVoice() const { return currentVoice_; }
    float autoTuneLow() const { return autoTuneLow_; }
    float autoTuneMid() const { return autoTuneMid_; }
    float autoTuneHigh() const { return autoTuneHigh_; }
    int autoTuneTarget() const { return autoTuneTarget_; }
    // Tune positions the automatic analysis moved the filters by, beyond the
    // tune setting (TuningFollower); 0 outside it.
    int automaticTuneShift() const { return settings_.automatic != 0 ? automaticTuneShift_ : 0; }

    // Fixed constants of the analysis.
    static const float powerDecay;         // power smoothing per block, 10 ms
    static const float tuneSmoothing;      // auto-tune smoothing per decision step, 200 ms
    static const float tuneSmoothingGain;  // 1 / (1 - tuneSmoothing)

    // Number of harmonics (+12, +19, +24) of note i inside the bank.
    static constexpr int harmonicsInside(int i) {
        return i + 24 < NoteCount ? 3 : i + 19 < NoteCount ? 2 : i + 12 < NoteCount ? 1 : 0;
    }

protected:
    DetectorSetup() = default;
    ~DetectorSetup() = default;

    // The records, for the detector's own use (not a hand-out).
    NoteFilter& rec(int i) { return notes_[static_cast<std::size_t>(i)]; }

    // Lock-free bodies of the public operations; the caller holds mutex_.
    void resetFiltersUnlocked();
    void computeCoefficientsUnlocked(double beta, int tunePos);
    void scaleInputsUnlocked(int sensitivityValue, int spectrumHeight);
    void setEqualizerUnlocked(int i, int pos);
    void snapshotUnlocked(NoteSnapshot& out) const;
    void computeSharpnessUnlocked();
    void computeGateUnlocked();
    void computeHarmonicModelUnlocked();
    void resetAutoTuneUnlocked();
    void storeSettingsUnlocked(const AnalysisSettings& settings,
                               std::span<const int32_t, NoteCount> equalizerPos);
    void applySettingsUnlocked();
    void resetMethodUnlocked();
    bool setTunePositionUnlocked(int pos);
    // Moves the filters by `positions` more (|positions| < 200), kept within
    // 60 cents of the tune setting (a tuning beyond lies nearer the next semitone).
    void shiftAutomaticTuneUnlocked(int positions);
    void clearAutomaticTuneUnlocked();
    // The low-latency decision on or off; the inputs are scaled for its smoothing.
    void setLowLatencyUnlocked(bool on);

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

    // Lock order: this lock comes first. A listener may take its own locks
    // inside it (an output's device send lock, a stream's send lock); no
    // code may take it while holding one of those.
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

    int currentVoice_ = 0;
    float autoTuneLow_ = 0;
    float autoTuneMid_ = 0;
    float autoTuneHigh_ = 0;
    int autoTuneTarget_ = 0;
    int automaticTuneShift_ = 0;

private:
    // What a detector keeps beyond the records, told after the records
    // changed; each runs with mutex_ held.
    virtual void filtersReset() {}            // the filters' states were cleared
    virtual void coefficientsChanged() {}     // filter or input coefficients
    virtual void fitModelChanged() {}         // the fit equations
    virtual void lowLatencyChanged() {}       // settings_.lowLatency, before the inputs are scaled anew
};

}  // namespace reviv
