#include "platform/StreamTiming.h"

#include <gtest/gtest.h>

namespace reviv {
namespace {

TEST(StreamTiming, TickLengthForEveryKindOfDivision) {
    struct Case {
        uint32_t division, tempo;
        double ns;
    } const cases[] = {
        {96, 500000, 500000.0 * 1000 / 96},
        {480, 250000, 250000.0 * 1000 / 480},
        {0xE728, 500000, 1e6},             // 25 frames of 40 ticks: 1000 ticks per second
        {0xE728, 100000, 1e6},             // the tempo does not matter
        {0xE350, 500000, 1e9 / (30 * 80)},  // -29 counts 30 frames
        {0xE802, 0, 1e9 / (24 * 2)},
        {0, 500000, 0.0},                  // no use: refused by the stream
        {0xE700, 500000, 0.0},
        {0x8010, 500000, 1e9 / (128 * 16)},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(nanosecondsPerTick(c.division, c.tempo), c.ns) << std::hex << c.division;
}

}  // namespace
}  // namespace reviv
