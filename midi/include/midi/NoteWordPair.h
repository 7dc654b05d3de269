#pragma once
// A note's two MIDI words, sent and recorded unchanged.
#include <cstdint>

namespace reviv {

struct NoteWordPair {
    uint32_t on = 0;   // 0x90 | channel, note number in bits 8-15, velocity in bits 16-23; 0: no MIDI note
    uint32_t off = 0;  // 0x80 | channel, note number in bits 8-15; 0: no MIDI note
};

}  // namespace reviv
