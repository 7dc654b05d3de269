#pragma once
// One event of the merged, time-ordered sequence of all tracks.
#include <cstdint>

namespace reviv {

struct SmfEvent {
    uint32_t delta = 0;        // ticks since the previous merged event
    uint8_t status = 0;        // channel status, 0xFF meta, 0xF0 or 0xF7 system exclusive
    uint8_t data1 = 0;         // first data byte, or the meta type
    uint8_t data2 = 0;         // second data byte of three-byte channel messages
    uint32_t paramLength = 0;  // meta and system exclusive: parameter byte count
    uint32_t params = 0;       // meta and system exclusive: offset of the parameters in the image
};

}  // namespace reviv
