#pragma once
// Read cursor of one track chunk of a MIDI document. Offsets are into the
// document's image.
#include <cstdint>

namespace reviv {

struct SmfTrack {
    uint32_t dataOffset = 0;     // first byte after the 8-byte chunk header
    uint32_t dataLength = 0;     // length of the track data from the chunk header
    uint32_t trackTick = 0;      // absolute tick of the last event read from this track
    uint32_t bytesLeft = 0;      // unread bytes of the track
    uint32_t cursor = 0;         // next unread byte
    uint8_t runningStatus = 0;   // last channel status byte; 0 = none
    bool ended = false;          // the end-of-track event has been read
};

}  // namespace reviv
