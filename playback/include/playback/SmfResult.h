#pragma once
// Result codes of the MIDI document reader. The player translates them for its
// own callers; the values are fixed.
#include <cstdint>

namespace reviv {

enum class SmfResult : uint32_t {
    ReadOk = 0,
    BadFile = 1,
    OutOfMemory = 2,
    CannotOpen = 3,
    EndOfData = 11,
    LimitReached = 12,
};

}  // namespace reviv
