#pragma once
// One tempo change of a MIDI document, with the milliseconds from the start of
// the document to it.
#include <cstdint>

namespace reviv {

struct TempoMapEntry {
    uint32_t tick = 0;   // absolute tick of the change
    uint32_t ms = 0;     // milliseconds from tick 0 to it
    uint32_t tempo = 0;  // microseconds per quarter note (24 bits)
};

}  // namespace reviv
