// Life cycle of the detector, its locked public operations and the changes
// the controls make while it runs.
#include "engine/NoteDetector.h"

#include <cmath>

#include "BankKernels.h"
#include "engine/NoteWords.h"

namespace reviv {

const float NoteDetector::powerDecay = static_cast<float>(std::exp(-11 / (11025 * 0.01)));
const float NoteDetector::tuneSmoothing = static_cast<float>(std::exp(-110 / (11025 * 0.2)));
const float NoteDetector::tuneSmoothingGain = 1.0f / (1.0f - NoteDetector::tuneSmoothing);
const float NoteDetector::quickPowerDecay = static_cast<float>(std::exp(-11 / (11025 * 0.004)));

NoteDetector::NoteDetector() : kernels_(&bankKernels()) {
    {
        std::lock_guard lock(mutex_);
        takeCoefficients();
    }
    resetFilters();
    for (NoteFilter& n : notes_) {
        n.keyboardOn = 0;
        n.notMuted = 1;
    }
    std::lock_guard lock(mutex_);
    takeFitCouplings();
}

void NoteDetector::resetFilters() {
    std::lock_guard lock(mutex_);
    resetFiltersUnlocked();
}

void NoteDetector::restartCycle() {
    std::lock_guard lock(mutex_);
    resetFiltersUnlocked();
    blockCountdown_ = BlockLength;
    decisionCountdown_ = DecisionPeriod;
}

void NoteDetector::computeCoefficients(double beta, int tunePos) {
    std::lock_guard lock(mutex_);
    computeCoefficientsUnlocked(beta, tunePos);
}

void NoteDetector::scaleInputs(int sensitivityValue, int spectrumHeight) {
    std::lock_guard lock(mutex_);
    scaleInputsUnlocked(sensitivityValue, spectrumHeight);
}

void NoteDetector::setEqualizer(int i, int pos) {
    std::lock_guard lock(mutex_);
    setEqualizerUnlocked(i, pos);
}

void NoteDetector::computeSpeakerFreqs(double transpose) {
    std::lock_guard lock(mutex_);
    computeSpeakerFreqsUnlocked(transpose);
}

void NoteDetector::buildNoteMessages(int transpose, int channel, int velocity) {
    std::lock_guard lock(mutex_);
    buildNoteMessagesUnlocked(transpose, channel, velocity);
}

void NoteDetector::computeSharpness() {
    std::lock_guard lock(mutex_);
    computeSharpnessUnlocked();
}

void NoteDetector::computeGate() {
    std::lock_guard lock(mutex_);
    computeGateUnlocked();
}

void NoteDetector::computeHarmonicModel() {
    std::lock_guard lock(mutex_);
    computeHarmonicModelUnlocked();
}

void NoteDetector::resetAutoTune() {
    std::lock_guard lock(mutex_);
    resetAutoTuneUnlocked();
}

void NoteDetector::startUp(int spectrumHeight, const AnalysisSettings& settings,
                           std::span<const int32_t, NoteCount> equalizerPos,
                           std::span<const int32_t, NoteCount> notMuted) {
    std::lock_guard lock(mutex_);
    for (NoteFilter& n : notes_) n.blockTable.fill(BlockWeight{0, 0});
    resetFiltersUnlocked();
    for (NoteFilter& n : notes_) {
        n.keyboardOn = 0;
        n.notMuted = 1;
    }
    spectrumHeight_ = spectrumHeight;
    storeSettingsUnlocked(settings, equalizerPos, notMuted);
    applySettingsUnlocked();
}

void NoteDetector::startUp(int spectrumHeight, const AnalysisSettings& settings) {
    std::array<int32_t, NoteCount> equalizerPos;
    equalizerPos.fill(DefaultEqualizerPos);
    std::array<int32_t, NoteCount> notMuted;
    notMuted.fill(1);
    startUp(spectrumHeight, settings, equalizerPos, notMuted);
}

void NoteDetector::setSpectrumHeight(int height) {
    std::lock_guard lock(mutex_);
    spectrumHeight_ = height;
}

void NoteDetector::storeSettings(const AnalysisSettings& settings,
                                 std::span<const int32_t, NoteCount> equalizerPos,
                                 std::span<const int32_t, NoteCount> notMuted) {
    std::lock_guard lock(mutex_);
    storeSettingsUnlocked(settings, equalizerPos, notMuted);
}

void NoteDetector::storeSettingsUnlocked(const AnalysisSettings& settings,
                                         std::span<const int32_t, NoteCount> equalizerPos,
                                         std::span<const int32_t, NoteCount> notMuted) {
    const bool wasQuick = settings_.lowLatency != 0;
    settings_ = settings;
    if ((settings.lowLatency != 0) != wasQuick) {
        settings_.lowLatency = wasQuick ? 1 : 0;
        setLowLatencyUnlocked(!wasQuick);
    }
    for (std::size_t i = 0; i < notes_.size(); ++i) {
        notes_[i].equalizerPos = equalizerPos[i];
        notes_[i].notMuted = notMuted[i] != 0 ? 1 : 0;
    }
    resetAutoTuneUnlocked();
    computeGateUnlocked();
}

void NoteDetector::applySettings() {
    std::lock_guard lock(mutex_);
    applySettingsUnlocked();
}

void NoteDetector::applySettingsUnlocked() {
    computeCoefficientsUnlocked(settings_.bandwidth, settings_.tunePos);
    scaleInputsUnlocked(settings_.sensitivityValue, spectrumHeight_);
    computeGateUnlocked();
    computeSharpnessUnlocked();
    computeSpeakerFreqsUnlocked(settings_.output.transpose);
    buildNoteMessagesUnlocked(settings_.output.transpose, settings_.output.channel, settings_.output.volume);
    for (int i = 0; i < NoteCount; ++i) setEqualizerUnlocked(i, rec(i).equalizerPos);
    computeHarmonicModelUnlocked();
}

void NoteDetector::applySettingsFile() {
    std::lock_guard lock(mutex_);
    resetMethodUnlocked();
    computeSpeakerFreqsUnlocked(settings_.output.transpose);
    buildNoteMessagesUnlocked(settings_.output.transpose, settings_.output.channel, settings_.output.volume);
    computeCoefficientsUnlocked(settings_.bandwidth, settings_.tunePos);
    scaleInputsUnlocked(settings_.sensitivityValue, spectrumHeight_);
    computeGateUnlocked();
    for (int i = 0; i < NoteCount; ++i) setEqualizerUnlocked(i, rec(i).equalizerPos);
    computeHarmonicModelUnlocked();
    computeSharpnessUnlocked();
}

bool NoteDetector::setTunePosition(int pos) {
    std::lock_guard lock(mutex_);
    if (pos == settings_.tunePos) return false;
    settings_.tunePos = pos;
    computeCoefficientsUnlocked(settings_.bandwidth, pos);
    scaleInputsUnlocked(settings_.sensitivityValue, spectrumHeight_);
    return true;
}

bool NoteDetector::setSensitivityPosition(int pos) {
    std::lock_guard lock(mutex_);
    const int value = 1000 - pos;
    if (value == settings_.sensitivityValue) return false;
    settings_.sensitivityValue = value;
    scaleInputsUnlocked(value, spectrumHeight_);
    return true;
}

bool NoteDetector::setSelectivityPosition(int pos) {
    std::lock_guard lock(mutex_);
    if (pos == settings_.selectivityPos) return false;
    settings_.selectivityPos = pos;
    computeCoefficientsUnlocked(bandwidthForSelectivity(pos), settings_.tunePos);
    scaleInputsUnlocked(settings_.sensitivityValue, spectrumHeight_);
    computeSharpnessUnlocked();
    return true;
}

bool NoteDetector::setSharpnessPosition(int pos) {
    std::lock_guard lock(mutex_);
    if (pos == settings_.sharpnessPos) return false;
    settings_.sharpnessPos = pos;
    computeSharpnessUnlocked();
    return true;
}

bool NoteDetector::setGatePosition(int pos) {
    std::lock_guard lock(mutex_);
    if (pos == settings_.gatePos) return false;
    settings_.gatePos = pos;
    computeGateUnlocked();
    return true;
}

void NoteDetector::setTranspose(int semitones) {
    std::lock_guard lock(mutex_);
    setTransposeUnlocked(semitones);
}

void NoteDetector::setTransposeUnlocked(int semitones) {
    settings_.output.transpose = semitones;
    computeSpeakerFreqsUnlocked(semitones);
    buildNoteMessagesUnlocked(semitones, settings_.output.channel, settings_.output.volume);
}

void NoteDetector::setChannel(int channel) {
    std::lock_guard lock(mutex_);
    setChannelUnlocked(channel);
}

void NoteDetector::setChannelUnlocked(int channel) {
    settings_.output.channel = channel;
    buildNoteMessagesUnlocked(settings_.output.transpose, channel, settings_.output.volume);
}

void NoteDetector::setVolume(int velocity) {
    std::lock_guard lock(mutex_);
    setVolumeUnlocked(velocity);
}

void NoteDetector::setVolumeUnlocked(int velocity) {
    settings_.output.volume = velocity;
    setNoteOnVelocity(notes_, velocity);
}

void NoteDetector::setInstrument(int program) {
    std::lock_guard lock(mutex_);
    settings_.output.instrument = program;
}

void NoteDetector::setHarmonicScale(const std::array<int32_t, 4>& scale) {
    std::lock_guard lock(mutex_);
    settings_.harmonicScale = scale;
    computeHarmonicModelUnlocked();
}

void NoteDetector::resetMethodUnlocked() {
    for (NoteFilter& n : notes_) n.detectedOn = 0;
    currentVoice_ = 0;
}

void NoteDetector::setMethod(bool singleVoice) {
    std::lock_guard lock(mutex_);
    settings_.singleVoice = singleVoice ? 1 : 0;
    resetMethodUnlocked();
}

void NoteDetector::setAutoTune(bool on) {
    std::lock_guard lock(mutex_);
    resetAutoTuneUnlocked();
    settings_.autoTune = on ? 1 : 0;
}

void NoteDetector::setLowLatency(bool on) {
    std::lock_guard lock(mutex_);
    setLowLatencyUnlocked(on);
}

void NoteDetector::setPitchBend(bool on) {
    std::lock_guard lock(mutex_);
    setPitchBendHeld(on);
}

void NoteDetector::setPitchBendRange(int semitones) {
    std::lock_guard lock(mutex_);
    setPitchBendRangeHeld(semitones);
}

void NoteDetector::setNotMuted(int i, bool notMuted) {
    std::lock_guard lock(mutex_);
    rec(i).notMuted = notMuted ? 1 : 0;
}

void NoteDetector::setKeyboardOn(int i, bool on) {
    std::lock_guard lock(mutex_);
    rec(i).keyboardOn = on ? 1 : 0;
}

void NoteDetector::setListener(NoteListener* listener) {
    std::lock_guard lock(mutex_);
    listener_ = listener;
}

void NoteDetector::processSample(float x) {
    std::lock_guard lock(mutex_);
    processSamplesUnlocked(&x, 1);
}

void NoteDetector::processSamples(const float* samples, std::size_t count) {
    std::lock_guard lock(mutex_);
    processSamplesUnlocked(samples, count);
}

// From the amplitudes and powers in the records.
void NoteDetector::fitHarmonics() {
    std::lock_guard lock(mutex_);
    takeRecords();
    fitHarmonicsUnlocked();
    publishFit();
}

void NoteDetector::decideNotes() {
    std::lock_guard lock(mutex_);
    decideNotesUnlocked();
    applyProposedTune();
}

void NoteDetector::snapshot(NoteSnapshot& out) const {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < notes_.size(); ++i) {
        const NoteFilter& n = notes_[i];
        out[i] = NoteView{n.amplitude, n.energy, n.equalizerGain, n.detectedOn, n.keyboardOn};
    }
}

AnalysisSettings NoteDetector::settingsSnapshot() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

}  // namespace reviv
