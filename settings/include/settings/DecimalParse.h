#pragma once
// The leading decimal number of a text, the way the profile and the parameter
// files read their values: leading white space is skipped, an optional sign
// and the digits after it are taken, and the first other character ends the
// number. A text without digits reads as 0.
#include <cstdint>
#include <string_view>

namespace reviv {

// Signed 32-bit parse; a number beyond the range saturates at its end.
int32_t parseLeadingSigned(std::string_view text) noexcept;

// Unsigned 32-bit parse: a minus sign negates modulo 2^32 (so "-5" gives
// 4294967291); a magnitude beyond 32 bits gives 4294967295.
uint32_t parseLeadingUnsigned(std::string_view text) noexcept;

}  // namespace reviv
