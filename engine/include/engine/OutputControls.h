#pragma once
// The controls that shape what the notes sound like on MIDI: transpose,
// channel and volume, from which the note output builds every note's words,
// the instrument the output device and a recorded track play with, and
// whether the sung pitch between the semitones is sent as pitch bend (the
// one the analysis reads: it then reports the notes' pitch). The note
// detector keeps the one copy, in its settings under its lock; the note
// output and the recorder read it there.
#include <cstdint>

namespace reviv {

struct OutputControls {
    int32_t transpose = 0;   // semitones, -120..120
    int32_t channel = 0;     // MIDI channel 0..15
    int32_t volume = 100;    // note-on velocity 0..127
    int32_t instrument = 0;  // program 0..127; the analysis never reads it
    int32_t pitchBend = 0;   // 1: sounding notes follow the sung pitch with pitch bend
    int32_t bendRange = 2;   // semitones of a full bend, 1..24 (registered parameter 0,0)

    friend bool operator==(const OutputControls&, const OutputControls&) = default;
};

}  // namespace reviv
