#pragma once
// Where a recording's pitch bends go in its track. The detector's notes and
// the track's differ: a note shorter than the minimal duration is dropped
// and a short gap merges two notes into one, while each bend was sent
// relative to the note the detector had on at that moment. So each bend is
// expressed anew relative to the note the track plays on its channel at
// that time (the latest note-on at or before it), and the track plays the
// pitch that was sung, also where the detector's notes changed at a
// vibrato's crest; a bend before any note of its channel is dropped, one
// that changes nothing is left out, and every note-on that would start bent
// is preceded by the centre. Runs when a recording ends, off the audio path.
#include <cstddef>
#include <vector>

#include "midi/RecordedEvent.h"

namespace reviv {

class BendPlacement {
public:
    // notes: the track's note events, sorted (sortRecordedEvents); bends:
    // pitch bends in clock order, each with the key it was sent for in
    // `level`; rangeSemitones: the span of a full bend. The bends to write.
    static std::vector<RecordedEvent> place(const RecordedEvent* notes, std::size_t noteCount,
                                            const RecordedEvent* bends, std::size_t bendCount, int rangeSemitones);
};

}  // namespace reviv
