#pragma once
// Unpacking of a packed short message (status in bits 0..7, data bytes in
// 8..15 and 16..23) into the bytes a MIDI port sends.
#include <array>
#include <cstdint>

namespace reviv {

// Bytes in the message that `status` begins: 3 for notes, key pressure,
// controllers and pitch bend; 2 for program and channel pressure and the
// two-byte system messages; 1 for the rest. 0 when it cannot start a short
// message: a data byte (so a 0 word is never sent) or a system exclusive byte.
constexpr int shortMessageLength(uint8_t status) {
    if (status < 0x80) return 0;
    if (status < 0xF0) {
        const uint8_t kind = status & 0xF0;
        return kind == 0xC0 || kind == 0xD0 ? 2 : 3;
    }
    switch (status) {
    case 0xF0:
    case 0xF7: return 0;
    case 0xF1:
    case 0xF3: return 2;
    case 0xF2: return 3;
    default: return 1;
    }
}

struct ShortMessageBytes {
    std::array<uint8_t, 3> bytes;
    int count;  // 0: nothing to send
};

constexpr ShortMessageBytes unpackShortMessage(uint32_t word) {
    const auto status = static_cast<uint8_t>(word & 0xFF);
    return {{status, static_cast<uint8_t>((word >> 8) & 0x7F), static_cast<uint8_t>((word >> 16) & 0x7F)},
            shortMessageLength(status)};
}

}  // namespace reviv
