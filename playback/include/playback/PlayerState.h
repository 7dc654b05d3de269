#pragma once
#include <cstdint>

namespace reviv {

// Where the MIDI stream player is in its life; the values are fixed.
enum class PlayerState : uint32_t {
    Closed = 0,     // no file
    Loaded = 1,     // file loaded, stream closed or idle
    Queueing = 2,   // preroll in progress
    Cued = 3,       // buffers queued, stream paused at the start position
    Playing = 4,
    Paused = 5,
    Stopping = 6,   // stop requested, buffers returning
    Resetting = 7,  // an open stream is being reset before a new preroll
};

}  // namespace reviv
