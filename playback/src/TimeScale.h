#pragma once
// a * b / c rounded as reviv::mulDiv rounds, for the unsigned tick and
// millisecond values of a MIDI document: where mulDiv gives no value because the
// result passes the signed range, the result saturates at 0xFFFFFFFF instead.
// A divisor of 0 gives 0 for a zero product and saturates otherwise.
#include <cstdint>
#include <limits>

#include "platform/MulDiv.h"

namespace reviv {

inline uint32_t scaleTime(uint32_t a, uint32_t b, uint32_t c) {
    constexpr uint32_t signedMax = std::numeric_limits<int32_t>::max();
    constexpr uint32_t unsignedMax = std::numeric_limits<uint32_t>::max();
    if (c == 0) return (a == 0 || b == 0) ? 0 : unsignedMax;
    if (a <= signedMax && b <= signedMax && c <= signedMax) {
        if (const auto r = mulDiv(static_cast<int32_t>(a), static_cast<int32_t>(b), static_cast<int32_t>(c)))
            return static_cast<uint32_t>(*r);
    }
    // (2^32 - 1)^2 + 2^31 still fits in 64 bits.
    const uint64_t q = (uint64_t{a} * b + c / 2) / c;
    return q > unsignedMax ? unsignedMax : static_cast<uint32_t>(q);
}

inline uint32_t saturatingAdd(uint32_t a, uint32_t b) {
    const uint32_t sum = a + b;
    return sum < a ? std::numeric_limits<uint32_t>::max() : sum;
}

}  // namespace reviv
