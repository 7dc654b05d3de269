/*
 * Adapts the player to the document interface. The player's states fold into three: Closed,
 * Loaded, and InUse for any other. Player results become true only for Ok. Loop, length,
 * tick-to-time conversion and the loaded image are forwarded unchanged.
 */
#include "session/PlayerDocument.h"

namespace reviv {

DocumentState PlayerDocument::state() const {
    switch (player_.state()) {
        case PlayerState::Closed: return DocumentState::Closed;
        case PlayerState::Loaded: return DocumentState::Loaded;
        // Any player state other than Closed and Loaded maps to InUse.
        default: return DocumentState::InUse;
    }
}

bool PlayerDocument::loop() const { return player_.loop(); }

void PlayerDocument::setLoop(bool on) { player_.setLoop(on); }

uint32_t PlayerDocument::lengthTicks() const { return player_.lengthTicks(); }

// Any PlayerResult but Ok is false; the player's own reason is not passed on.
bool PlayerDocument::loadMemory(const uint8_t* bytes, uint32_t size) {
    return player_.loadMemory({bytes, size}) == PlayerResult::Ok;
}

bool PlayerDocument::addTrack(const uint8_t* bytes, uint32_t size) {
    return player_.addTrack({bytes, size}) == PlayerResult::Ok;
}

uint32_t PlayerDocument::ticksToMs(uint32_t ticks) const { return player_.ticksToMs(ticks); }

uint32_t PlayerDocument::msToTicksUnlimited(uint32_t ms) const { return player_.msToTicksUnlimited(ms); }

const uint8_t* PlayerDocument::image() const { return player_.image(); }

uint32_t PlayerDocument::imageSize() const { return player_.imageSize(); }

}  // namespace reviv
