#pragma once
// The steady tempo of a performance from its notes' onsets. The pulse is
// found by the phase coherence of the onsets over candidate tempi of 40 to
// 240 beats per minute (a comb over every onset pair at once); the beat a
// musician would write is the coherent level within 60 to 180 that a prior
// around a moderate tempo favours. The phase comes from the onsets, the bar
// lines from where the longer notes start.
#include <optional>
#include <vector>

#include "music/BeatGrid.h"
#include "music/PlayedNote.h"

namespace reviv::music {

inline constexpr double MinTempo = 40;
inline constexpr double MaxTempo = 240;
inline constexpr double MinWrittenTempo = 60;
inline constexpr double MaxWrittenTempo = 180;

// The estimated grid, or nothing when the notes show no pulse (fewer than
// four onsets).
std::optional<BeatGrid> estimateBeatGrid(const std::vector<PlayedNote>& notes);
// The phase and bars of a tempo that is known; a grid from 0 without notes.
BeatGrid placeBeats(const std::vector<PlayedNote>& notes, double bpm);

}  // namespace reviv::music
