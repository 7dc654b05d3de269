#pragma once
// The note detector as the note output's note bank. The output calls every
// member except mutex() with the detector's lock already held, so each
// forwards to the detector's entry points that take no lock.
#include "engine/NoteDetector.h"
#include "midi/NoteBank.h"

namespace reviv {

class DetectorNoteBank final : public NoteBank {
public:
    // The detector must outlive the bank.
    explicit DetectorNoteBank(NoteDetector& detector) : detector_(detector) {}

    std::mutex& mutex() override;
    const NoteFilter* notes() override;
    RecordLink& recordLink() override;
    const OutputControls& outputControls() override;
    void setTranspose(int semitones) override;
    void setChannel(int channel) override;
    void setVolume(int velocity) override;
    void setInstrument(int program) override;
    void setPitchBend(bool on) override;
    void setPitchBendRange(int semitones) override;
    void resetCurrentVoice() override;

private:
    NoteDetector& detector_;
};

}  // namespace reviv
