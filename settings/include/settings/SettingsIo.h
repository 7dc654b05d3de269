#pragma once
// Reading and writing the settings keys of section "Default", always in the
// same order (the order of the file a save creates):
//   "Auto Tune", "IsSingleVoice", "Floating Volume", "Transpose", "Volume",
//   "MIDI Channel", "MIDI Instrument", "Tune Position", "Sensitivity",
//   "Selectivity", "Sharpness", "Filter %d Scale" (notes 0..87),
//   "Not muted %d" (0..87), "Harmonic %d Scale" (1..4), "Gate",
//   "Minimal Duration", and this program's own "Automatic Analysis",
//   "Low Latency", "Pitch Bend" and "Pitch Bend Range".
// A key is read with a sentinel outside its range, so an absent key and an
// invalid value are one case: the key takes its fallback, or keeps the
// model's current value for the filter flags, the harmonic model and the
// minimal duration. A settings file is the same format with only these keys;
// the profile adds the window keys and the "Working Directory" section.
#include "settings/IniDocument.h"
#include "settings/Profile.h"
#include "settings/SettingsModel.h"
#include "settings/WindowSettings.h"

#include <cstdint>
#include <string_view>

namespace reviv {

inline constexpr std::string_view ProfileFileName = "Revivaruvivodi.cfg";
inline constexpr std::string_view SettingsFileExtension = "stx";
inline constexpr std::string_view DefaultSection = "Default";

// Read defaults that no valid value can equal.
inline constexpr int32_t BooleanSentinel = -777;
inline constexpr int32_t IntegerSentinel = -1;
inline constexpr int32_t TransposeSentinel = -121;

// After "Minimal Duration": 1 turns the automatic analysis on (levelled
// input, pitch check). Written only by a model that has used it, or into a
// file that has it already; absent or invalid reads as 0.
inline constexpr std::string_view AutomaticAnalysisKey = "Automatic Analysis";
// After it: 1 turns the low-latency decision on (notes as soon as they are
// sung, for playing along live). Written and read the same way.
inline constexpr std::string_view LowLatencyKey = "Low Latency";
// After it: 1 sends the sung pitch between the semitones as pitch bend on
// the notes' channel. Written and read the same way.
inline constexpr std::string_view PitchBendKey = "Pitch Bend";
// After it: the semitones of a full bend, 1..24 (absent or invalid: 2).
// Written once "Pitch Bend" was used, or the range was changed.
inline constexpr std::string_view PitchBendRangeKey = "Pitch Bend Range";

void loadSettings(const IniDocument& doc, SettingsModel& model);
void loadSettings(const Profile& profile, SettingsModel& model);

void writeSettings(IniDocument& doc, const SettingsModel& model);
// One atomic replacement of the file; other sections and keys stay.
WriteResult saveSettings(Profile& profile, const SettingsModel& model);

// "MidiMustPlay", "SpeakerMustPlay", "Start Wave In", "Loop", "Align Onsets" and the two
// device names. Without a PC speaker the speaker key is not read and the flag
// is forced off.
void loadWindowSettings(const IniDocument& doc, WindowSettings& window, bool speakerAvailable);
void writeWindowSettings(IniDocument& doc, const WindowSettings& window);

// What closing the window writes: the window keys, then the settings keys,
// as one replacement of the profile.
WriteResult saveProfileOnClose(Profile& profile, const WindowSettings& window, const SettingsModel& model);

}  // namespace reviv
