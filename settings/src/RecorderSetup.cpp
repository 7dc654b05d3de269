#include "settings/RecorderSetup.h"

namespace reviv {

RecorderSettings recorderSettingsOf(const SettingsModel& s, int spectrumHeight) {
    RecorderSettings r;
    r.minimalDurationMs = s.minimalDurationMs;
    r.floatingVolume = s.floatingVolume != 0;
    r.volume = s.volume;
    r.spectrumHeight = spectrumHeight;
    r.channel = s.midiChannel;
    r.instrument = s.midiInstrument;
    return r;
}

}  // namespace reviv
