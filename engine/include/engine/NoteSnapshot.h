#pragma once
// What the displays draw of the 88 notes, copied in one piece under the
// detector's lock (see NoteDetector::snapshot). The detector fills the
// analysis's values; the keyboard and filter flags belong to the note output,
// which fills them in the same locked step.
#include <array>
#include <cstdint>

#include "engine/NoteFilter.h"

namespace reviv {

struct NoteView {
    float amplitude = 0;
    float energy = 0;
    float equalizerGain = 0;
    int32_t detectedOn = 0;
    int32_t keyboardOn = 0;  // held on the on-screen keyboard
    int32_t notMuted = 1;    // passes the note filter to the outputs
    int32_t equalizerPos = 0;
};

using NoteSnapshot = std::array<NoteView, NoteCount>;

}  // namespace reviv
