#pragma once
// What the recorder takes from the window's controls once the settings are
// loaded: minimal duration, volume mode, volume, channel and instrument, and
// the spectrum height that scales keyboard levels.
#include "midi/RecorderSettings.h"
#include "settings/SettingsModel.h"

namespace reviv {

RecorderSettings recorderSettingsOf(const SettingsModel& settings, int spectrumHeight);

}  // namespace reviv
