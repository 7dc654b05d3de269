/*
 * Copies the recorder fields from the settings model, turning floating volume into a bool, and
 * adds the caller's spectrum height.
 */
#include "settings/RecorderSetup.h"

namespace reviv {

RecorderSettings recorderSettingsOf(const SettingsModel& s, int spectrumHeight) {
    RecorderSettings r;
    r.minimalDurationMs = s.minimalDurationMs;
    r.floatingVolume = s.floatingVolume != 0;
    r.spectrumHeight = spectrumHeight;
    return r;
}

}  // namespace reviv
