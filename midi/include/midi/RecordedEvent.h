#pragma once
// One recorded MIDI event, timed in engine samples.
#include <cstdint>

namespace reviv {

struct RecordedEvent {
    uint32_t time = 0;     // recordClock value: engine samples at 11025 per second
    uint32_t message = 0;  // short message: status bits 0-7, data1 8-15, data2 16-23
    float level = 0;       // note-on: the note's mean level; note-off: that of its note-on;
                           // pitch bend: the key of the note it was sent for
};

}  // namespace reviv
