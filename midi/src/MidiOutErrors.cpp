#include "midi/MidiOutErrors.h"

namespace reviv {

std::string_view midiOutOpenMessage(uint32_t code) {
    switch (code) {
    case 2: return "midiOutOpen: The specified device identifier is out of range.";
    case 4: return "midiOutOpen: The specified resource is already allocated.";
    case 7: return "midiOutOpen: The system is unable to allocate or lock memory.";
    case 11: return "midiOutOpen: The specified pointer or structure is invalid.";
    case 68: return "midiOutOpen: No MIDI port was found.";
    default: return "midiOutOpen: Error.";
    }
}

}  // namespace reviv
