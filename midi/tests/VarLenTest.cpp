/*
 * Tests that `writeVarLen` appends a value as 7-bit groups, most significant first, with the high
 * bit set on every byte but the last. The cases sit on each boundary where one more byte is
 * needed, up to the five bytes of 0xFFFFFFFF.
 */
#include <gtest/gtest.h>

#include "midi/VarLen.h"

namespace reviv {
namespace {

struct VarLenCase {
    uint32_t value;
    std::vector<uint8_t> bytes;
};

class VarLenTest : public ::testing::TestWithParam<VarLenCase> {};

TEST_P(VarLenTest, WritesMostSignificantGroupFirst) {
    // The 0xAA prefix must survive, showing that the function appends rather than overwrites.
    std::vector<uint8_t> out = {0xAA};  // appends after what is there
    writeVarLen(GetParam().value, out);
    std::vector<uint8_t> expected = {0xAA};
    expected.insert(expected.end(), GetParam().bytes.begin(), GetParam().bytes.end());
    EXPECT_EQ(out, expected);
}

// For example, 200 = 1 × 128 + 72 gives 0x81 (the group 1 with the continuation bit) and then 0x48
// (72). The 32 bits of 0xFFFFFFFF leave a top group of 0x0F, written as 0x8F.
INSTANTIATE_TEST_SUITE_P(Boundaries, VarLenTest,
                         ::testing::Values(VarLenCase{0, {0x00}}, VarLenCase{0x7F, {0x7F}},
                                           VarLenCase{0x80, {0x81, 0x00}}, VarLenCase{200, {0x81, 0x48}},
                                           VarLenCase{16383, {0xFF, 0x7F}}, VarLenCase{16384, {0x81, 0x80, 0x00}},
                                           VarLenCase{2097151, {0xFF, 0xFF, 0x7F}},
                                           VarLenCase{2097152, {0x81, 0x80, 0x80, 0x00}},
                                           VarLenCase{268435455, {0xFF, 0xFF, 0xFF, 0x7F}},
                                           VarLenCase{268435456, {0x81, 0x80, 0x80, 0x80, 0x00}},
                                           VarLenCase{0xFFFFFFFF, {0x8F, 0xFF, 0xFF, 0xFF, 0x7F}}));

}  // namespace
}  // namespace reviv
