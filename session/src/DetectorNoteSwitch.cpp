/*
 * Switches single notes on and off in the detector's note filter under the detector's mutex. It
 * tells the sink only when the switch changes what sounds for a note the detector already holds
 * on.
 */
#include "session/DetectorNoteSwitch.h"

#include <mutex>

namespace reviv {

void DetectorNoteSwitch::enableNote(int note) {
    // Out-of-range notes are ignored. Enabling an unmuted note does nothing, and a note that is
    // detected on sounds at once.
    if (note < 0 || note >= NoteCount) return;
    std::lock_guard lock(detector_.mutex());
    NoteFilter& n = detector_.note(note);
    if (n.notMuted) return;
    n.notMuted = 1;
    if (n.detectedOn && sink_ != nullptr) sink_->noteOn(note);
}

void DetectorNoteSwitch::muteNote(int note) {
    if (note < 0 || note >= NoteCount) return;
    std::lock_guard lock(detector_.mutex());
    NoteFilter& n = detector_.note(note);
    if (!n.notMuted) return;
    n.notMuted = 0;
    if (n.detectedOn && sink_ != nullptr) sink_->noteOff(note);
}

}  // namespace reviv
