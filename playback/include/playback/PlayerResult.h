#pragma once
// Result codes of the MIDI stream player: 0 or one of these. A stream that
// cannot open or refuses a call makes McierrDeviceNotReady.
#include <cstdint>

#include "playback/SmfResult.h"

namespace reviv {

inline constexpr uint32_t McierrOutOfMemory = 264;
inline constexpr uint32_t McierrUnsupportedFunction = 274;  // not allowed in the current state
inline constexpr uint32_t McierrDeviceNotReady = 276;
inline constexpr uint32_t McierrInvalidFile = 296;

// The player's code for a reader result.
constexpr uint32_t playerResultOf(SmfResult r) {
    switch (r) {
    case SmfResult::ReadOk: return 0;
    case SmfResult::OutOfMemory: return McierrOutOfMemory;
    case SmfResult::BadFile:
    case SmfResult::CannotOpen: return McierrInvalidFile;
    case SmfResult::EndOfData:
    case SmfResult::LimitReached: return McierrUnsupportedFunction;
    }
    return McierrInvalidFile;
}

}  // namespace reviv
