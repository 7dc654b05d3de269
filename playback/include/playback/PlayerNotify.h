#pragma once
// Where the MIDI stream player posts its messages. Called on the player's
// completion thread (or on the caller's, for a move that needs no stream);
// the window delivers them later on its own thread, so the call must not block
// and must not call back into the player.
#include <cstdint>

namespace reviv {

inline constexpr uint32_t PlayerEndMessage = 1;       // played to its end, looping off
inline constexpr uint32_t PlayerMoveDoneMessage = 2;  // a position move is done
// Playback stopped on its own: a buffer could not be refilled or sent again.
inline constexpr uint32_t PlayerStreamFailedMessage = 3;
// A position move could not queue the document at its target: the player is Loaded.
inline constexpr uint32_t PlayerMoveFailedMessage = 4;

class PlayerNotify {
public:
    virtual ~PlayerNotify() = default;
    virtual void postPlayerMessage(uint32_t message) = 0;
};

}  // namespace reviv
