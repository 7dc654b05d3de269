/*
 * Checks the message shown for each failed open: every failing result in the table must map to its
 * own fixed text, each one prefixed with the call's name.
 */
#include "midi/MidiOutErrors.h"

#include <gtest/gtest.h>

namespace reviv {
namespace {

TEST(MidiOutErrors, EachOpenResultHasItsText) {
    struct Case {
        MidiOutResult result;
        const char* text;
    };
    const Case cases[] = {
        {MidiOutResult::NoSuchDevice, "midiOutOpen: The specified device identifier is out of range."},
        {MidiOutResult::DeviceBusy, "midiOutOpen: The specified resource is already allocated."},
        {MidiOutResult::NoMemory, "midiOutOpen: The system is unable to allocate or lock memory."},
        {MidiOutResult::BadParameter, "midiOutOpen: The specified pointer or structure is invalid."},
        {MidiOutResult::NoPort, "midiOutOpen: No MIDI port was found."},
        {MidiOutResult::Failed, "midiOutOpen: Error."},
    };
    // The result's integer value is streamed into a mismatch's failure message, so a failing row
    // can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(midiOutOpenMessage(c.result), c.text) << static_cast<int>(c.result);
}

}  // namespace
}  // namespace reviv
