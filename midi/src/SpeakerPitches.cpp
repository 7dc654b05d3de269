/*
 * Tabulates each note's frequency truncated to whole Hz, storing zero when it is under 36.5 or
 * over 32766.49 Hz.
 */
#include "midi/SpeakerPitches.h"

#include "engine/DetectorSetup.h"

namespace reviv {

void SpeakerPitches::build(double transpose) {
    for (int i = 0; i < NoteCount; ++i) {
        const double f = DetectorSetup::noteFrequency(i, transpose);
        hz_[static_cast<std::size_t>(i)] = (f > 32766.49 || f < 36.5) ? uint16_t{0} : static_cast<uint16_t>(f);
    }
}

}  // namespace reviv
