#pragma once
// Tick length of a MIDI stream. A division with bit 15 clear counts ticks per
// quarter note at `tempo` microseconds per quarter; with bit 15 set the high
// byte is a negative frame rate (-29 counts as 30 frames) and the low byte
// ticks per frame, and the tempo does not matter. 0 for a division of no use.
#include <cstdint>

namespace reviv {

constexpr double nanosecondsPerTick(uint32_t division, uint32_t tempo) {
    if ((division & 0x8000) == 0) {
        if (division == 0) return 0.0;
        return static_cast<double>(tempo) * 1000.0 / static_cast<double>(division);
    }
    int fps = -static_cast<int>(static_cast<int8_t>(static_cast<uint8_t>(division >> 8)));
    if (fps == 29) fps = 30;
    const uint32_t ticksPerFrame = division & 0xFF;
    if (fps <= 0 || ticksPerFrame == 0) return 0.0;
    return 1e9 / (static_cast<double>(fps) * ticksPerFrame);
}

}  // namespace reviv
