#pragma once
// The message shown when a MIDI output device cannot be opened.
#include <cstdint>
#include <string_view>

namespace reviv {

std::string_view midiOutOpenMessage(uint32_t code);

}  // namespace reviv
