#pragma once
// What the player copies from a loaded MIDI document.
#include <cstdint>

namespace reviv {

struct SmfFileInfo {
    uint32_t trackCount = 0;
    uint32_t format = 0;
    uint32_t division = 0;
    uint32_t lengthTicks = 0;
};

}  // namespace reviv
