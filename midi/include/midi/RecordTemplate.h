#pragma once
// The file a recording starts from when no document is loaded: format 1, one
// track, 120 ticks per quarter note, and a track holding a text event, 4/4
// time, C major and 600000 microseconds per quarter note (one tick is 5 ms).
#include <array>
#include <cstdint>

namespace reviv {

inline constexpr std::array<uint8_t, 79> RecordTemplate = {
    'M', 'T', 'h', 'd', 0x00, 0x00, 0x00, 0x06,
    0x00, 0x01,  // format 1
    0x00, 0x01,  // one track
    0x00, 0x78,  // 120 ticks per quarter note
    'M', 'T', 'r', 'k', 0x00, 0x00, 0x00, 0x39,
    0x00, 0xFF, 0x01, 0x1C,  // text event of 28 bytes
    'C', 'o', 'n', 'v', 'e', 'r', 't', 'e', 'd', ' ', 'b', 'y', ' ',
    'R', 'e', 'v', 'i', 'v', 'a', 'r', 'u', 'v', 'i', 'v', 'o', 'd', 'i', '\n',
    0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08,  // time signature 4/4
    0x00, 0xFF, 0x59, 0x02, 0x00, 0x00,              // key signature C major
    0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0,        // tempo 600000
    0x00, 0xFF, 0x2F, 0x00,                          // end of track
};

}  // namespace reviv
