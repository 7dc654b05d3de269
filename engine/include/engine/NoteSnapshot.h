#pragma once
// What the displays draw of the 88 notes, copied in one piece under the
// detector's lock (see NoteDetector::snapshot).
#include <array>
#include <cstdint>

#include "engine/NoteFilter.h"

namespace reviv {

struct NoteView {
    float amplitude = 0;
    float energy = 0;
    float equalizerGain = 0;
    int32_t detectedOn = 0;
    int32_t keyboardOn = 0;
};

using NoteSnapshot = std::array<NoteView, NoteCount>;

}  // namespace reviv
