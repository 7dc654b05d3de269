/*
 * Reads the decimal number at the start of a text in the way strtol and strtoul do: leading
 * whitespace, an optional sign, then digits up to the first non-digit; no digits read as 0. The
 * magnitude saturates at 2^33, so arbitrarily long digit runs cannot overflow, yet every value
 * outside 32 bits still clamps.
 */
#include "settings/DecimalParse.h"

#include <limits>

namespace reviv {

namespace {

struct Magnitude {
    bool negative = false;
    uint64_t value = 0;    // saturated just above 2^32
};

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

Magnitude leadingMagnitude(std::string_view text) {
    // With the value at most 2^33 before each step, value * 10 + 9 stays far below the 64-bit
    // limit.
    constexpr uint64_t cap = uint64_t{1} << 33;  // beyond every 32-bit result
    Magnitude m;
    size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        m.negative = text[i] == '-';
        ++i;
    }
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        m.value = m.value * 10 + static_cast<uint64_t>(text[i] - '0');
        if (m.value > cap) m.value = cap;
    }
    return m;
}

}  // namespace

int32_t parseLeadingSigned(std::string_view text) noexcept {
    const Magnitude m = leadingMagnitude(text);
    const int64_t v = m.negative ? -static_cast<int64_t>(m.value) : static_cast<int64_t>(m.value);
    // Out-of-range text clamps: "99999999999" gives INT32_MAX and "-99999999999" gives INT32_MIN.
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

uint32_t parseLeadingUnsigned(std::string_view text) noexcept {
    const Magnitude m = leadingMagnitude(text);
    if (m.value > std::numeric_limits<uint32_t>::max()) return std::numeric_limits<uint32_t>::max();
    const auto v = static_cast<uint32_t>(m.value);
    // A minus sign wraps as unsigned negation: "-1" gives 4294967295, while "-5000000000" already
    // clamped to UINT32_MAX above.
    return m.negative ? static_cast<uint32_t>(0u - v) : v;
}

}  // namespace reviv
