#pragma once
// States of the stream player that holds the MIDI document. The values are
// fixed: they are compared and stored as plain numbers elsewhere.
#include <cstdint>

namespace reviv {

enum class PlayerState : uint32_t {
    Closed = 0,     // no document
    Loaded = 1,     // document loaded, stream closed or idle
    Queueing = 2,   // preroll in progress
    Cued = 3,       // buffers queued, paused at the start position
    Playing = 4,
    Paused = 5,
    Stopping = 6,   // stop requested, buffers returning
    Resetting = 7,  // an open stream is being reset before a new preroll
};

}  // namespace reviv
