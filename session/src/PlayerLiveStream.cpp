#include "session/PlayerLiveStream.h"

namespace reviv {

bool PlayerLiveStream::playingOrPaused() const {
    const PlayerState s = player_.state();
    return s == PlayerState::Playing || s == PlayerState::Paused;
}

bool PlayerLiveStream::hasOpenStream() const { return player_.hasStream(); }

bool PlayerLiveStream::busy() const { return player_.busy(); }

// The result is ignored: a live note that finds no stream is simply not heard.
void PlayerLiveStream::sendOnStream(uint32_t word) { player_.sendShortMessage(word); }

}  // namespace reviv
