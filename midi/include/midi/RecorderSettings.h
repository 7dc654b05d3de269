#pragma once
// The user's settings that are the recorder's own. The volume, channel and
// instrument of a recording are the output controls it reads from the note
// detector (OutputControls).
#include <cstdint>

namespace reviv {

struct RecorderSettings {
    int32_t minimalDurationMs = 50;  // "Minimal Duration": shorter notes are dropped, shorter gaps merged
    bool floatingVolume = true;      // velocities from the measured levels instead of the fixed volume
    int32_t spectrumHeight = 100;    // spectrum display height in pixels; scales keyboard levels
};

}  // namespace reviv
