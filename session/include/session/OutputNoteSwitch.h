#pragma once
// The note filter switch on the note output: a note enabled or muted there
// sounds or ends at once when it is detected as sounding (NoteOutput::setNotMuted).
#include "midi/NoteOutput.h"
#include "settings/NoteSwitch.h"

namespace reviv {

class OutputNoteSwitch final : public NoteSwitch {
public:
    // The output must outlive the switch.
    explicit OutputNoteSwitch(NoteOutput& output) : output_(output) {}

    void enableNote(int note) override { output_.setNotMuted(note, true); }
    void muteNote(int note) override { output_.setNotMuted(note, false); }

private:
    NoteOutput& output_;
};

}  // namespace reviv
