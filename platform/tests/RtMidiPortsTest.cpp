/*
 * Checks that displayName trims a raw port name and that open rejects an index outside the most
 * recent list() with NoSuchDevice, leaving the port empty.
 */
#include "platform/RtMidiPorts.h"

#include <gtest/gtest.h>

namespace reviv {
namespace {

TEST(RtMidiPorts, DisplayNameDropsOnlyTrailingClientAndPortNumbers) {
    struct Case {
        const char* raw;
        const char* shown;
    };
    // Only a trailing pair of digits joined by a colon is dropped. A non-digit suffix, a side with
    // no digits, or no such pair leaves the name as it is.
    const Case cases[] = {
        {"Midi Through:Midi Through Port-0 14:0", "Midi Through:Midi Through Port-0"},
        {"USB Keystation 61:USB Keystation 61 MIDI 1 24:0", "USB Keystation 61:USB Keystation 61 MIDI 1"},
        {"system:midi_playback_1", "system:midi_playback_1"},
        {"Synth 1:2a", "Synth 1:2a"},
        {"Synth :3", "Synth :3"},
        {"Synth 12:", "Synth 12:"},
        {"Plain", "Plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(RtMidiPorts::displayName(c.raw), c.shown) << c.raw;
}

TEST(RtMidiPorts, OpeningAnIndexOutsideTheLastListingIsABadDeviceId) {
    RtMidiPorts ports;
    const auto names = ports.list();  // may be empty: no sequencer, no JACK
    std::unique_ptr<MidiOutPort> port;
    // names.size() is one past the last valid index, so this open fails even when the listing is
    // empty.
    EXPECT_EQ(ports.open(static_cast<int>(names.size()), port), MidiOutResult::NoSuchDevice);
    EXPECT_EQ(ports.open(-5, port), MidiOutResult::NoSuchDevice);
    EXPECT_EQ(port, nullptr);
}

}  // namespace
}  // namespace reviv
