#pragma once
// A steady beat: beat j falls at firstBeat + j * 60 / bpm seconds, and the
// bars (of beatsPerBar beats) start at the beats j = downbeat (mod beatsPerBar).
namespace reviv::music {

struct BeatGrid {
    double bpm = 120;
    double firstBeat = 0;  // seconds, 0 <= firstBeat < one beat
    int beatsPerBar = 4;
    int downbeat = 0;      // 0 <= downbeat < beatsPerBar

    double period() const { return 60.0 / bpm; }
    // The first bar line at or after `seconds`.
    double barAtOrAfter(double seconds) const;
};

}  // namespace reviv::music
