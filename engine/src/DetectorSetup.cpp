// The locked set-up and change operations and the order in which each one
// derives its values.
#include "engine/DetectorSetup.h"

#include <cmath>

namespace reviv {

// With 11-sample blocks at 11025 samples per second, this is a 10 ms time constant per block:
// exp(-11 / 110.25) ≈ 0.905.
const float DetectorSetup::powerDecay = static_cast<float>(std::exp(-11 / (11025 * 0.01)));
// One decision step of 110 samples against a 0.2 s time constant: exp(-110 / 2205) ≈ 0.951.
const float DetectorSetup::tuneSmoothing = static_cast<float>(std::exp(-110 / (11025 * 0.2)));
// The level a sum smoothed by tuneSmoothing settles at for a steady input of 1: 1 / (1 - 0.951) ≈
// 20.5.
const float DetectorSetup::tuneSmoothingGain = 1.0f / (1.0f - DetectorSetup::tuneSmoothing);

// Each public operation takes mutex_ and runs its Unlocked form; the Unlocked forms expect the
// caller to hold the lock already.
void DetectorSetup::resetFilters() {
    std::lock_guard lock(mutex_);
    resetFiltersUnlocked();
}

void DetectorSetup::computeCoefficients(double beta, int tunePos) {
    std::lock_guard lock(mutex_);
    computeCoefficientsUnlocked(beta, tunePos);
}

void DetectorSetup::scaleInputs(int sensitivityValue, int spectrumHeight) {
    std::lock_guard lock(mutex_);
    scaleInputsUnlocked(sensitivityValue, spectrumHeight);
}

void DetectorSetup::setEqualizer(int i, int pos) {
    std::lock_guard lock(mutex_);
    setEqualizerUnlocked(i, pos);
}

void DetectorSetup::computeSharpness() {
    std::lock_guard lock(mutex_);
    computeSharpnessUnlocked();
}

void DetectorSetup::computeGate() {
    std::lock_guard lock(mutex_);
    computeGateUnlocked();
}

void DetectorSetup::computeHarmonicModel() {
    std::lock_guard lock(mutex_);
    computeHarmonicModelUnlocked();
}

void DetectorSetup::resetAutoTune() {
    std::lock_guard lock(mutex_);
    resetAutoTuneUnlocked();
}

// Block tables and filters are cleared first. spectrumHeight_ is set before the settings are
// stored because storing them resets the auto-tune sums and the gate, and both read the height.
void DetectorSetup::startUp(int spectrumHeight, const AnalysisSettings& settings,
                            std::span<const int32_t, NoteCount> equalizerPos) {
    std::lock_guard lock(mutex_);
    for (NoteFilter& n : notes_) n.blockTable.fill(BlockWeight{0, 0});
    resetFiltersUnlocked();
    spectrumHeight_ = spectrumHeight;
    storeSettingsUnlocked(settings, equalizerPos);
    applySettingsUnlocked();
}

// Every note starts at DefaultEqualizerPos.
void DetectorSetup::startUp(int spectrumHeight, const AnalysisSettings& settings) {
    std::array<int32_t, NoteCount> equalizerPos;
    equalizerPos.fill(DefaultEqualizerPos);
    startUp(spectrumHeight, settings, equalizerPos);
}

void DetectorSetup::setSpectrumHeight(int height) {
    std::lock_guard lock(mutex_);
    spectrumHeight_ = height;
}

void DetectorSetup::storeSettings(const AnalysisSettings& settings,
                                  std::span<const int32_t, NoteCount> equalizerPos) {
    std::lock_guard lock(mutex_);
    storeSettingsUnlocked(settings, equalizerPos);
}

void DetectorSetup::storeSettingsUnlocked(const AnalysisSettings& settings,
                                          std::span<const int32_t, NoteCount> equalizerPos) {
    // The copy below overwrites lowLatency. The old flag is put back and the switch is made
    // through setLowLatencyUnlocked, whose early return would otherwise see no change and skip
    // lowLatencyChanged and the rescaling of the inputs.
    const bool wasQuick = settings_.lowLatency != 0;
    settings_ = settings;
    if ((settings.lowLatency != 0) != wasQuick) {
        settings_.lowLatency = wasQuick ? 1 : 0;
        setLowLatencyUnlocked(!wasQuick);
    }
    // Only the positions are stored here; the gains follow in applySettings through
    // setEqualizerUnlocked.
    for (std::size_t i = 0; i < notes_.size(); ++i) notes_[i].equalizerPos = equalizerPos[i];
    resetAutoTuneUnlocked();
    computeGateUnlocked();
}

void DetectorSetup::applySettings() {
    std::lock_guard lock(mutex_);
    applySettingsUnlocked();
}

// As in every tune or selectivity change, the inputs are scaled right after the coefficients. The
// harmonic model comes last, and its fitModelChanged sees every other value already updated.
void DetectorSetup::applySettingsUnlocked() {
    computeCoefficientsUnlocked(settings_.bandwidth, settings_.tunePos);
    scaleInputsUnlocked(settings_.sensitivityValue, spectrumHeight_);
    computeGateUnlocked();
    computeSharpnessUnlocked();
    for (int i = 0; i < NoteCount; ++i) setEqualizerUnlocked(i, rec(i).equalizerPos);
    computeHarmonicModelUnlocked();
}

// Unlike applySettings, this first clears every note's detected flag and the current voice. It
// also computes sharpness after the harmonic model and leaves the auto-tune sums as they are.
void DetectorSetup::applySettingsFile() {
    std::lock_guard lock(mutex_);
    resetMethodUnlocked();
    computeCoefficientsUnlocked(settings_.bandwidth, settings_.tunePos);
    scaleInputsUnlocked(settings_.sensitivityValue, spectrumHeight_);
    computeGateUnlocked();
    for (int i = 0; i < NoteCount; ++i) setEqualizerUnlocked(i, rec(i).equalizerPos);
    computeHarmonicModelUnlocked();
    computeSharpnessUnlocked();
}

bool DetectorSetup::setTunePosition(int pos) {
    std::lock_guard lock(mutex_);
    return setTunePositionUnlocked(pos);
}

bool DetectorSetup::setTunePositionUnlocked(int pos) {
    // An unchanged position returns false and recomputes nothing. The same holds for the other
    // position setters.
    if (pos == settings_.tunePos) return false;
    settings_.tunePos = pos;
    computeCoefficientsUnlocked(settings_.bandwidth, pos);
    scaleInputsUnlocked(settings_.sensitivityValue, spectrumHeight_);
    return true;
}

bool DetectorSetup::setSensitivityPosition(int pos) {
    std::lock_guard lock(mutex_);
    // The position is stored inverted: position 300 gives sensitivityValue 700.
    const int value = 1000 - pos;
    if (value == settings_.sensitivityValue) return false;
    settings_.sensitivityValue = value;
    scaleInputsUnlocked(value, spectrumHeight_);
    return true;
}

bool DetectorSetup::setSelectivityPosition(int pos) {
    std::lock_guard lock(mutex_);
    if (pos == settings_.selectivityPos) return false;
    settings_.selectivityPos = pos;
    // The coefficients take the bandwidth derived from the selectivity position rather than
    // settings_.bandwidth.
    computeCoefficientsUnlocked(bandwidthForSelectivity(pos), settings_.tunePos);
    scaleInputsUnlocked(settings_.sensitivityValue, spectrumHeight_);
    computeSharpnessUnlocked();
    return true;
}

bool DetectorSetup::setSharpnessPosition(int pos) {
    std::lock_guard lock(mutex_);
    if (pos == settings_.sharpnessPos) return false;
    settings_.sharpnessPos = pos;
    computeSharpnessUnlocked();
    return true;
}

bool DetectorSetup::setGatePosition(int pos) {
    std::lock_guard lock(mutex_);
    if (pos == settings_.gatePos) return false;
    settings_.gatePos = pos;
    computeGateUnlocked();
    return true;
}

void DetectorSetup::setHarmonicScale(const std::array<int32_t, 4>& scale) {
    std::lock_guard lock(mutex_);
    // computeHarmonicModelUnlocked clamps the stored scale (first entry at least 1, the others at
    // least 0), so settings_ may differ from `scale`.
    settings_.harmonicScale = scale;
    computeHarmonicModelUnlocked();
}

void DetectorSetup::resetMethodUnlocked() {
    // A change of method starts with no note detected, so no note carries over from the other
    // method's decisions.
    for (NoteFilter& n : notes_) n.detectedOn = 0;
    currentVoice_ = 0;
}

void DetectorSetup::setMethod(bool singleVoice) {
    std::lock_guard lock(mutex_);
    settings_.singleVoice = singleVoice ? 1 : 0;
    resetMethodUnlocked();
}

void DetectorSetup::setAutoTune(bool on) {
    std::lock_guard lock(mutex_);
    // The sums are reset and the flag set in the same locked step, so the decision never reads the
    // new flag with old sums.
    resetAutoTuneUnlocked();
    settings_.autoTune = on ? 1 : 0;
}

void DetectorSetup::setLowLatencyUnlocked(bool on) {
    // No change, no work: lowLatencyChanged and the rescaling run only on a real switch.
    if ((settings_.lowLatency != 0) == on) return;
    settings_.lowLatency = on ? 1 : 0;
    lowLatencyChanged();
    // The power's steady level depends on its smoothing: the inputs are scaled anew.
    scaleInputsUnlocked(settings_.sensitivityValue, spectrumHeight_);
}

void DetectorSetup::setListener(NoteListener* listener) {
    std::lock_guard lock(mutex_);
    listener_ = listener;
}

void DetectorSetup::snapshot(NoteSnapshot& out) const {
    std::lock_guard lock(mutex_);
    snapshotUnlocked(out);
}

// Only the analysis's fields are written; keyboardOn and notMuted in `out` keep whatever the
// caller put there.
void DetectorSetup::snapshotUnlocked(NoteSnapshot& out) const {
    for (std::size_t i = 0; i < notes_.size(); ++i) {
        const NoteFilter& n = notes_[i];
        NoteView& v = out[i];
        v.amplitude = n.amplitude;
        v.energy = n.energy;
        v.equalizerGain = n.equalizerGain;
        v.equalizerPos = n.equalizerPos;
        v.detectedOn = n.detectedOn;
    }
}

// A copy taken under the lock, so its fields all come from one moment.
AnalysisSettings DetectorSetup::settingsSnapshot() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

}  // namespace reviv
