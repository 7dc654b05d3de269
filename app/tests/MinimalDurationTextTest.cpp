/*
 * Checks minimalDurationEdit against a table. Digit strings up to 194783097 are accepted. Leading
 * zeros, signs, spaces, letters and larger numbers are refused, and the field reverts to the
 * stored value.
 */
#include <gtest/gtest.h>

#include "app/MinimalDurationText.h"

namespace reviv {
namespace {

TEST(MinimalDurationText, TakesExactNumbersUpToTheLimitAndRevertsTheRest) {
    struct Case {
        const char* text;
        int32_t stored;
        std::optional<int32_t> accepted;
        std::optional<std::string> shown;
    };
    // A stored or accepted zero shows as an empty field, as the "0" and "12x" rows show.
    const Case cases[] = {
        {"", 50, 0, {}},
        {"007", 50, {}, "50"},
        {"0", 50, 0, ""},
        {"194783097", 50, 194783097, {}},
        {"194783098", 50, {}, "50"},
        {"12x", 0, {}, ""},
        {"-5", 80, {}, "80"},
        {" 5", 80, {}, "80"},
        {"80", 80, 80, {}},
        {"4294967296", 7, {}, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const MinimalDurationEdit e = minimalDurationEdit(c.text, c.stored);
        EXPECT_EQ(e.acceptedMs, c.accepted);
        EXPECT_EQ(e.replaceText, c.shown);
    }
}

}  // namespace
}  // namespace reviv
