#pragma once
// A Standard MIDI File rewritten as an Arrangement asks. The notes keep their
// times in seconds: with a new tempo every tick is recomputed, on a division
// (ticks per quarter note, a multiple of 4) whose tick divides the file's
// ticks where it can, so that every time from the first bar line on stays
// exact to the microsecond; a lead-in of its own tempo before the first bar
// line puts the bars on the music's beats. The tempo, time and key
// signatures go into the first track; every other event stays in its track
// and order.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "music/Arrangement.h"

namespace reviv::music {

struct ArrangedFile {
    std::vector<uint8_t> bytes;
    ArrangementReport report;
};

// The file rewritten; nothing when it is no MIDI file this reads (a
// time code division included). An arrangement that asks for nothing gives
// the bytes unchanged.
std::optional<ArrangedFile> arrangeFile(std::span<const uint8_t> file, const Arrangement& arrangement);

}  // namespace reviv::music
