#include "settings/SettingsIo.h"

#include "midi/PitchBendWords.h"

#include <string>

namespace reviv {

namespace {

// How one integer key is validated when read.
struct KeyRule {
    int32_t sentinel;
    int32_t low;
    int32_t high;
    bool keepsCurrent;  // an invalid value keeps the model's value instead of `fallback`
    int32_t fallback;
};

constexpr KeyRule flag(int32_t fallback) { return {BooleanSentinel, 0, 1, false, fallback}; }
constexpr KeyRule range(int32_t low, int32_t high, int32_t fallback) {
    return {IntegerSentinel, low, high, false, fallback};
}

// Calls visit(name, field, rule) for every settings key in the stored order.
// Model is SettingsModel or const SettingsModel.
template <typename Model, typename Visit>
void visitKeys(Model& m, Visit&& visit) {
    visit("Auto Tune", m.autoTune, flag(0));
    visit("IsSingleVoice", m.singleVoice, flag(0));
    visit("Floating Volume", m.floatingVolume, flag(1));
    visit("Transpose", m.transpose, KeyRule{TransposeSentinel, -120, 120, false, 0});
    visit("Volume", m.volume, range(0, 127, 100));
    visit("MIDI Channel", m.midiChannel, range(0, 15, 0));
    visit("MIDI Instrument", m.midiInstrument, range(0, 127, 0));
    visit("Tune Position", m.tunePosition, range(0, 400, 200));
    visit("Sensitivity", m.sensitivityPosition, range(0, 1000, 500));
    visit("Selectivity", m.selectivityPosition, range(0, 1000, 500));
    visit("Sharpness", m.sharpnessPosition, range(0, 1000, 500));
    for (int i = 0; i < NoteCount; ++i)
        visit("Filter " + std::to_string(i) + " Scale", m.equalizerPos[i], range(0, 2000, DefaultEqualizerPos));
    for (int i = 0; i < NoteCount; ++i)
        visit("Not muted " + std::to_string(i), m.notMuted[i], KeyRule{BooleanSentinel, 0, 1, true, 0});
    for (int k = 0; k < HarmonicCount; ++k)
        visit("Harmonic " + std::to_string(k + 1) + " Scale", m.harmonicScale[k],
              KeyRule{IntegerSentinel, k == 0 ? 1 : 0, 1000, true, 0});
    visit("Gate", m.gatePosition, range(0, 1000, 800));
    visit("Minimal Duration", m.minimalDurationMs, KeyRule{IntegerSentinel, 0, MaxMinimalDurationMs, true, 0});
}

int32_t readChecked(const IniDocument& doc, std::string_view key, int32_t current, const KeyRule& rule) {
    const int32_t v = doc.readInt(DefaultSection, key, rule.sentinel);
    if (v >= rule.low && v <= rule.high) return v;
    return rule.keepsCurrent ? current : rule.fallback;
}

}  // namespace

void loadSettings(const IniDocument& doc, SettingsModel& model) {
    visitKeys(model, [&](const std::string& key, int32_t& field, const KeyRule& rule) {
        field = readChecked(doc, key, field, rule);
    });
    // A key of this program's own, after the others: a file without it is
    // a file of the analysis the controls set.
    model.automatic = readChecked(doc, AutomaticAnalysisKey, model.automatic, flag(0));
    model.lowLatency = readChecked(doc, LowLatencyKey, model.lowLatency, flag(0));
    model.pitchBend = readChecked(doc, PitchBendKey, model.pitchBend, flag(0));
    model.pitchBendRange =
        readChecked(doc, PitchBendRangeKey, model.pitchBendRange, range(MinBendRange, MaxBendRange, DefaultBendRange));
}

void loadSettings(const Profile& profile, SettingsModel& model) {
    loadSettings(profile.read(), model);
}

void writeSettings(IniDocument& doc, const SettingsModel& model) {
    visitKeys(model, [&](const std::string& key, const int32_t& field, const KeyRule&) {
        doc.setInt(DefaultSection, key, field);
    });
    // Written once used, so that files that never used it keep the keys they always had.
    if (model.automatic != 0 || doc.readInt(DefaultSection, AutomaticAnalysisKey, BooleanSentinel) != BooleanSentinel)
        doc.setInt(DefaultSection, AutomaticAnalysisKey, model.automatic);
    if (model.lowLatency != 0 || doc.readInt(DefaultSection, LowLatencyKey, BooleanSentinel) != BooleanSentinel)
        doc.setInt(DefaultSection, LowLatencyKey, model.lowLatency);
    const bool bendUsed =
        model.pitchBend != 0 || doc.readInt(DefaultSection, PitchBendKey, BooleanSentinel) != BooleanSentinel;
    if (bendUsed) doc.setInt(DefaultSection, PitchBendKey, model.pitchBend);
    if (bendUsed || model.pitchBendRange != DefaultBendRange ||
        doc.readInt(DefaultSection, PitchBendRangeKey, IntegerSentinel) != IntegerSentinel)
        doc.setInt(DefaultSection, PitchBendRangeKey, model.pitchBendRange);
}

bool saveSettings(Profile& profile, const SettingsModel& model) {
    return profile.update([&](IniDocument& doc) {
        writeSettings(doc, model);
        return true;
    });
}

void loadWindowSettings(const IniDocument& doc, WindowSettings& window, bool speakerAvailable) {
    const auto readFlag = [&](std::string_view key, int32_t fallback) {
        const int32_t v = doc.readInt(DefaultSection, key, BooleanSentinel);
        return (v == 0 || v == 1) ? v : fallback;
    };
    window.midiMustPlay = readFlag("MidiMustPlay", 1);
    window.speakerMustPlay = speakerAvailable ? readFlag("SpeakerMustPlay", window.speakerMustPlay) : 0;
    window.startWaveIn = readFlag("Start Wave In", 1);
    window.loop = readFlag("Loop", 0);
    window.alignOnsets = readFlag("Align Onsets", 0);
    window.waveInDevice = doc.readString(DefaultSection, "WaveIn Device", "");
    window.waveInDeviceId = doc.readString(DefaultSection, "WaveIn Device Id", "");
    window.midiOutDevice = doc.readString(DefaultSection, "MidiOut Device", "");
    window.midiOutDeviceId = doc.readString(DefaultSection, "MidiOut Device Id", "");
}

void writeWindowSettings(IniDocument& doc, const WindowSettings& window) {
    doc.set(DefaultSection, "WaveIn Device", window.waveInDevice);
    // A key of this program's own, beside the name: which device exactly,
    // so that a restart opens the same one. Written once there is one.
    if (!window.waveInDeviceId.empty() || !doc.readString(DefaultSection, "WaveIn Device Id", "").empty())
        doc.set(DefaultSection, "WaveIn Device Id", window.waveInDeviceId);
    doc.set(DefaultSection, "MidiOut Device", window.midiOutDevice);
    if (!window.midiOutDeviceId.empty() || !doc.readString(DefaultSection, "MidiOut Device Id", "").empty())
        doc.set(DefaultSection, "MidiOut Device Id", window.midiOutDeviceId);
    doc.setInt(DefaultSection, "MidiMustPlay", window.midiMustPlay);
    doc.setInt(DefaultSection, "SpeakerMustPlay", window.speakerMustPlay);
    doc.setInt(DefaultSection, "Start Wave In", window.startWaveIn);
    doc.setInt(DefaultSection, "Loop", window.loop);
    // A key of this program's own: written once it was turned on, so that a
    // profile that never used it keeps the keys it always had.
    if (window.alignOnsets != 0 || doc.readInt(DefaultSection, "Align Onsets", BooleanSentinel) != BooleanSentinel)
        doc.setInt(DefaultSection, "Align Onsets", window.alignOnsets);
}

bool saveProfileOnClose(Profile& profile, const WindowSettings& window, const SettingsModel& model) {
    return profile.update([&](IniDocument& doc) {
        writeWindowSettings(doc, window);
        writeSettings(doc, model);
        return true;
    });
}

}  // namespace reviv
