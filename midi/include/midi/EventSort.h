#pragma once
// Orders recorded events for writing: ascending time, and at equal times the
// larger status byte first, so a note-on precedes a note-off of the same
// instant. Events equal in both keys end in the order of this particular
// quicksort (first element as pivot), which fixes the bytes of a recorded
// track; any other sort could order chord notes differently.
#include <cstddef>

#include "midi/RecordedEvent.h"

namespace reviv {

// True when a sorts before b.
inline bool sortsBefore(const RecordedEvent& a, const RecordedEvent& b) noexcept {
    if (a.time != b.time) return a.time < b.time;
    return (a.message & 0xFFu) > (b.message & 0xFFu);
}

void sortRecordedEvents(RecordedEvent* events, size_t count) noexcept;

}  // namespace reviv
