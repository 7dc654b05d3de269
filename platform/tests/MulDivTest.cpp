#include "platform/MulDiv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace reviv {
namespace {

struct Case {
    int32_t a, b, c;
    std::optional<int32_t> expected;
};

TEST(MulDiv, RoundsHalvesAwayFromZeroAndSaysWhenThereIsNoResult) {
    constexpr int32_t max = std::numeric_limits<int32_t>::max();
    constexpr int32_t min = std::numeric_limits<int32_t>::min();
    const Case cases[] = {
        {1000, 50, 11025, 5},         // 4.535 rounds up
        {11025, 50, 1000, 551},       // 551.25 rounds down
        {1, 3, 2, 2},                 // a half goes away from zero
        {-1, 3, 2, -2},
        {1, -3, 2, -2},
        {-1, 1, 1, -1},               // -1 is a result like any other
        {2, -1, 2, -1},
        {max, 1, 1, max},
        {min, 1, 1, min},             // the negative end of the range
        {max, 2, 1, std::nullopt},    // beyond the range
        {min, -1, 1, std::nullopt},
        {7, 5, 0, std::nullopt},      // no divisor
        {0, 0, 0, std::nullopt},
    };
    for (const Case& k : cases)
        EXPECT_EQ(mulDiv(k.a, k.b, k.c), k.expected) << k.a << " * " << k.b << " / " << k.c;
}

}  // namespace
}  // namespace reviv
