#pragma once
// The user's settings that shape a recording, as the window's controls hold them.
#include <cstdint>

namespace reviv {

struct RecorderSettings {
    int32_t minimalDurationMs = 50;  // "Minimal Duration": shorter notes are dropped, shorter gaps merged
    bool floatingVolume = true;      // velocities from the measured levels instead of the fixed volume
    int32_t volume = 100;            // volume spin position, 0..127
    int32_t spectrumHeight = 100;    // spectrum display height in pixels; scales keyboard levels
    int32_t channel = 0;             // channel list selection, 0..15
    int32_t instrument = 0;          // instrument list selection: the program of the recorded track
};

}  // namespace reviv
