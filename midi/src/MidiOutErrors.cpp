/*
 * Gives the stop message for a failed MIDI output open; any result without its own case, Ok
 * included, gets the generic text.
 */
#include "midi/MidiOutErrors.h"

namespace reviv {

std::string_view midiOutOpenMessage(MidiOutResult result) {
    switch (result) {
    case MidiOutResult::NoSuchDevice: return "midiOutOpen: The specified device identifier is out of range.";
    case MidiOutResult::DeviceBusy: return "midiOutOpen: The specified resource is already allocated.";
    case MidiOutResult::NoMemory: return "midiOutOpen: The system is unable to allocate or lock memory.";
    case MidiOutResult::BadParameter: return "midiOutOpen: The specified pointer or structure is invalid.";
    case MidiOutResult::NoPort: return "midiOutOpen: No MIDI port was found.";
    default: return "midiOutOpen: Error.";
    }
}

}  // namespace reviv
