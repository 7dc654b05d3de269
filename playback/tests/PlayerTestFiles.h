#pragma once
// Small MIDI files for the player's tests, built with the shared builders.
#include <cstdint>
#include <vector>

#include "testsupport/SmfBuilder.h"

namespace reviv {

using test::smfFile;
using test::TrackBuilder;

// A track of `notes` notes on channel 0, one every `spacing` ticks, each
// sounding for half the spacing.
inline std::vector<uint8_t> noteTrack(int notes, uint32_t spacing = 96) {
    TrackBuilder t;
    for (int i = 0; i < notes; ++i) {
        const auto key = static_cast<uint8_t>(40 + i % 40);
        t.event(i == 0 ? 0 : spacing - spacing / 2, {0x90, key, 0x40});
        t.event(spacing / 2, {0x80, key, 0x00});
    }
    return t.end();
}

}  // namespace reviv
