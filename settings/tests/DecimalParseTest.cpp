/*
 * Checks that parseLeadingSigned and parseLeadingUnsigned skip leading blanks, take one optional
 * sign directly followed by decimal digits, stop at the first other character, and give 0 when no
 * digit follows the sign.
 */
#include "settings/DecimalParse.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace reviv {
namespace {

struct ParseCase {
    std::string_view text;
    int32_t asSigned;
    uint32_t asUnsigned;
};

TEST(DecimalParse, TakesTheLeadingNumberLikeTheFilesExpect) {
    // Signed results clamp to INT32_MIN..INT32_MAX. Unsigned results negate modulo 2^32 while the
    // magnitude fits in 32 bits, so -5 gives 4294967296 - 5 = 4294967291. Once the magnitude does
    // not fit, they saturate at 4294967295, whatever the sign.
    const ParseCase cases[] = {
        {"970", 970, 970u},
        {"  \t42", 42, 42u},
        {"+17", 17, 17u},
        {"-5", -5, 4294967291u},
        {"-120", -120, 4294967176u},
        {"12abc", 12, 12u},
        {"7 8", 7, 7u},
        {"3.9", 3, 3u},
        {"", 0, 0u},
        {"abc", 0, 0u},
        {"-", 0, 0u},
        {"+-3", 0, 0u},
        {"- 3", 0, 0u},
        {"0x1F", 0, 0u},
        {"007", 7, 7u},
        {"2147483647", 2147483647, 2147483647u},
        {"2147483648", 2147483647, 2147483648u},
        {"-2147483648", INT32_MIN, 2147483648u},
        {"-2147483649", INT32_MIN, 2147483647u},
        {"4294967295", 2147483647, 4294967295u},
        {"4294967296", 2147483647, 4294967295u},
        {"99999999999999999999999", 2147483647, 4294967295u},
        {"-99999999999999999999999", INT32_MIN, 4294967295u},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(parseLeadingSigned(c.text), c.asSigned);
        EXPECT_EQ(parseLeadingUnsigned(c.text), c.asUnsigned);
    }
}

}  // namespace
}  // namespace reviv
