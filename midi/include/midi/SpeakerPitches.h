#pragma once
// The PC speaker's tone of each of the 88 notes at the transpose.
#include <array>
#include <cstdint>

#include "engine/NoteFilter.h"

namespace reviv {

class SpeakerPitches {
public:
    // Note i's frequency shifted by `transpose` semitones, truncated to whole
    // Hz; 0 (not playable) below 36.5 Hz and above 32766.49 Hz.
    void build(double transpose);
    uint16_t operator[](int note) const { return hz_[static_cast<std::size_t>(note)]; }

private:
    std::array<uint16_t, NoteCount> hz_{};
};

}  // namespace reviv
