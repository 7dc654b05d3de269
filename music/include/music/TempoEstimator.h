#pragma once
// The steady tempo of a performance from its notes' onsets. Each candidate
// beat of 60 to 180 a minute (the range a musician writes) is scored by the
// phase coherence of the onsets with it and with its half beats (a comb over
// every onset pair at once); the peak a prior around a moderate tempo
// favours is the beat, fitted to the half beats by least squares. The phase
// comes from the onsets, the bar lines from where the longer notes start.
#include <optional>
#include <vector>

#include "music/BeatGrid.h"
#include "music/PlayedNote.h"

namespace reviv::music {

inline constexpr double MinWrittenTempo = 60;
inline constexpr double MaxWrittenTempo = 180;

// The estimated grid, or nothing when the notes show no pulse (fewer than
// four onsets).
std::optional<BeatGrid> estimateBeatGrid(const std::vector<PlayedNote>& notes);
// The phase and bars of a tempo that is known; a grid from 0 without notes.
BeatGrid placeBeats(const std::vector<PlayedNote>& notes, double bpm);

}  // namespace reviv::music
