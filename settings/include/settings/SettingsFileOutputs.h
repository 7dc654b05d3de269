#pragma once
// What opening a settings file needs of the note output, besides the note
// detector: silencing every note before the new words are built, and the
// program change for the loaded channel and instrument.
namespace reviv {

class SettingsFileOutputs {
public:
    virtual ~SettingsFileOutputs() = default;
    // Called with the detector's lock held; must not call a locking
    // operation of the detector.
    virtual void allNotesOff() = 0;
    // Called without the detector's lock.
    virtual void sendProgramChange(int channel, int program) = 0;
};

}  // namespace reviv
