#pragma once
// The note filter switch on the note detector itself: stores the note's
// `notMuted` flag and, when the note is detected as sounding at that moment,
// sounds it again (enable) or silences it (mute) through `sink`. Everything
// happens under the detector's lock, so the sink is called as the detector
// calls it. A window control wraps this to redraw the note afterwards.
#include "engine/NoteDetector.h"
#include "engine/NoteListener.h"
#include "settings/NoteSwitch.h"

namespace reviv {

class DetectorNoteSwitch final : public NoteSwitch {
public:
    // `sink` may be null: flags change and nothing is sent.
    DetectorNoteSwitch(NoteDetector& detector, NoteListener* sink) : detector_(detector), sink_(sink) {}

    void enableNote(int note) override;
    void muteNote(int note) override;

private:
    NoteDetector& detector_;
    NoteListener* sink_;
};

}  // namespace reviv
