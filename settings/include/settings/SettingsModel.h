#pragma once
// Every user setting the profile and the settings files keep, as the stored
// values (control positions, not engine values). The window binds its controls
// to one of these and the command-line converter fills one from a settings
// file; `loadSettings` and `saveSettings` (SettingsIo.h) move it to and from
// the INI text, and EngineSettings.h hands it to the note detector.
// Initial values are those before the first load: the fallbacks, and the
// kept-current values of the keys that keep their value when invalid.
#include "engine/AnalysisSettings.h"
#include "platform/MulDiv.h"
#include "engine/NoteDetector.h"
#include "engine/NoteFilter.h"

#include <array>
#include <cstdint>
#include <limits>

namespace reviv {

// The largest minimal duration in milliseconds whose sample count at the
// engine's rate still fits a signed 32-bit integer.
inline constexpr int32_t MaxMinimalDurationMs = [] {
    return mulDiv(std::numeric_limits<int32_t>::max(), 1000, EngineSampleRate)
        .value_or(std::numeric_limits<int32_t>::max());
}();

inline constexpr int HarmonicCount = 4;

struct SettingsModel {
    int32_t autoTune = 0;              // "Auto Tune", 0/1
    int32_t singleVoice = 0;           // "IsSingleVoice", 1 = Single Voice, 0 = polyphony
    int32_t floatingVolume = 1;        // "Floating Volume", 1 = floating, 0 = fixed
    int32_t transpose = 0;             // semitones, -120..120
    int32_t volume = 100;              // velocity 0..127
    int32_t midiChannel = 0;           // 0..15, shown "01".."16"
    int32_t midiInstrument = 0;        // program 0..127
    int32_t tunePosition = 200;        // 0..400
    int32_t sensitivityPosition = 500; // slider position 0..1000 (top = most sensitive)
    int32_t selectivityPosition = 500; // 0..1000
    int32_t sharpnessPosition = 500;   // 0..1000
    std::array<int32_t, NoteCount> equalizerPos = filled(DefaultEqualizerPos);  // 0..2000
    std::array<int32_t, NoteCount> notMuted = filled(1);                        // 0/1
    std::array<int32_t, HarmonicCount> harmonicScale{900, 860, 500, 200};        // 0..1000, first >= 1
    int32_t gatePosition = 800;        // 0..1000
    int32_t minimalDurationMs = 50;    // 0..MaxMinimalDurationMs
    int32_t automatic = 0;             // "Automatic Analysis", 0/1; written only once it was on
    int32_t lowLatency = 0;            // "Low Latency", 0/1; written only once it was on
    int32_t pitchBend = 0;             // "Pitch Bend", 0/1; written only once it was on
    int32_t pitchBendRange = 2;        // "Pitch Bend Range", semitones 1..24; written with "Pitch Bend"

    // Engine values derived from the stored positions.
    int32_t sensitivityValue() const { return 1000 - sensitivityPosition; }
    double bandwidth() const { return bandwidthForSelectivity(selectivityPosition); }
    int32_t minimalDurationSamples() const {
        return mulDiv(EngineSampleRate, minimalDurationMs, 1000).value_or(std::numeric_limits<int32_t>::max());
    }

    friend bool operator==(const SettingsModel&, const SettingsModel&) = default;

private:
    static constexpr std::array<int32_t, NoteCount> filled(int32_t v) {
        std::array<int32_t, NoteCount> a{};
        a.fill(v);
        return a;
    }
};

}  // namespace reviv
