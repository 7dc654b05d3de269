#include "midi/MidiOutErrors.h"

#include <gtest/gtest.h>

namespace reviv {
namespace {

TEST(MidiOutErrors, EachOpenCodeHasItsText) {
    struct Case {
        uint32_t code;
        const char* text;
    };
    const Case cases[] = {
        {2, "midiOutOpen: The specified device identifier is out of range."},
        {4, "midiOutOpen: The specified resource is already allocated."},
        {7, "midiOutOpen: The system is unable to allocate or lock memory."},
        {11, "midiOutOpen: The specified pointer or structure is invalid."},
        {68, "midiOutOpen: No MIDI port was found."},
        {1, "midiOutOpen: Error."},
        {6, "midiOutOpen: Error."},
        {0xFFFFFFFF, "midiOutOpen: Error."},
    };
    for (const auto& c : cases) EXPECT_EQ(midiOutOpenMessage(c.code), c.text) << c.code;
}

}  // namespace
}  // namespace reviv
