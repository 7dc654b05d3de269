#pragma once
// What the recorder takes from the settings once they are loaded: the
// minimal duration, the volume mode and the spectrum height that scales
// keyboard levels. Volume, channel and instrument it reads from the note
// detector's output controls.
#include "midi/RecorderSettings.h"
#include "settings/SettingsModel.h"

namespace reviv {

RecorderSettings recorderSettingsOf(const SettingsModel& settings, int spectrumHeight);

}  // namespace reviv
