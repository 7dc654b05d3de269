#pragma once
// The MIDI file player as the note output sees it: while it plays or is
// paused with an open stream it holds the MIDI device, and live notes go out
// on its stream. Every member may be called from any thread.
#include <cstdint>

namespace reviv {

class LivePlayer {
public:
    virtual ~LivePlayer() = default;
    // The state is Playing or Paused.
    virtual bool playingOrPaused() const = 0;
    virtual bool hasOpenStream() const = 0;
    // The end-of-stream work runs; nothing may be sent on the stream meanwhile.
    virtual bool busy() const = 0;
    // Sends a short message on the stream at once (ignored when it has none).
    virtual void sendOnStream(uint32_t word) = 0;
};

}  // namespace reviv
