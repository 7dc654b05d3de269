#pragma once
// The tests' way to the session's parts: a test feeds the detector as the
// capture thread does and looks at what the player, recorder and output did.
#include "SessionParts.h"
#include "session/Session.h"

namespace reviv {

class SessionInternals {
public:
    static NoteDetector& detector(Session& s) { return s.parts_->detector; }
    static MidiStreamPlayer& player(Session& s) { return s.parts_->player; }
    static MidiRecorder& recorder(Session& s) { return s.parts_->recorder; }
    static NoteOutput& output(Session& s) { return s.parts_->output; }
    static WaveCapture& capture(Session& s) { return s.parts_->capture; }
};

}  // namespace reviv
