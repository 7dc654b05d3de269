/*
 * Checks the fake MIDI output system. It tests which device ids open, how injected open failures
 * are reported and cleared, and that the event log of a port's traffic, including its close,
 * outlasts the port.
 */
#include "platform/FakeMidiOut.h"

#include <gtest/gtest.h>

namespace reviv {
namespace {

TEST(FakeMidiOut, OpensListedDevicesAndFailsOthersWithTheGivenResults) {
    FakeMidiOutSystem system({{0, "Port A"}, {3, "Port B"}});
    struct Case {
        int id;
        MidiOutResult result;
    };
    // From here on, opening id 3 returns DeviceBusy.
    system.failOpen(3, MidiOutResult::DeviceBusy);
    // The mapper id opens even though it is not among the listed ids. Ids 1 and 7 are not listed,
    // so they fail.
    const Case cases[] = {{MidiMapperId, MidiOutResult::Ok},
                          {0, MidiOutResult::Ok},
                          {3, MidiOutResult::DeviceBusy},
                          {1, MidiOutResult::NoSuchDevice},
                          {7, MidiOutResult::NoSuchDevice}};
    for (const auto& c : cases) {
        std::unique_ptr<MidiOutPort> port;
        EXPECT_EQ(system.open(c.id, port), c.result) << c.id;
        // A port is handed out only when the open succeeds.
        EXPECT_EQ(port != nullptr, c.result == MidiOutResult::Ok) << c.id;
    }
    // Setting the failure to Ok lets id 3 open again.
    system.failOpen(3, MidiOutResult::Ok);
    std::unique_ptr<MidiOutPort> port;
    EXPECT_EQ(system.open(3, port), MidiOutResult::Ok);
}

TEST(FakeMidiOut, LogKeepsEverythingSentAfterThePortCloses) {
    FakeMidiOutSystem system({{0, "Port A"}});
    {
        std::unique_ptr<MidiOutPort> port;
        ASSERT_EQ(system.open(0, port), MidiOutResult::Ok);
        EXPECT_EQ(system.openPorts(), 1);
        port->sendShort(0x00403C90);
        const uint8_t sysex[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
        port->sendLong(sysex, sizeof sysex);
        port->reset();
    }
    EXPECT_EQ(system.openPorts(), 0);
    // openCount still counts the open after the port has gone.
    EXPECT_EQ(system.openCount(), 1);
    const auto events = system.events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, FakeMidiEvent::Kind::Short);
    EXPECT_EQ(events[0].word, 0x00403C90u);
    EXPECT_EQ(events[1].kind, FakeMidiEvent::Kind::Long);
    EXPECT_EQ(events[1].bytes.size(), 6u);
    EXPECT_EQ(events[2].kind, FakeMidiEvent::Kind::Reset);
    EXPECT_EQ(events[3].kind, FakeMidiEvent::Kind::Close);
    // shortWords holds only the short messages, in the order they were sent.
    EXPECT_EQ(system.shortWords(), std::vector<uint32_t>{0x00403C90u});
}

}  // namespace
}  // namespace reviv
