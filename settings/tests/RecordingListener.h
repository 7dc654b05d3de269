#pragma once
// A note sink that writes down what reaches it, for checking which notes an
// operation sounds or silences, and which output controls are in force then.
#include "engine/NoteDetector.h"
#include "engine/NoteListener.h"
#include "settings/SettingsFileOutputs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace reviv::test {

class RecordingListener final : public NoteListener, public SettingsFileOutputs {
public:
    explicit RecordingListener(const NoteDetector* detector = nullptr) : detector_(detector) {}

    void noteOn(const NoteEvent& e) override { events.push_back("on " + std::to_string(e.note)); }
    void noteOff(const NoteEvent& e) override { events.push_back("off " + std::to_string(e.note)); }
    void armedRecordingStarted() override { events.push_back("armed"); }
    void autoTuneProposed(int target) override { events.push_back("tune " + std::to_string(target)); }

    // Notes every sounding note, and the transpose and channel the engine
    // holds at that moment (called with the detector's lock held).
    void allNotesOff() override {
        events.push_back("all off");
        if (detector_ == nullptr) return;
        for (int i = 0; i < NoteCount; ++i)
            if (detector_->note(i).detectedOn) offNotes.push_back(i);
        controlsAtOff = detector_->outputControls();
    }
    void sendProgramChange(int channel, int program) override {
        events.push_back("program " + std::to_string(channel) + " " + std::to_string(program));
    }

    std::vector<std::string> events;
    std::vector<int> offNotes;
    OutputControls controlsAtOff;

private:
    const NoteDetector* detector_;
};

}  // namespace reviv::test
