#pragma once
// The short messages of pitch bend: the 14-bit bend itself and the
// registered parameter 0,0 (bend range) that says how far a full bend goes.
#include <array>
#include <cmath>
#include <cstdint>

namespace reviv {

inline constexpr uint32_t BendCentre = 0x2000;
inline constexpr uint32_t BendMaximum = 0x3FFF;
inline constexpr int MinBendRange = 1;   // semitones
inline constexpr int MaxBendRange = 24;
inline constexpr int DefaultBendRange = 2;

// Pitch bend on `channel` to the 14-bit `value` (0x2000 is no bend).
constexpr uint32_t pitchBendWord(int channel, uint32_t value) {
    return 0xE0u | (static_cast<uint32_t>(channel) & 0x0Fu) | ((value & 0x7Fu) << 8) | (((value >> 7) & 0x7Fu) << 16);
}

// The channel and 14-bit value of a pitch bend word.
constexpr int bendChannelOf(uint32_t word) { return static_cast<int>(word & 0x0Fu); }
constexpr uint32_t bendValueOf(uint32_t word) { return ((word >> 8) & 0x7Fu) | (((word >> 16) & 0x7Fu) << 7); }
constexpr bool isPitchBend(uint32_t word) { return (word & 0xF0u) == 0xE0u; }

// The 14-bit value that bends by `cents` where a full bend is `rangeSemitones`:
// rounded, and held inside the range.
inline uint32_t bendValueFor(float cents, int rangeSemitones) {
    const double steps = static_cast<double>(cents) / (100.0 * rangeSemitones) * 8192.0;
    if (!std::isfinite(steps)) return BendCentre;
    const double value = std::round(8192.0 + steps);
    return value <= 0 ? 0u : value >= BendMaximum ? BendMaximum : static_cast<uint32_t>(value);
}

// The bend range of `channel`: registered parameter 0,0 selected, its data
// (semitones and 0 cents), then the null parameter, so that later data
// entry changes nothing.
constexpr std::array<uint32_t, 6> bendRangeWords(int channel, int semitones) {
    const uint32_t status = 0xB0u | (static_cast<uint32_t>(channel) & 0x0Fu);
    const auto control = [status](uint32_t number, uint32_t value) {
        return status | (number << 8) | ((value & 0x7Fu) << 16);
    };
    return {control(101, 0), control(100, 0), control(6, static_cast<uint32_t>(semitones)), control(38, 0),
            control(101, 127), control(100, 127)};
}

}  // namespace reviv
