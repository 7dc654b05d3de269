#include "platform/FakeMidiOut.h"

#include <gtest/gtest.h>

namespace reviv {
namespace {

TEST(FakeMidiOut, OpensListedDevicesAndFailsOthersWithTheGivenCodes) {
    FakeMidiOutSystem system({{0, "Port A"}, {3, "Port B"}});
    struct Case {
        int id;
        uint32_t code;
    };
    system.failOpen(3, 4);
    const Case cases[] = {{MidiMapperId, 0}, {0, 0}, {3, 4}, {1, 2}, {7, 2}};
    for (const auto& c : cases) {
        std::unique_ptr<MidiOutPort> port;
        EXPECT_EQ(system.open(c.id, port), c.code) << c.id;
        EXPECT_EQ(port != nullptr, c.code == 0) << c.id;
    }
    system.failOpen(3, 0);
    std::unique_ptr<MidiOutPort> port;
    EXPECT_EQ(system.open(3, port), 0u);
}

TEST(FakeMidiOut, LogKeepsEverythingSentAfterThePortCloses) {
    FakeMidiOutSystem system({{0, "Port A"}});
    {
        std::unique_ptr<MidiOutPort> port;
        ASSERT_EQ(system.open(0, port), 0u);
        EXPECT_EQ(system.openPorts(), 1);
        port->sendShort(0x00403C90);
        const uint8_t sysex[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
        port->sendLong(sysex, sizeof sysex);
        port->reset();
    }
    EXPECT_EQ(system.openPorts(), 0);
    EXPECT_EQ(system.openCount(), 1);
    const auto events = system.events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, FakeMidiEvent::Kind::Short);
    EXPECT_EQ(events[0].word, 0x00403C90u);
    EXPECT_EQ(events[1].kind, FakeMidiEvent::Kind::Long);
    EXPECT_EQ(events[1].bytes.size(), 6u);
    EXPECT_EQ(events[2].kind, FakeMidiEvent::Kind::Reset);
    EXPECT_EQ(events[3].kind, FakeMidiEvent::Kind::Close);
    EXPECT_EQ(system.shortWords(), std::vector<uint32_t>{0x00403C90u});
}

}  // namespace
}  // namespace reviv
