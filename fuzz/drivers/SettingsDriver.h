#pragma once
// What the settings fuzzers do with one input: the profile reader followed by
// the settings and window keys loaded from it, then a save and a load again;
// and the three parameter-file readers. The regression tests feed saved
// inputs through these same steps.
#include <span>
#include <string_view>

#include "FuzzCheck.h"
#include "settings/IniDocument.h"
#include "settings/ParameterFiles.h"
#include "settings/SettingsIo.h"

namespace reviv::fuzz {

inline std::string_view asText(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

inline void exerciseProfile(std::span<const uint8_t> bytes) {
    const std::string_view text = asText(bytes);
    IniDocument doc = IniDocument::parse(text);
    check(doc.text() == text, "an untouched document does not give its text back");

    SettingsModel model;
    loadSettings(doc, model);
    WindowSettings window;
    loadWindowSettings(doc, window, true);

    // What is saved reads back as the same values.
    writeWindowSettings(doc, window);
    writeSettings(doc, model);
    const IniDocument saved = IniDocument::parse(doc.text());
    SettingsModel reloaded;
    loadSettings(saved, reloaded);
    check(reloaded == model, "saved settings read back differently");
    WindowSettings windowReloaded;
    loadWindowSettings(saved, windowReloaded, true);
    check(windowReloaded == window, "saved window keys read back differently");
}

inline void exerciseParameterFiles(std::span<const uint8_t> bytes) {
    const std::string_view text = asText(bytes);
    const EqualizerValues equalizer = parseEqualizerText(text);
    for (const int32_t v : equalizer) check(v >= 0 && v <= 2000, "an equalizer value out of range");
    check(parseEqualizerText(formatEqualizerText(equalizer)) == equalizer, "equalizer file does not round-trip");

    const HarmonicValues harmonics = parseHarmonicModelText(text);
    check(parseHarmonicModelText(formatHarmonicModelText(harmonics)) == harmonics,
          "harmonic model file does not round-trip");

    const FilterFlags flags = parseFilterText(text);
    for (const int32_t f : flags) check(f == 0 || f == 1, "a filter flag neither 0 nor 1");
    check(parseFilterText(formatFilterText(flags)) == flags, "filter file does not round-trip");
}

}  // namespace reviv::fuzz
