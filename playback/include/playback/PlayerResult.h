#pragma once
// What an operation of the MIDI stream player came to.
#include "playback/SmfResult.h"

namespace reviv {

enum class PlayerResult {
    Ok,
    NoMemory,
    WrongState,      // not allowed in the player's current state
    DeviceNotReady,  // the stream would not open, take a buffer, stop or tell its clock
    BadFile,
};

// The player's result for a reader result.
constexpr PlayerResult playerResultOf(SmfResult r) {
    switch (r) {
    case SmfResult::ReadOk: return PlayerResult::Ok;
    case SmfResult::OutOfMemory: return PlayerResult::NoMemory;
    case SmfResult::BadFile:
    case SmfResult::CannotOpen: return PlayerResult::BadFile;
    case SmfResult::EndOfData:
    case SmfResult::LimitReached: return PlayerResult::WrongState;
    }
    return PlayerResult::BadFile;
}

}  // namespace reviv
