#include "platform/ShortMessage.h"

#include <gtest/gtest.h>

namespace reviv {
namespace {

TEST(ShortMessage, LengthFollowsTheStatusByte) {
    struct Case {
        uint8_t status;
        int length;
    };
    const Case cases[] = {
        {0x00, 0}, {0x7F, 0},                          // data bytes never start a message
        {0x80, 3}, {0x9F, 3}, {0xA3, 3}, {0xB0, 3},    // notes, key pressure, controllers
        {0xC5, 2}, {0xD0, 2},                          // program, channel pressure
        {0xE7, 3},                                     // pitch bend
        {0xF0, 0}, {0xF7, 0},                          // system exclusive is a long message
        {0xF1, 2}, {0xF2, 3}, {0xF3, 2},
        {0xF6, 1}, {0xF8, 1}, {0xFF, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(shortMessageLength(c.status), c.length) << int(c.status);
}

TEST(ShortMessage, UnpacksLittleEndianWordAndMasksDataBytes) {
    const auto on = unpackShortMessage(0x00643C91);
    EXPECT_EQ(on.count, 3);
    EXPECT_EQ(on.bytes[0], 0x91);
    EXPECT_EQ(on.bytes[1], 0x3C);
    EXPECT_EQ(on.bytes[2], 0x64);

    // Stray high bits in data bytes must not become status bytes on the wire.
    const auto program = unpackShortMessage(0xFFFF85C0);
    EXPECT_EQ(program.count, 2);
    EXPECT_EQ(program.bytes[1], 0x05);

    EXPECT_EQ(unpackShortMessage(0).count, 0);
    EXPECT_EQ(unpackShortMessage(0x00403C00).count, 0);
}

}  // namespace
}  // namespace reviv
