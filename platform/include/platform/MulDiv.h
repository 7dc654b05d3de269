#pragma once
// a * b / c with a 64-bit intermediate, rounded to nearest with halves away
// from zero. A divisor of 0 or a result outside the signed 32-bit range gives
// no value, so that -1 stays an ordinary result. Every tick, millisecond,
// sample and slider conversion goes through it.
#include <cstdint>
#include <limits>
#include <optional>

namespace reviv {

[[nodiscard]] constexpr std::optional<int32_t> mulDiv(int32_t a, int32_t b, int32_t c) noexcept {
    if (c == 0) return std::nullopt;
    const int64_t num = static_cast<int64_t>(a) * b;
    const bool negative = (num < 0) != (c < 0);
    const uint64_t n = num < 0 ? static_cast<uint64_t>(-num) : static_cast<uint64_t>(num);
    const uint64_t d = c < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(c)) : static_cast<uint64_t>(c);
    const uint64_t q = (n + d / 2) / d;  // halves away from zero
    if (q > (negative ? uint64_t{1} << 31 : uint64_t{std::numeric_limits<int32_t>::max()})) return std::nullopt;
    return negative ? static_cast<int32_t>(-static_cast<int64_t>(q)) : static_cast<int32_t>(q);
}

}  // namespace reviv
