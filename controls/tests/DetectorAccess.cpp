/*
 * Implements the controls' analysis access over a real NoteDetector for tests. Every read and
 * write takes the detector's mutex. The mute and keyboard flags are kept here, and anything meant
 * for the note output goes to the OutputLog. Tests can therefore check both the flags and the
 * events sent.
 */
#include "DetectorAccess.h"

#include <mutex>

namespace reviv::test {

DetectorAccess::DetectorAccess(int amplitudeScale) { detector.startUp(amplitudeScale, AnalysisSettings{}); }

void DetectorAccess::setDetected(int note, bool on) {
    std::lock_guard lock(detector.mutex());
    detector.note(note).detectedOn = on ? 1 : 0;
}

int DetectorAccess::gatePixels() const {
    std::lock_guard lock(detector.mutex());
    return detector.gatePixels();
}

CurveValues DetectorAccess::curveValues() const {
    std::lock_guard lock(detector.mutex());
    return {detector.settings().bandwidth, detector.neighbourLeak(), detector.sharpnessLeak()};
}

int32_t DetectorAccess::equalizerPos(int note) const {
    std::lock_guard lock(detector.mutex());
    return detector.note(note).equalizerPos;
}

void DetectorAccess::snapshot(NoteSnapshot& out) const {
    std::lock_guard lock(detector.mutex());
    // Fills in the detector's held state first, then overlays the two flags this class keeps.
    detector.snapshotHeld(out);
    for (int i = 0; i < NoteCount; ++i) {
        out[i].notMuted = notMuted_[i];
        out[i].keyboardOn = keyboardOn_[i];
    }
}

bool DetectorAccess::notMuted(int note) const {
    std::lock_guard lock(detector.mutex());
    return notMuted_[note] != 0;
}

// As the note output does it: a detected note sounds or ends at once.
void DetectorAccess::setNotMuted(int note, bool notMuted) {
    std::lock_guard lock(detector.mutex());
    // An unchanged flag returns before anything is sent, so repeated calls log no duplicate
    // events.
    if ((notMuted_[note] != 0) == notMuted) return;
    notMuted_[note] = notMuted ? 1 : 0;
    // Only a note the detector has on is sounded or ended; any other note just changes its flag.
    if (!detector.note(note).detectedOn) return;
    if (notMuted)
        output.noteOn(NoteEvent{.note = note});
    else
        output.noteOff(NoteEvent{.note = note});
}

bool DetectorAccess::keyboardOn(int note) const {
    std::lock_guard lock(detector.mutex());
    return keyboardOn_[note] != 0;
}

void DetectorAccess::keyboardNoteOn(int note) {
    std::lock_guard lock(detector.mutex());
    keyboardOn_[note] = 1;
    // Keyboard notes share the event list with detector notes, as "key on" and "key off" entries.
    output.events.push_back("key on " + std::to_string(note));
}

void DetectorAccess::keyboardNoteOff(int note) {
    std::lock_guard lock(detector.mutex());
    keyboardOn_[note] = 0;
    output.events.push_back("key off " + std::to_string(note));
}

}  // namespace reviv::test
