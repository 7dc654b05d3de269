#pragma once
// What the note detector reports of one note: a note switched on or off, or
// the pitch it sounds at. Outputs and displays decide what it becomes (MIDI
// words, a speaker tone, a recorded note, a key drawn red).
#include <cstdint>

namespace reviv {

struct NoteEvent {
    int note = 0;         // note index 0..87: the semitone 440 * 2^((note - 47) / 12) Hz
    uint32_t clock = 0;   // the detector's sample clock at the decision (engine samples, wraps at 2^32)
    // Engine samples from the estimated start (at a note-on) or end (at a
    // note-off) of the note's sound back to `clock`; 0 where none is known.
    uint32_t lag = 0;
    float level = 0;      // the note's equalized level at its last peak (the recorder's loudness)
    float cents = 0;      // a pitch report: the sound's distance from the note's equal-tempered pitch
    // At a note-on of the automatic analysis: the sound began anew (a stroke,
    // possibly on a pitch that sounded just before), not a note that
    // flickered off and on.
    bool attack = false;
    bool keyboard = false;  // played on the on-screen keyboard, not detected
};

}  // namespace reviv
