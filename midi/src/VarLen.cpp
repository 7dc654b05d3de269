/*
 * Encodes a value as a MIDI variable-length quantity, seven bits per byte with high groups first
 * and 0x80 set on all but the last: 200 gives 0x81 0x48.
 */
#include "midi/VarLen.h"

namespace reviv {

void writeVarLen(uint32_t value, std::vector<uint8_t>& out) {
    int shift = 28;
    while (shift > 0 && (value >> shift) == 0) shift -= 7;
    for (; shift > 0; shift -= 7) out.push_back(static_cast<uint8_t>(0x80 | ((value >> shift) & 0x7F)));
    out.push_back(static_cast<uint8_t>(value & 0x7F));
}

}  // namespace reviv
