#pragma once
// MIDI variable-length quantities: seven bits per byte, most significant group
// first, bit 7 set on every byte but the last (1 to 5 bytes for 32 bits).
#include <cstdint>
#include <vector>

namespace reviv {

void writeVarLen(uint32_t value, std::vector<uint8_t>& out);

}  // namespace reviv
