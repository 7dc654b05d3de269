#pragma once
// One note analyser of the bank: index i is the semitone f = 440 * 2^((i - 47) / 12).
// The detector owns 88 of them for the whole run; displays read the fields
// noted below, everything else is the engine's own working state. What a
// note becomes on the outputs is theirs (NoteEvent, NoteListener).
#include <array>
#include <cstdint>

namespace reviv {

inline constexpr int NoteCount = 88;
inline constexpr int BlockLength = 11;
inline constexpr int DecisionPeriod = 110;
inline constexpr int EngineSampleRate = 11025;

struct BlockWeight {
    float re;
    float im;
};

struct NoteFilter {
    float state0 = 0;
    float state1 = 0;
    float amplitude = 0;    // read by the spectrum display
    float power = 0;
    float energyBound = 0;
    float fitTarget = 0;
    float energy = 0;       // read by the spectrum display
    float level = 0;        // loudness at the last peak, reported with every note event
    int32_t equalizerPos = 0;
    float equalizerGain = 0;
    float equalizerGainSq = 0;
    float stateCoef00 = 0, stateCoef01 = 0;
    float rawInputCoef00 = 0, rawInputCoef01 = 0;
    float inputCoef00 = 0, inputCoef01 = 0;
    float stateCoef10 = 0, stateCoef11 = 0;
    float rawInputCoef10 = 0, rawInputCoef11 = 0;
    float inputCoef10 = 0, inputCoef11 = 0;
    std::array<BlockWeight, BlockLength> blockTable{};
    float accRe = 0;
    float accIm = 0;
    int32_t detectedOn = 0;
    int32_t rising = 0;
    int32_t peakOld = 0, peakPrev = 0, peakNow = 0;
};

}  // namespace reviv
