/*
 * Gives tuning marks their frequency from the note detector and their label text, e.g. " 440 Hz"
 * with the unit or " 440" without.
 */
#include "controls/TuneGeometry.h"

#include <cstdio>

#include "engine/NoteDetector.h"

namespace reviv::tune {

double markFrequency(int note) { return NoteDetector::noteFrequency(note, 0.0); }

std::string labelText(double hz, bool withUnit) {
    char text[48];
    std::snprintf(text, sizeof text, withUnit ? " %g Hz" : " %g", hz);
    return text;
}

}  // namespace reviv::tune
