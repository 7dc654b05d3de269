#pragma once
// The user's analysis parameters as their controls store them, and the
// output controls kept with them. Slider positions are what
// is saved; the engine derives its values from them through the detector's
// set-up operations.
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/OutputControls.h"

namespace reviv {

struct AnalysisSettings {
    int32_t tunePos = 200;           // 0..400; 200 positions per semitone, 200 = nominal pitch
    int32_t sensitivityValue = 500;  // 1000 - sensitivity slider position
    int32_t selectivityPos = 500;    // selectivity slider position, 0..1000; sets bandwidth
    double bandwidth = 0.017;        // relative damping of every note filter
    int32_t sharpnessPos = 500;      // 0..1000
    int32_t gatePos = 800;           // 0..1000; 1000 opens the gate completely
    OutputControls output{};         // transpose, channel, volume and instrument
    int32_t singleVoice = 0;         // 1: only the lowest note sounds; 0: polyphony
    int32_t autoTune = 0;
    std::array<int32_t, 4> harmonicScale{900, 860, 500, 200};  // fundamental, 2nd, 3rd, 4th harmonic
    // 1: the automatic analysis (levelled input, the pitch check against
    // octave errors); 0: the analysis as the controls set it.
    int32_t automatic = 0;
    // 1: the low-latency decision (quick steps, faster power smoothing) for
    // playing along live; 0: the ordinary decision.
    int32_t lowLatency = 0;
};

// Bandwidth for a selectivity slider position: 0.0762 at 0, 0.017 at 500, 0.00379 at 1000.
inline double bandwidthForSelectivity(int position) {
    return 0.017 * std::exp(0.003 * (500 - position));
}

}  // namespace reviv
