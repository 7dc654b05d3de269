#pragma once
// The message shown when a MIDI output device cannot be opened.
#include <string_view>

#include "platform/MidiOut.h"

namespace reviv {

std::string_view midiOutOpenMessage(MidiOutResult result);

}  // namespace reviv
