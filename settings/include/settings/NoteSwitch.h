#pragma once
// Enabling and muting single notes of the note filter, as the filter file and
// the filter editor do: a note already in the requested state is left alone.
namespace reviv {

class NoteSwitch {
public:
    virtual ~NoteSwitch() = default;
    virtual void enableNote(int note) = 0;
    virtual void muteNote(int note) = 0;
};

}  // namespace reviv
