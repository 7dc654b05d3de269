#include "settings/SettingsIo.h"

#include "midi/PitchBendWords.h"
#include "SettingsKeys.h"

#include <string>

namespace reviv {

namespace {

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

WriteResult saveSettings(Profile& profile, const SettingsModel& model) {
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

WriteResult saveProfileOnClose(Profile& profile, const WindowSettings& window, const SettingsModel& model) {
    return profile.update([&](IniDocument& doc) {
        writeWindowSettings(doc, window);
        writeSettings(doc, model);
        return true;
    });
}

}  // namespace reviv
