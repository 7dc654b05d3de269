#pragma once
// The analysis settings of the shipped auto preset (selectivity, sharpness
// and gate as resources/presets/auto.stx has them), for the tests of the
// automatic analysis.
#include "engine/AnalysisSettings.h"

namespace reviv::test {

inline AnalysisSettings autoPresetSettings(bool lowLatency) {
    AnalysisSettings s;
    s.automatic = 1;
    s.singleVoice = 1;  // the method does not matter to the automatic analysis
    s.selectivityPos = 600;
    s.bandwidth = bandwidthForSelectivity(600);
    s.sharpnessPos = 400;
    s.gatePos = 900;
    s.lowLatency = lowLatency ? 1 : 0;
    return s;
}

}  // namespace reviv::test
