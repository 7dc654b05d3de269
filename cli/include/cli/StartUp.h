#pragma once
// The engine and the recorder started as the main window starts them.
#include <string>

#include "engine/NoteDetector.h"
#include "midi/RecorderSettings.h"
#include "settings/SettingsModel.h"

namespace reviv::cli {

// The settings of a settings file (.stx), read by the profile's own load:
// absent or invalid keys take their fallbacks.
SettingsModel loadSettingsFile(const std::string& path);

// The start-up order of the window: display height, the settings as the
// profile load stores them, then the analysis set-up.
void startEngine(NoteDetector& detector, const SettingsModel& settings, int spectrumHeight);

// What the recorder takes from the window's controls.
RecorderSettings recorderSettings(const SettingsModel& settings, int spectrumHeight);

}  // namespace reviv::cli
