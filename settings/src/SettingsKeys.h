#pragma once
// The settings keys of section "Default" with the rule each is read by, in
// the stored order: shared by reading, writing and checking a settings file.
#include <cstdint>
#include <string>

#include "midi/PitchBendWords.h"
#include "settings/SettingsIo.h"

namespace reviv {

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

// This program's own keys after them, with their rules.
template <typename Model, typename Visit>
void visitOwnKeys(Model& m, Visit&& visit) {
    visit(std::string(AutomaticAnalysisKey), m.automatic, flag(0));
    visit(std::string(LowLatencyKey), m.lowLatency, flag(0));
    visit(std::string(PitchBendKey), m.pitchBend, flag(0));
    visit(std::string(PitchBendRangeKey), m.pitchBendRange, range(MinBendRange, MaxBendRange, DefaultBendRange));
}

}  // namespace reviv
